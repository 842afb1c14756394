// Searches answered by the search index alone: the rows, their values and their order are the
// archive's, and the index answers only while it can show it is in step with the archive file.
#include "ArchiveFixture.h"

#include "store/IndexAnswer.h"
#include "store/IndexQuery.h"
#include "store/ListOutput.h"
#include "store/MessageListModel.h"
#include "store/SearchIndex.h"
#include "store/StoreOperation.h"

#include "platform/FileStamp.h"

#include <QFile>


using namespace lark;
using namespace lark::store;

namespace {

using test::textCriteria;

TEST(IndexQuery, ExactPlans)
{
    struct Row {
        SearchCriteria c;
        bool exact;
        QString expressions; // subject | sender | body lines
    } rows[] = {
        {textCriteria("*PATCH*", "", {}), true, "subject : (\"PATCH\")||"},
        {textCriteria("**PATCH***", "*", {}), true, "subject : (\"PATCH\")||"},
        {textCriteria("", "*O'Brien*", {" deadline\u3000", "テスト"}), true, "|sender : (\"O'Brien\")|\"deadline\" \"テスト\""},
        {textCriteria("", "", {"a\"b\"c"}), true, "||\"a\"\"b\"\"c\""},
        {textCriteria("", "", {"\x01"}), true, "||"}, // no body condition at all
        {textCriteria("PATCH*", "", {}), false, {}},  // anchored at the start
        {textCriteria("*PA?CH*", "", {}), false, {}},
        {textCriteria("*見積*", "", {}), false, {}}, // too short for the index
        {textCriteria("", "", {"reply deadline"}), false, {}}, // two words in order
        {textCriteria("", "", {"deadline", "  "}), false, {}}, // a blank line matches every body
        {textCriteria("", "", {QStringLiteral("ab") + QChar(0) + QStringLiteral("cde")}), false, {}},
        {textCriteria("", "", {QStringLiteral("abc") + QChar(0xD800)}), false, {}},
        {textCriteria("", "", {QString(33, QLatin1Char('x'))}), false, {}}, // longer than the part looked up
    };
    for (const Row& r : rows) {
        SCOPED_TRACE((r.c.subject + "|" + r.c.sender + "|" + r.c.bodyLines.join("/")).toStdString());
        const std::optional<ExactPlan> plan = exactPlan(r.c);
        ASSERT_EQ(plan.has_value(), r.exact);
        if (plan) {
            EXPECT_EQ(plan->subject + "|" + plan->sender + "|" + plan->bodyLines.join(" "), r.expressions);
        }
    }
}

TEST(IndexAnswer, DateTiesGoByMessageIdAsTheArchiveComparesIt)
{
    QList<ListRow> rows;
    for (const QString& id : {QStringLiteral("b"), QStringLiteral("a\t"), QStringLiteral("a"), QStringLiteral("a!"),
                              QString::fromUtf16(u"\U0001F600"), QString(QChar(0xFF5E))}) {
        ListRow r;
        r.values[0] = id;
        r.date = wallClock(QDate(2025, 1, 1), QTime(10, 0));
        rows << r;
    }
    ListRow newer;
    newer.values[0] = QStringLiteral("z");
    newer.date = wallClock(QDate(2025, 1, 2), QTime(10, 0));
    rows << newer;
    sortByDate(rows, false);
    QStringList order;
    for (const ListRow& r : rows)
        order << r.values[0];
    // "a" is "a " to the archive: after "a\t", before "a!"; a surrogate pair comes before U+FF5E.
    EXPECT_EQ(order, (QStringList{"a\t", "a", "a!", "b", QString::fromUtf16(u"\U0001F600"), QString(QChar(0xFF5E)), "z"}));
    sortByDate(rows, true);
    EXPECT_EQ(rows.first().values[0], QStringLiteral("z"));
    EXPECT_EQ(rows.last().values[0], QStringLiteral("a\t"));
}

class IndexAnswerTest : public test::ArchiveTest {
protected:
    void SetUp() override
    {
        test::ArchiveTest::SetUp();
        auto mail = [](const QString& id, const QString& date, const QString& subject, const QString& sender,
                       const QString& body) {
            test::MailSpec m;
            m.id = id;
            m.date = date;
            m.subject = subject;
            m.senderName = sender;
            m.body = body;
            m.fileName = id + QStringLiteral(".eml");
            return m;
        };
        test::MailSpec bare = mail("m1", "2025/01/05 09:00:00", "[PATCH] 見積テスト", "営業部", "テスト送信です\r\ndeadline");
        bare.senderAddress = QString();
        bare.recieveName = QStringLiteral("");
        bare.account = QStringLiteral("acct");
        store(bare);
        // Three at the same second: the order among them is the message ids'.
        store(mail("m2", "2025/01/06 10:00:00", "Re: PATCH v2", "O'Brien", "Reply deadline, Deadline"));
        store(mail("M2", "2025/01/06 10:00:00", "patch lower", "Sales_Team", "the DEADLINE moved"));
        store(mail("m2a", "2025/01/06 10:00:00", "", "", QString::fromUtf16(u"😀😀😀 deadline")));
        store(mail("m3", "2025/02/01 00:00:00", "Straße PATCH", "Ωmega", "100% sure_thing テストケース"));
        // A wall-clock time that some zones skip (their summer time begins): kept as it reads.
        store(mail("m4", "2025/03/09 02:30:00", "PATCH in the gap", "Sender", "deadline in the gap"));
        dm->closeConnection(); // notes the archive file as the index last saw it
    }

