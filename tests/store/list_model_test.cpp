// The message list: newest first, order and filter in the database, rows fetched page by
// page, the body as a bounded prefix, the column layout, the title-click order and the grid
// font steps.
#include "ArchiveFixture.h"

#include "store/ListColumns.h"
#include "store/MessageListModel.h"
#include "store/SearchIndex.h"

#include <QAbstractItemModelTester>
#include <QSqlError>
#include <QSqlQuery>

using namespace lark;
using namespace lark::store;
using lark::test::MailSpec;

namespace {
// Collects the value of one field from each row fetched so far, in list order. Rows not yet
// fetched are left out, so on a paged list the result can be shorter than totalRows().
QStringList fieldValues(const MessageListModel& m, ListField f)
{
    QStringList out;
    for (int r = 0; r < m.fetchedRows(); ++r)
        out << m.rowAt(r)->value(f);
    return out;
}
} // namespace

// The per-call counter starts at 1, so ids <list1@x>, <list2@x>… and file names l1.eml… are unique
// only within a single addMessages call.
class ListTest : public lark::test::ArchiveTest {
protected:
    void addMessages(const QList<std::pair<QString, QString>>& subjectAndDate)
    {
        int n = 0;
        for (const auto& [subject, date] : subjectAndDate) {
            MailSpec m;
            m.id = QStringLiteral("<list%1@x>").arg(++n);
            m.subject = subject;
            m.date = date;
            m.fileName = QStringLiteral("l%1.eml").arg(n);
            store(m);
        }
    }
    // The model belongs to the data module, so sort, filter, page size and body mode set through
    // it carry over from one call to the next within a test.
    MessageListModel& list() { return dm->FDTbl1(); }
};

