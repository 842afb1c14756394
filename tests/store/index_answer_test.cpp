// Searches answered by the search index alone: the rows, their values and their order are the
// archive's, and the index answers only while it can show it is in step with the archive file.
#include "ArchiveFixture.h"

#include "store/IndexAnswer.h"
#include "store/IndexQuery.h"
#include "store/ListOutput.h"
#include "store/ListRows.h"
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
    IndexRows rows;
    auto add = [&rows](const QString& id, const char* date) {
        const QByteArray idBytes = id.toUtf8();
        std::array<QByteArrayView, IndexRows::kFields> fields;
        std::array<bool, IndexRows::kFields> null{};
        fields[0] = idBytes;
        fields[1] = date;
        rows.append(fields, null);
    };
    for (const QString& id : {QStringLiteral("b"), QStringLiteral("a\t"), QStringLiteral("a"), QStringLiteral("a!"),
                              QString::fromUtf16(u"\U0001F600"), QString(QChar(0xFF5E))})
        add(id, "2025/01/01 10:00:00");
    add(QStringLiteral("z"), "2025/01/02 10:00:00");
    auto ids = [&rows] {
        QStringList order;
        for (qsizetype i = 0; i < rows.size(); ++i)
            order << QString::fromUtf8(rows.field(i, 0));
        return order;
    };
    rows.sortByDate(false);
    // "a" is "a " to the archive: after "a\t", before "a!"; a surrogate pair comes before U+FF5E.
    EXPECT_EQ(ids(), (QStringList{"a\t", "a", "a!", "b", QString::fromUtf16(u"\U0001F600"), QString(QChar(0xFF5E)), "z"}));
    rows.sortByDate(true);
    EXPECT_EQ(ids().first(), QStringLiteral("z"));
    EXPECT_EQ(ids().last(), QStringLiteral("a\t"));

    // Only that form of a date is taken as one.
    EXPECT_TRUE(IndexRows::isDateText("2025/01/01 10:00:00"));
    for (const char* other : {"2025-01-01 10:00:00", "2025/01/01 10:00", "2025/0a/01 10:00:00", "2025/01/01T10:00:00",
                              "2025/01/01 10:00:00 "})
        EXPECT_FALSE(IndexRows::isDateText(other)) << other;
}

TEST(IndexAnswer, RowsPrintAsTheListPrintsTheirTexts)
{
    // Each value as a subject, printed from its bytes; the list prints the text read from them.
    const QByteArray values[] = {
        "plain", "tab\there", "cr\rlf\r\nend", "\x01", "esc\x1b[31m", "del\x7f",
        "\xc2\x85", "\xc2\x9f", "\xc2\xa0nbsp", "\xd8\x9c", "\xd8\x9d",
        "\xe2\x80\x8e", "\xe2\x80\x8f", "\xe2\x80\x8d", "\xe2\x80\xaa", "\xe2\x80\xae", "\xe2\x80\xaf",
        "\xe2\x81\xa6", "\xe2\x81\xa9", "\xe2\x81\xa5", "\xe2\x81\xaa",
        "\xef\xbb\xbf" "bom", "mid\xef\xbb\xbf", "\xff", "\xed\xa0\x80", "cut\xe3\x81", "\xc0\x80",
        "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80", "",
    };
    IndexRows rows;
    for (const QByteArray& v : values) {
        std::array<QByteArrayView, IndexRows::kFields> fields;
        std::array<bool, IndexRows::kFields> null{};
        fields.fill("x");
        fields[1] = "2025/01/01 10:00:00";
        fields[int(ListField::MessageSubject)] = v;
        rows.append(fields, null);
    }
    QByteArray listed;
    for (const ListRow& r : rows.listRows())
        listed += listRowText(r, false).toUtf8() + '\n';
    EXPECT_EQ(rows.output(false), listed);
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
        // Values the printed list changes, one kind a field: breaks, controls (C0, DEL, C1),
        // direction marks, a leading byte-order mark.
        test::MailSpec marked = mail("m5", "2025/03/10 08:00:00", QStringLiteral("PATCH\ttab\r\nline\rend\x1b[31m"),
                                     QString::fromUtf16(u"\u061C name \u00e9\u6f22\U0001F600"),
                                     QString::fromUtf16(u"deadline\u200E mark"));
        marked.account = QString::fromUtf16(u"x\u0085\u200F");
        marked.senderAddress = QString::fromUtf16(u"\u202E evil \u2066@example.test\x7f");
        marked.recieveName = QString::fromUtf16(u"\uFEFFReceiver");
        store(marked);
        dm->closeConnection(); // notes the archive file as the index last saw it
    }

    QString archiveOutput(const SearchCriteria& c, const SortOrder& order, bool json = true)
    {
        EXPECT_TRUE(dm->openConnection().ok());
        MessageListModel& model = dm->FDTbl1();
        qputenv("LARKSPUR_SEARCH_INDEX", "0"); // the archive alone
        const Result<QString> out = listOutput(model, c, order, json, false);
        qunsetenv("LARKSPUR_SEARCH_INDEX");
        EXPECT_TRUE(out.ok()) << out.errorText().toStdString();
        dm->closeConnection();
        return out ? *out : QString();
    }

    std::optional<QString> indexJson(const SearchCriteria& c, const SortOrder& order = {}, bool json = true)
    {
        const std::optional<IndexRows> rows = answerFromIndex({}, dbPath, c, order);
        if (!rows)
            return std::nullopt;
        return QString::fromUtf8(rows->output(json));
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
            for (bool json : {true, false}) {
                const std::optional<QString> answer = indexJson(c, order, json);
                ASSERT_TRUE(answer.has_value());
                EXPECT_EQ(*answer, archiveOutput(c, order, json));
            }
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
    EXPECT_EQ(*after, archiveOutput(deadline, {}));

    // An index made anew takes the note with it.
    index.discard();
    EXPECT_TRUE(index.archiveStamp().isEmpty());
    EXPECT_FALSE(indexJson(deadline).has_value());
}

} // namespace
