// The export name made from a stored subject of 2-, 3- and 4-byte characters: never a
// replacement character or half a character, and never longer than the file system takes, so
// the proposed name can be written.
#include "ArchiveFixture.h"

#include "store/RowActions.h"
#include "store/StoredMessages.h"

#include <QFile>

using namespace lark;
using namespace lark::store;

namespace {

class ExportNameTest : public test::ArchiveTest {};

// Whole characters only: the UTF-8 form reads back to the same text.
bool wholeCharacters(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return QString::fromUtf8(name.toUtf8()) == name;
}

TEST_F(ExportNameTest, SubjectsOfWideCharactersGiveWholeNamesThatFit)
{
    struct Case {
        const char* what;
        QString subject;
        QString expected; // the whole proposed name when it is known
    };
    const QString emoji = QStringLiteral("😀");
    const Case cases[] = {
        {"short, mixed widths", QStringLiteral("Ça été 𠮷野家") + emoji, QStringLiteral("Ça été 𠮷野家") + emoji + QStringLiteral("_202501311405.eml")},
        {"replacement character", QStringLiteral("請求\uFFFD書"), QStringLiteral("請求書_202501311405.eml")},
        {"2-byte characters", QString(200, QChar(0x00E9)), {}},
        {"3- and 4-byte characters", QString(100, QChar(0x3042)) + emoji.repeated(30), {}},
        {"4-byte characters", QStringLiteral("𠮷").repeated(120), {}},
        {"combining marks", QStringLiteral("e\u0301").repeated(120), {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MailSpec mail;
        mail.id = QStringLiteral("<n%1@example.test>").arg(++n);
        mail.subject = c.subject;
        store(mail);
        dm->DBConnectExecute();
        ASSERT_TRUE(dm->FDTbl1().isOpen());
        for (int row = 0; row < dm->FDTbl1().fetchedRows(); ++row)
            if (dm->FDTbl1().rowAt(row)->key().id == mail.id)
                dm->FDTbl1().setCurrentRow(row);
        ASSERT_EQ(dm->FDTbl1().current()->key().id, mail.id);
        ASSERT_EQ(dm->FDTbl1().current()->value(ListField::MessageSubject), c.subject);

        ctx->params().setValue(QStringLiteral("ExpFileName"), QStringLiteral("[Subject]_[DateTime]"));
        dialogs.clear();
        dialogs.saveAnswers = {std::nullopt};
        ExprtMsgFileExecute(*dm);
        ASSERT_EQ(dialogs.shown.size(), 1);
        const QString proposed = dialogs.shown[0].options.fileName;
        if (!c.expected.isEmpty())
            EXPECT_EQ(proposed, c.expected);
        EXPECT_FALSE(proposed.contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(wholeCharacters(proposed));
        EXPECT_LE(proposed.toUtf8().size(), 255);
        EXPECT_TRUE(proposed.endsWith(QStringLiteral("_202501311405.eml")));
        const QString kept = proposed.chopped(QStringLiteral("_202501311405.eml").size());
        EXPECT_TRUE(QString(c.subject).remove(QChar::ReplacementCharacter).startsWith(kept));
        if (c.expected.isEmpty())
            EXPECT_GT(kept.toUtf8().size(), 200); // shortened only as far as needed
        if (c.subject.startsWith(QLatin1Char('e')))
            EXPECT_TRUE(kept.endsWith(QChar(0x0301))); // a letter keeps its accent

        // The proposed name can be written.
        const QString target = tmp.filePath(proposed);
        dialogs.clear();
        dialogs.saveAnswers = {target};
        ExprtMsgFileExecute(*dm);
        EXPECT_EQ(ctx->status(2), QStringLiteral("保存完了"));
        EXPECT_EQ(test::readAll(target), mail.bytes);
        dm->FDTbl1().close();
    }
}

TEST(ExportName, HalfCharactersAndLongPatterns)
{
    const QDateTime date(QDate(2025, 1, 31), QTime(14, 5, 9));
    // A lone surrogate (half of a 4-byte character) is left out.
    const QString half = QStringLiteral("ab") + QChar(0xD842) + QStringLiteral("cd") + QChar(0xDFB7);
    EXPECT_EQ(exportFileName(QStringLiteral("[Subject]"), half, date, QStringLiteral("x.eml")), QStringLiteral("abcd.eml"));
    // Every occurrence takes the same shortened subject.
    const QString name = exportFileName(QStringLiteral("[Subject]-[subject]"), QStringLiteral("𠮷").repeated(100), date,
                                        QStringLiteral("x.eml"));
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(wholeCharacters(name));
    const QStringList halves = name.chopped(4).split(QLatin1Char('-'));
    ASSERT_EQ(halves.size(), 2);
    EXPECT_EQ(halves[0], halves[1]);
    // Without [Subject] nothing is shortened.
    EXPECT_EQ(exportFileName(QStringLiteral("[Date]"), QStringLiteral("𠮷").repeated(200), date, QStringLiteral("x.msg")),
              QStringLiteral("20250131.msg"));
}

} // namespace