// With fresh settings, every column is 200 wide and column i shows field i. Only 1, 3, 4, 5, 6, 7
// and 9 are visible, so 0, 2 and 8 are hidden. The header text comes from the field, so column 7
// reads as the subject title.
TEST(ListColumns, FreshSettingsShowColumns1To7ExceptAccountAndTheBody)
{
    shell::Settings s;
    ASSERT_TRUE(s.applyDefaultColumnsIfNeeded());
    MessageListModel model;
    model.setColumns(s.columns);
    QList<int> visible;
    for (int i = 0; i < kListFieldCount; ++i) {
        if (s.columns[i].visible)
            visible << i;
        EXPECT_EQ(s.columns[i].width, 200);
        EXPECT_EQ(model.fieldOfColumn(i), static_cast<ListField>(i));
    }
    EXPECT_EQ(visible, (QList<int>{1, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(model.headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("題目"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("受信日時"));
}

// The direction follows one counter shared by all columns, whatever field is clicked. The counter
// goes 0→1 for subject descending, 1→2 for date ascending and 2→3 for date descending, so the
// direction alternates even when the field changes. Field names match without regard to case, and
// an unknown name gives nullopt.
TEST(ListColumns, TitleClicksShareOneCounter)
{
    int srtcnum = 0;
    EXPECT_EQ(titleClickSort(srtcnum, ListField::MessageSubject).indexFieldNames(), "MESSAGE_SUBJECT:D");
    EXPECT_EQ(titleClickSort(srtcnum, ListField::MessageDate).indexFieldNames(), "MESSAGE_DATE:A");
    EXPECT_EQ(titleClickSort(srtcnum, ListField::MessageDate).indexFieldNames(), "MESSAGE_DATE:D");
    EXPECT_EQ(srtcnum, 3);
    EXPECT_EQ(fieldFromName("message_subject"), ListField::MessageSubject);
    EXPECT_EQ(fieldFromName("NO_SUCH"), std::nullopt);
}

// The steps are not even. Growing from 8 goes up by one each time to 13, but 20 grows to 22.
// Shrinking from 13 gives 11, 9, then 8, 7, and 20 shrinks to 18. Size 1 stays at 1.
TEST(ListFont, StepsOfTheTwoPopupItems)
{
    int size = 8;
    QList<int> larger;
    for (int i = 0; i < 5; ++i)
        larger << (size = fontSizeLarger(size));
    EXPECT_EQ(larger, (QList<int>{9, 10, 11, 12, 13}));
    QList<int> smaller;
    for (int i = 0; i < 4; ++i)
        smaller << (size = fontSizeSmaller(size));
    EXPECT_EQ(smaller, (QList<int>{11, 9, 8, 7}));
    EXPECT_EQ(fontSizeLarger(20), 22);
    EXPECT_EQ(fontSizeSmaller(20), 18);
    EXPECT_EQ(fontSizeSmaller(1), 1);
}

// A fresh open sorts by date descending, so Apple (01/03) comes first. Each setSort on the open
// list reorders the rows without a separate open.
TEST_F(ListTest, OpensNewestFirstAndSortsByTitleClicksIgnoringCase)
{
    addMessages({{"banana", "2025/01/02 00:00:00"}, {"Apple", "2025/01/03 00:00:00"}, {"cherry", "2025/01/01 00:00:00"}});
    ASSERT_TRUE(list().open().ok());
    EXPECT_EQ(fieldValues(list(), ListField::MessageSubject), (QStringList{"Apple", "banana", "cherry"}));
    EXPECT_EQ(list().sort().indexFieldNames(), "MESSAGE_DATE:D");

    // First click on "題目": subject descending; next click on "受信日時": date ascending.
    ASSERT_TRUE(list().setSort(titleClickSort(ctx->srtcnum, ListField::MessageSubject)).ok());
    EXPECT_EQ(fieldValues(list(), ListField::MessageSubject), (QStringList{"cherry", "banana", "Apple"}));
    ASSERT_TRUE(list().setSort(titleClickSort(ctx->srtcnum, ListField::MessageDate)).ok());
    EXPECT_EQ(fieldValues(list(), ListField::MessageDate),
              (QStringList{"2025/01/01 00:00:00", "2025/01/02 00:00:00", "2025/01/03 00:00:00"}));
}

// Every text column is checked, and "apple" before "Banana" shows the case-blind order. "Émile"
// comes before "émile b" because the accented capital and small letters compare equal and the
// shorter text wins. Texts starting with a character outside the basic plane sort last.
TEST_F(ListTest, SortsTextWithCharactersOutsideTheBasicPlane)
{
    // The archive keeps such characters as two three-byte halves; the case-blind order must
    // still work on every text column, and on a list holding them.
    const QList<std::tuple<QString, QString, QString>> rows = {
        {QStringLiteral("絵文字🎅"), QStringLiteral("🎅 Santa"), QStringLiteral("🎄 tree")},
        {QStringLiteral("apple"), QStringLiteral("Émile"), QStringLiteral("Body")},
        {QStringLiteral("Banana"), QStringLiteral("émile b"), QStringLiteral("almond")},
    };
    int n = 0;
    for (const auto& [subject, sender, body] : rows) {
        MailSpec m;
        m.id = QStringLiteral("<bmp%1@x>").arg(++n);
        m.date = QStringLiteral("2025/01/0%1 00:00:00").arg(n);
        m.subject = subject;
        m.senderName = sender;
        m.body = body;
        m.fileName = QStringLiteral("b%1.eml").arg(n);
        store(m);
    }
    // Full mode makes the body column hold the whole body, so the MailBody case sorts and compares
    // complete texts rather than prefixes.
    list().setBodyMode(BodyMode::Full);
    struct Case {
        ListField field;
        QStringList ascending;
    };
    const QList<Case> cases = {
        {ListField::MessageSubject, {"apple", "Banana", QStringLiteral("絵文字🎅")}},
        {ListField::SenderName, {QStringLiteral("Émile"), QStringLiteral("émile b"), QStringLiteral("🎅 Santa")}},
        {ListField::MailBody, {"almond", "Body", QStringLiteral("🎄 tree")}},
    };
    // The sort is set before each open and the list is closed after, so every case starts from a
    // fresh query with its own order.
    for (const Case& c : cases) {
        SCOPED_TRACE(fieldName(c.field).toStdString());
        ASSERT_TRUE(list().setSort(SortOrder{c.field, false}).ok());
        const Status opened = list().open();
        ASSERT_TRUE(opened.ok()) << opened.errorText().toStdString();
        EXPECT_EQ(fieldValues(list(), c.field), c.ascending);
        list().close();
    }
}

TEST_F(ListTest, BodiesWithCharactersOutsideTheBasicPlaneStayInTheList)
{
    // Such a character ending the list's body prefix, or anywhere in it.
    const QString santa = QString::fromUcs4(U"\U0001F385", 1);
    // The 255 'a' put the character right where the body prefix is cut. The expected prefix keeps
    // it whole after the 'a's and drops " tail", rather than keeping half of it.
    const QString straddling = QString(255, QLatin1Char('a')) + santa + QStringLiteral(" tail");
    const QList<QString> bodies = {straddling, santa + QStringLiteral(" first"), QStringLiteral("plain")};
    int n = 0;
    for (const QString& body : bodies) {
        MailSpec m;
        m.id = QStringLiteral("<body%1@x>").arg(++n);
        m.date = QStringLiteral("2025/02/0%1 00:00:00").arg(n);
        m.body = body;
        m.fileName = QStringLiteral("p%1.eml").arg(n);
        store(m);
    }
    // The default order and body ascending are both run. Only the body order has a fixed
    // expectation: 'a' < 'p' < the character. Sorting the prefixes before the second comparison
    // checks the same set under either order.
    for (const SortOrder& order : {SortOrder{}, SortOrder{ListField::MailBody, false}}) {
        SCOPED_TRACE(order.indexFieldNames().toStdString());
        ASSERT_TRUE(list().setSort(order).ok());
        const Status opened = list().open();
        ASSERT_TRUE(opened.ok()) << opened.errorText().toStdString();
        // This fetches the rest so that fetchedRows and totalRows can both be checked against 3.
        list().fetchMore({});
        EXPECT_EQ(list().fetchedRows(), 3);
        EXPECT_EQ(list().totalRows(), 3);
        QStringList prefixes = fieldValues(list(), ListField::MailBody);
        if (order.field == ListField::MailBody) {
            EXPECT_EQ(prefixes, (QStringList{QString(255, QLatin1Char('a')) + santa, "plain", santa + " first"}));
        }
        prefixes.sort();
        EXPECT_EQ(prefixes, (QStringList{QString(255, QLatin1Char('a')) + santa, "plain", santa + " first"}));
        list().close();
    }
}

// The date range and "*match" filter drop "z other". The subject sort then orders only the two
// rows that remain.
TEST_F(ListTest, SortAppliesToTheFilteredList)
{
    addMessages({{"b match", "2025/01/02 00:00:00"}, {"a match", "2025/01/03 00:00:00"}, {"z other", "2025/01/01 00:00:00"}});
    SearchCriteria c;
    c.from = QDate(2025, 1, 1);
    c.to = QDate(2025, 1, 31);
    c.subject = "*match";
    ASSERT_TRUE(list().setFilter(c).ok());
    ASSERT_TRUE(list().setSort(SortOrder{ListField::MessageSubject, false}).ok());
    ASSERT_TRUE(list().open().ok());
    EXPECT_EQ(fieldValues(list(), ListField::MessageSubject), (QStringList{"a match", "b match"}));
}

// With 7 messages and pages of 3, the row count goes 3, 6, 7, and then canFetchMore is false. The
// tester fails at once on any inconsistent signal during these fetches. Newest first puts s0
// (01/01) last, at row 6.
TEST_F(ListTest, RowsArriveAPageAtATime)
{
    QList<std::pair<QString, QString>> messages;
    for (int i = 0; i < 7; ++i)
        messages << std::pair{QStringLiteral("s%1").arg(i), QStringLiteral("2025/01/%1 00:00:00").arg(i + 1, 2, 10, QLatin1Char('0'))};
    addMessages(messages);
    list().setPageSize(3);
    QAbstractItemModelTester tester(&list(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(list().open().ok());
    EXPECT_EQ(list().rowCount(), 3);
    EXPECT_TRUE(list().canFetchMore({}));
    list().fetchMore({});
    EXPECT_EQ(list().rowCount(), 6);
    list().fetchMore({});
    EXPECT_EQ(list().rowCount(), 7);
    EXPECT_FALSE(list().canFetchMore({}));
    EXPECT_EQ(list().rowAt(6)->value(ListField::MessageSubject), "s0");
}

// With pages of 2, totalRows still reads 5, so the count covers the whole list and not just the
// fetched rows.
TEST_F(ListTest, TheWholeListIsCountedByAnIndexInStepAndByTheArchiveOtherwise)
{
    QList<std::pair<QString, QString>> messages;
    for (int i = 0; i < 5; ++i)
        messages << std::pair{QStringLiteral("s%1").arg(i), QStringLiteral("2025/02/0%1 00:00:00").arg(i + 1)};
    addMessages(messages);
    list().setPageSize(2);
    ASSERT_TRUE(list().open().ok());
    EXPECT_EQ(list().totalRows(), 5);

    // A key the archive does not have, put into the index behind its back: the count then shows
    // which of the two counted.
    ArchiveConnection& connection = dm->FD_Message();
    // The key added next exists only in the index. So a count of 6 means the index answered, and 5
    // means the archive did.
    connection.releaseSearchIndex();
    SearchIndex raw(SearchIndex::locationFor(QString(), connection.databasePath()));
    ASSERT_TRUE(raw.open().ok());
    IndexedText ghost;
    ghost.key = MessageKey{QStringLiteral("<ghost@x>"), wallClock(QDate(2025, 3, 1), QTime(0, 0))};
    ASSERT_TRUE(raw.add({ghost}).ok());
    auto reopenedCount = [&] {
        list().close();
        EXPECT_TRUE(list().open().ok());
        return list().totalRows();
    };
    EXPECT_EQ(reopenedCount(), 6); // the index in step counted
    qputenv("LARKSPUR_SEARCH_INDEX", "0");
    EXPECT_EQ(reopenedCount(), 5);
    qunsetenv("LARKSPUR_SEARCH_INDEX");

    // A change announced and never settled: the index is not trusted until it is compared, and
    // the list does not wait for that comparison.
    const Result<qint64> mark = raw.markPending();
    ASSERT_TRUE(mark.ok());
    // Each change to the pending mark is followed by a release, so the next open reads the index's
    // state anew.
    connection.releaseSearchIndex();
    EXPECT_EQ(reopenedCount(), 5);
    // A filtered list is counted by its own condition, the index's work aside.
    ASSERT_TRUE(raw.clearPending(*mark).ok());
    connection.releaseSearchIndex();
    EXPECT_EQ(reopenedCount(), 6);
    list().setPageSize(1);
    SearchCriteria subject;
    subject.subject = QStringLiteral("*s*");
    // The filter "*s*" matches all five archived subjects. The ghost key in the index does not
    // count, so this filtered count is 5 even while the unfiltered one is 6.
    ASSERT_TRUE(list().setFilter(subject).ok());
    EXPECT_EQ(list().totalRows(), 5);
}

TEST_F(ListTest, BodyColumnCarriesABoundedPrefix)
{
    MailSpec m;
    // The body is longer than the prefix, and its "\n" comes after the cut point, so the prefix
    // holds only 'b's.
    m.body = QString(5000, QLatin1Char('b')) + QStringLiteral("\nend");
    store(m);
    ASSERT_TRUE(list().open().ok());
    const QString prefix = list().rowAt(0)->value(ListField::MailBody);
    EXPECT_EQ(prefix, QString(kBodyPrefixLength, QLatin1Char('b')));
    list().close();
    // The body mode takes effect at the next open, hence the close first. The full body comes back
    // with its line break as "\r\n".
    list().setBodyMode(BodyMode::Full);
    ASSERT_TRUE(list().open().ok());
    EXPECT_EQ(list().rowAt(0)->value(ListField::MailBody), QString(5000, QLatin1Char('b')) + QStringLiteral("\r\nend"));
}

TEST_F(ListTest, GridShowsTheFieldsTheLayoutNames)
{
    MailSpec m;
    m.body = "line one\nline two";
    store(m);
    auto columns = ctx->settings.columns;
    // The cells and header of column 3 now follow the subject field, while the data cell at 9
    // joins the body's lines with a space.
    std::swap(columns[3], columns[7]); // sender name and subject change places
    list().setColumns(columns);
    ASSERT_TRUE(list().open().ok());
    EXPECT_EQ(list().data(list().index(0, 3), Qt::DisplayRole).toString(), "Subject");
    EXPECT_EQ(list().data(list().index(0, 7), Qt::DisplayRole).toString(), "Sender");
    EXPECT_EQ(list().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("題目"));
    EXPECT_EQ(list().data(list().index(0, 9), Qt::DisplayRole).toString(), "line one line two");
    EXPECT_EQ(list().data(list().index(0, 1), Qt::DisplayRole).toString(), "2025/01/31 14:05:09");
}

TEST_F(ListTest, MessageWithoutFileRowListsANullFileName)
{
    store(MailSpec{});
    QSqlQuery q(dm->FD_Message().database());
    // Only the file rows are deleted. The message row stays in the list, with its file name
    // flagged null instead of the row being dropped.
    ASSERT_TRUE(q.exec("delete from Message_DatTBL"));
    ASSERT_TRUE(list().open().ok());
    ASSERT_EQ(list().fetchedRows(), 1);
    EXPECT_TRUE(list().rowAt(0)->isNull[static_cast<int>(ListField::MessageFileName)]);
}

TEST_F(ListTest, OpeningWithoutConnectionOpensIt)
{
    store(MailSpec{});
    // The connection is closed on purpose. list().open() must reopen it and still fetch the one
    // stored row.
    dm->FD_Message().close();
    ASSERT_TRUE(list().open().ok());
    EXPECT_EQ(list().fetchedRows(), 1);
}