    QString archiveJson(const SearchCriteria& c, const SortOrder& order)
    {
        EXPECT_TRUE(dm->openConnection().ok());
        MessageListModel& model = dm->FDTbl1();
        qputenv("LARKSPUR_SEARCH_INDEX", "0"); // the archive alone
        const Result<QString> out = listOutput(model, c, order, true, false);
        qunsetenv("LARKSPUR_SEARCH_INDEX");
        EXPECT_TRUE(out.ok()) << out.errorText().toStdString();
        dm->closeConnection();
        return out ? *out : QString();
    }

    std::optional<QString> indexJson(const SearchCriteria& c, const SortOrder& order = {})
    {
        const std::optional<QList<ListRow>> rows = answerFromIndex({}, dbPath, c, order);
        if (!rows)
            return std::nullopt;
        return listRowsOutput(*rows, true, false);
    }
};

TEST_F(IndexAnswerTest, ExactSearchesGetTheArchivesRowsValuesAndOrder)
{
    SearchCriteria ranged = textCriteria("", "", {"deadline"});
    ranged.from = QDate(2025, 1, 6);
    ranged.to = QDate(2025, 1, 6);
    SearchCriteria openEnd = textCriteria("*PATCH*", "", {});
    openEnd.from = QDate(2025, 1, 6);
    SearchCriteria gapDay = textCriteria("", "", {"deadline"});
    gapDay.from = QDate(2025, 3, 9);
    gapDay.to = QDate(2025, 3, 9);
    const QList<SearchCriteria> cases = {
        textCriteria("", "", {"deadline"}),
        textCriteria("", "", {"Deadline"}), // letter case counts
        textCriteria("", "", {"テスト"}),
        textCriteria("", "", {"deadline", "テスト"}),
        textCriteria("", "", {"deadline", "テスト"}, true),
        textCriteria("", "", {QString::fromUtf16(u"😀😀😀")}),
        textCriteria("", "", {"100%"}),
        textCriteria("", "", {"sure_thing"}),
        textCriteria("*PATCH*", "", {}),
        textCriteria("*PATCH*", "*", {"deadline"}),
        textCriteria("", "*Brien*", {}),
        textCriteria("", "*", {}), // any sender, none too
        textCriteria("*zzz*", "", {}),
        ranged,
        openEnd,
        gapDay,
    };
    for (const SearchCriteria& c : cases) {
        SCOPED_TRACE((c.subject + "|" + c.sender + "|" + c.bodyLines.join("/")).toStdString());
        for (bool descending : {true, false}) {
            SortOrder order;
            order.descending = descending;
            const std::optional<QString> answer = indexJson(c, order);
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(*answer, archiveJson(c, order));
        }
    }
    // The values of a row, NULLs and empty texts as the archive holds them.
    const std::optional<QString> one = indexJson(textCriteria("", "", {"テスト送信"}));
    ASSERT_TRUE(one.has_value());
    EXPECT_TRUE(one->contains(QStringLiteral("\"sender_address\": null"))) << one->toStdString();
    EXPECT_TRUE(one->contains(QStringLiteral("\"account_key\": \"acct\""))) << one->toStdString();
    EXPECT_TRUE(one->contains(QStringLiteral("\"message_filename\": \"m1.eml\""))) << one->toStdString();
}

TEST_F(IndexAnswerTest, OtherSearchesAndOrdersGoToTheArchive)
{
    EXPECT_FALSE(indexJson(textCriteria("PATCH*", "", {})).has_value());
    EXPECT_FALSE(indexJson(textCriteria("", "", {"reply deadline"})).has_value());
    SortOrder bySubject;
    bySubject.field = ListField::MessageSubject;
    EXPECT_FALSE(indexJson(textCriteria("*PATCH*", "", {}), bySubject).has_value());
    EXPECT_FALSE(answerFromIndex(QStringLiteral("dbhost"), dbPath, textCriteria("*PATCH*", "", {}), {}).has_value());
    qputenv("LARKSPUR_SEARCH_INDEX", "0");
    EXPECT_FALSE(indexJson(textCriteria("*PATCH*", "", {})).has_value());
    qunsetenv("LARKSPUR_SEARCH_INDEX");
    EXPECT_TRUE(indexJson(textCriteria("*PATCH*", "", {})).has_value());
}

TEST_F(IndexAnswerTest, TheIndexAnswersOnlyWhileItShowsItIsInStepWithTheArchiveFile)
{
    const SearchCriteria deadline = textCriteria("", "", {"deadline"});
    ASSERT_TRUE(indexJson(deadline).has_value());
    SearchIndex index(SearchIndex::locationFor({}, dbPath));

    // A change announced and not settled.
    ASSERT_TRUE(index.open().ok());
    const Result<qint64> mark = index.markPending();
    ASSERT_TRUE(mark.ok());
    EXPECT_FALSE(indexJson(deadline).has_value());
    ASSERT_TRUE(index.clearPending(*mark).ok());
    EXPECT_TRUE(indexJson(deadline).has_value());

    // The file written by anything since (its time of change moves even when nothing else does).
    const QByteArray noted = index.archiveStamp();
    ASSERT_EQ(noted, platform::fileStamp(dbPath));
    {
        QFile f(dbPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray first = f.read(1);
        f.seek(0);
        f.write(first);
    }
    EXPECT_NE(platform::fileStamp(dbPath), noted);
    EXPECT_FALSE(indexJson(deadline).has_value());

    // A session that stores and closes with the index in step vouches for the file again, and
    // the answer holds the new message.
    ASSERT_TRUE(dm->openConnection().ok());
    test::MailSpec later;
    later.id = QStringLiteral("m5");
    later.date = QStringLiteral("2025/03/01 08:00:00");
    later.body = QStringLiteral("a later deadline");
    later.fileName = QStringLiteral("m5.eml");
    store(later);
    dm->closeConnection();
    const std::optional<QString> after = indexJson(deadline);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->contains(QStringLiteral("\"message_id\": \"m5\"")));
    EXPECT_EQ(*after, archiveJson(deadline, {}));

    // An index made anew takes the note with it.
    index.discard();
    EXPECT_TRUE(index.archiveStamp().isEmpty());
    EXPECT_FALSE(indexJson(deadline).has_value());
}

} // namespace
