// The search: the expression text of the filter, its meaning over a small archive as the
// dialog applies it and as larkspurctl search prints it, and the keyword histories.
#include "ArchiveFixture.h"

#include "store/KeywordHistory.h"
#include "store/SearchFilter.h"
#include "store/SearchForm.h"
#include "store/ui/TDBSelectFrm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QTest>

#include <set>

using namespace lark;
using namespace lark::store;

namespace {

// Checks the message search from three sides: the expression text built from SearchCriteria, the
// rows it selects from a small archive, and the keyword histories kept for the dialog's boxes. The
// fixture stores messages chosen to sit on date edges and to hold the characters the search must
// escape, so each table case can name exactly the ids it expects. Every table case is run once
// through the dialog and once through the command-line tool, and both must return the same set.
// Other tests drive SearchForm directly for reversed date ranges, parameter saving, and a list
// that fails to open before the dialog runs.
TEST(SearchExpression, WorkedExampleRendersExactly)
{
    // In the expected text, stars become %, question marks become _, and each body line becomes
    // its own MAILBODY LIKE term. The words of a line are split at spaces and joined by %, so they
    // must appear in that order: "回答 期限" gives '%回答%期限%'.
    SearchCriteria c;
    c.from = QDate(2025, 1, 1);
    c.to = QDate(2025, 1, 31);
    c.subject = QStringLiteral("*見積*");
    c.sender = QStringLiteral("*営業?");
    c.bodyLines = {QStringLiteral("納期"), QStringLiteral("回答 期限")};
    // andJoin selects the lower-case and that links the body terms; the date, subject and sender
    // terms are joined with upper-case AND in both examples.
    c.andJoin = true;
    EXPECT_EQ(filterExpressionText(c),
              QStringLiteral("MESSAGE_DATE >= '2025/01/01' AND MESSAGE_DATE <= '2025/01/31' AND MESSAGE_SUBJECT LIKE "
                             "'%見積%' AND SENDER_NAME LIKE '%営業_' AND ((MAILBODY LIKE '%納期%') and (MAILBODY LIKE "
                             "'%回答%期限%'))"));
    c.andJoin = false;
    c.bodyLines = {QStringLiteral("a\u3000b"), QString()};
    c.subject.clear();
    c.sender.clear();
    EXPECT_EQ(filterExpressionText(c),
              QStringLiteral("MESSAGE_DATE >= '2025/01/01' AND MESSAGE_DATE <= '2025/01/31' AND ((MAILBODY LIKE "
                             "'%a%b%') or (MAILBODY LIKE '%%'))"));
}

// One table row: the inputs shared by the dialog and the command line, and the set of message ids
// both must return. andJoin picks and over or for the body lines.
struct Case {
    const char* name;
    QDate from, to;
    QString subject, sender;
    QStringList body;
    bool andJoin;
    std::set<QString> expected;
};

class SearchTest : public test::ArchiveTest {
protected:
    // Five messages are stored. m1 is at the first instant of January, m2 at its last second, and
    // m3 one second later on 1 February; m4 and m5 fall in between. m2's sender holds an
    // apostrophe, and m3 holds a literal % and _. m5 ("1000 items", "SalesXTeam") would match
    // "100%*" and "Sales_*" only if a typed % or _ acted as a wildcard.
    void SetUp() override
    {
        test::ArchiveTest::SetUp();
        auto mail = [](const char* id, const char* date, const QString& subject, const QString& sender,
                       const QString& body) {
            test::MailSpec m;
            m.id = QString::fromLatin1(id);
            m.date = QString::fromLatin1(date);
            m.subject = subject;
            m.senderName = sender;
            m.body = body;
            m.fileName = m.id + QStringLiteral(".eml");
            return m;
        };
        store(mail("m1", "2025/01/01 00:00:00", QStringLiteral("御見積の件"), QStringLiteral("営業部"),
                   QStringLiteral("納期について\r\n回答期限は明日")));
        store(mail("m2", "2025/01/31 23:59:59", QStringLiteral("Re: 見積"), QStringLiteral("O'Brien"),
                   QStringLiteral("Delivery date and reply deadline")));
        store(mail("m3", "2025/02/01 00:00:00", QStringLiteral("100% done"), QStringLiteral("Sales_Team"),
                   QStringLiteral("nothing here")));
        store(mail("m4", "2025/01/15 10:00:00", QStringLiteral("report"), QStringLiteral("REPORT Bot"),
                   QStringLiteral("weekly report")));
        store(mail("m5", "2025/01/20 08:30:00", QStringLiteral("1000 items"), QStringLiteral("SalesXTeam"),
                   QStringLiteral("count of items")));
    }

    // The dialog: its controls set as a user would, then OK.
    std::set<QString> throughDialog(const Case& c)
    {
        // The form is created, then prepared, then the dialog is built over the form and the data
        // module; every dialog test here uses this order.
        SearchForm form(*ctx);
        form.create();
        form.prepare();
        ui::TDBSelectFrm dlg(form, *dm, nullptr);
        dlg.DateTimePicker1->setDate(c.from);
        dlg.DateTimePicker2->setDate(c.to);
        dlg.ComboBox1->setEditText(c.subject);
        dlg.ComboBox2->setEditText(c.sender);
        // The memo gets one line per body entry, so an empty entry becomes a blank line between
        // the others.
        dlg.Memo1->setPlainText(c.body.join(QLatin1Char('\n')));
        // Button id 1 of the radio group is the and choice, and id 0 is the or choice.
        dlg.radioItems->button(c.andJoin ? 1 : 0)->setChecked(true);
        // Clicking OK applies the filter to the list table. The table must then be open and fully
        // fetchable.
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dm->FDTbl1().isOpen());
        EXPECT_TRUE(dm->FDTbl1().fetchAll().ok());
        std::set<QString> ids;
        // Column 0 of each fetched row holds the message id that is compared with the case's set.
        for (int r = 0; r < dm->FDTbl1().fetchedRows(); ++r)
            ids.insert(dm->FDTbl1().rowAt(r)->values[0]);
        return ids;
    }

    // larkspurctl search on the same archive (the program's own connection is closed meanwhile:
    // an embedded archive belongs to one process at a time).
    std::set<QString> throughCommandLine(const Case& c)
    {
        dm->closeConnection();
        // Dates are passed as yyyy/MM/dd, and the settings folder is the fixture's temporary one.
        QStringList args = {QStringLiteral("--settings"), tmp.path(), QStringLiteral("--db"), dbPath,
                            QStringLiteral("search"), QStringLiteral("--json"),
                            QStringLiteral("--from"), c.from.toString(QStringLiteral("yyyy/MM/dd")),
                            QStringLiteral("--to"), c.to.toString(QStringLiteral("yyyy/MM/dd"))};
        // An empty subject or sender is left out. Body lines differ: each entry, empty ones
        // included, is passed as its own --body.
        if (!c.subject.isEmpty())
            args << QStringLiteral("--subject") << c.subject;
        if (!c.sender.isEmpty())
            args << QStringLiteral("--sender") << c.sender;
        for (const QString& line : c.body)
            args << QStringLiteral("--body") << line;
        // --and is a flag; without it, the tool joins the body lines with or.
        if (c.andJoin)
            args << QStringLiteral("--and");
        QProcess p;
        p.start(test::binDir() + QStringLiteral("/larkspurctl"), args);
        // The tool gets up to a minute to finish. On a nonzero exit code, its standard error is
        // printed with the failure.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::set<QString> ids;
        // The tool prints a JSON array of row objects. Only message_id is collected, into a set,
        // so row order and other fields are not compared.
        const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        for (const QJsonValue& v : rows)
            ids.insert(v.toObject().value(QStringLiteral("message_id")).toString());
        return ids;
    }
};

TEST_F(SearchTest, DialogAndCommandLineFindTheSameRows)
{
    // This wide range is used where a case tests only the subject, sender or body, so all five
    // dates stay in play.
    const QDate from(2024, 1, 1), to(2025, 12, 31);
    const std::set<QString> all = {"m1", "m2", "m3", "m4", "m5"};
    // Traced cases: "Re?*" becomes 'Re_%' and matches only "Re: 見積". "見積" has no wildcards, so it
    // must equal the whole subject, and neither m1 nor m2 matches. The blank middle line gives
    // '%%', which matches every body. The trailing "" and " " are dropped, leaving only
    // "deadline".
    const QList<Case> cases = {
        {"range keeps the whole last day", QDate(2025, 1, 1), QDate(2025, 1, 31), {}, {}, {}, false, {"m1", "m2", "m4", "m5"}},
        {"one day, late in it", QDate(2025, 1, 31), QDate(2025, 1, 31), {}, {}, {}, false, {"m2"}},
        {"subject with stars", from, to, "*見積*", {}, {}, false, {"m1", "m2"}},
        {"subject without wildcards is exact", from, to, "見積", {}, {}, false, {}},
        {"question mark is one character", from, to, "Re?*", {}, {}, false, {"m2"}},
        {"letter case counts", from, to, {}, "o'brien", {}, false, {}},
        {"apostrophe", from, to, {}, "O'Brien", {}, false, {"m2"}},
        {"percent sign typed by the user", from, to, "100%*", {}, {}, false, {"m3"}},
        {"underscore typed by the user", from, to, {}, "Sales_*", {}, false, {"m3"}},
        {"words of a line in order", from, to, {}, {}, {"回答 期限"}, false, {"m1"}},
        {"words in the other order", from, to, {}, {}, {"期限 回答"}, false, {}},
        {"or lines", from, to, {}, {}, {"納期", "deadline"}, false, {"m1", "m2"}},
        {"and lines", from, to, {}, {}, {"reply", "deadline"}, true, {"m2"}},
        {"and lines without common message", from, to, {}, {}, {"納期", "deadline"}, true, {}},
        {"blank line between lines, with or, matches every body", from, to, {}, {}, {"deadline", "", "納期"}, false, all},
        {"blank lines at the end are no search lines", from, to, {}, {}, {"deadline", "", " "}, false, {"m2"}},
        {"body letter case counts", from, to, {}, {}, {"DELIVERY"}, false, {}},
    };
    // Both paths run for every case, and SCOPED_TRACE attaches the case name to any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(throughDialog(c), c.expected);
        EXPECT_EQ(throughCommandLine(c), c.expected);
    }
}

TEST_F(SearchTest, ReversedRangeResetsTheDatesAndKeepsTheFilter)
{
    SearchForm form(*ctx);
    // today is fixed so the reset dates can be checked: 2025-03-15 gives a to date of 2025-03-15
    // and a from date one month back, 2025-02-15.
    form.today = QDate(2025, 3, 15);
    form.create();
    form.prepare();
    form.fromDate = QDate(2025, 2, 1);
    form.toDate = QDate(2025, 1, 1);
    // With from after to, BitBtn1Click returns false, shows the message once, and resets both
    // dates. The list stays unfiltered.
    EXPECT_FALSE(form.BitBtn1Click(*dm));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("日付範囲がとれません\r\n再度設定してください")});
    EXPECT_EQ(form.toDate, QDate(2025, 3, 15));
    EXPECT_EQ(form.fromDate, QDate(2025, 2, 15));
    EXPECT_FALSE(dm->FDTbl1().isFiltered());
}

TEST_F(SearchTest, SearchActionWritesTheParametersAndClosingTheListDropsTheFilter)
{
    // The saved FromDate has month 13, so it does not parse as a date.
    ctx->params().setValue(QStringLiteral("FromDate"), QStringLiteral("2024/13/45"));
    // The function runs where the dialog would run, with the form already prepared from the
    // parameters.
    DBSelectExecute(*dm, [this](SearchForm& form) {
        EXPECT_EQ(form.fromDate, form.today.addMonths(-1)); // not a date: one month back
        form.fromDate = QDate(2025, 1, 1);
        form.toDate = QDate(2025, 1, 31);
        form.subject.text = QStringLiteral("*見積*");
        EXPECT_TRUE(form.BitBtn1Click(*dm));
    });
    // A successful search writes the form's values back to the parameters, with dates as
    // yyyy/MM/dd, and leaves the DBSelect action unchecked.
    EXPECT_EQ(ctx->params().value(QStringLiteral("FromDate")), QStringLiteral("2025/01/01"));
    EXPECT_EQ(ctx->params().value(QStringLiteral("Subject")), QStringLiteral("*見積*"));
    EXPECT_FALSE(ctx->actions().checked(QStringLiteral("DBSelect")));
    // *見積* within January keeps m1 and m2, so the table has 2 rows.
    EXPECT_TRUE(dm->FDTbl1().isFiltered());
    EXPECT_EQ(dm->FDTbl1().rowCount(), 2);
    dm->DBConnectExecute(); // closes the list
    EXPECT_FALSE(dm->FDTbl1().isFiltered());
    // A second call opens the list again, now without the filter, so all 5 rows return.
    dm->DBConnectExecute();
    EXPECT_EQ(dm->FDTbl1().rowCount(), 5);
}

TEST_F(SearchTest, DialogBoxesKeepTheirHistoriesThroughEnterAndDoubleClick)
{
    SearchForm form(*ctx);
    form.create();
    form.prepare();
    ui::TDBSelectFrm dlg(form, *dm, nullptr);
    dlg.show();
    // Enter removes every space, whether leading, inner or trailing, and puts the result first in
    // the history. The dialog's OK is not triggered.
    dlg.ComboBox1->setEditText(QStringLiteral(" 御見積  の件 "));
    QTest::keyClick(dlg.ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible()) << "Enter is consumed by the box";
    EXPECT_EQ(dlg.ComboBox1->currentText(), QStringLiteral("御見積の件"));
    ASSERT_GE(dlg.ComboBox1->count(), 1);
    EXPECT_EQ(dlg.ComboBox1->itemText(0), QStringLiteral("御見積の件"));

    dlg.ComboBox2->setEditText(QStringLiteral("営業部"));
    // Key_Enter and Key_Return act alike. The newest entry comes first, so the list becomes 総務部,
    // 営業部.
    QTest::keyClick(dlg.ComboBox2->lineEdit(), Qt::Key_Enter);
    dlg.ComboBox2->setEditText(QStringLiteral("総務部"));
    QTest::keyClick(dlg.ComboBox2->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(dlg.ComboBox2->count(), 2);
    // The entry picked from the list, then an empty box double-clicked: the entry goes.
    dlg.ComboBox2->activated(1);
    dlg.ComboBox2->setEditText(QString());
    QTest::mouseDClick(dlg.ComboBox2->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(dlg.ComboBox2->count(), 1);
    EXPECT_EQ(dlg.ComboBox2->itemText(0), QStringLiteral("総務部"));

    QTest::mouseClick(dlg.BitBtn3, Qt::LeftButton); // Close: nothing applied
    // closing() writes the histories. The subject file holds only the one entry that was entered
    // in ComboBox1.
    form.closing();
    KeywordHistory saved;
    saved.load(QDir(tmp.path()).filePath(kSubjectHistoryFile));
    EXPECT_EQ(saved.items, QStringList{QStringLiteral("御見積の件")});
    EXPECT_FALSE(dm->FDTbl1().isFiltered());
}

TEST_F(SearchTest, ALineBreakTypedAfterTheBodyWordsIsNoSearchLine)
{
    SearchForm form(*ctx);
    form.create();
    form.prepare();
    ui::TDBSelectFrm dlg(form, *dm, nullptr);
    dlg.show();
    dlg.DateTimePicker1->setDate(QDate(2025, 1, 1));
    dlg.DateTimePicker2->setDate(QDate(2025, 2, 28));
    dlg.ComboBox1->setEditText(QString());
    dlg.ComboBox2->setEditText(QString());
    dlg.radioItems->button(0)->setChecked(true); // "or 接続"
    dlg.Memo1->setFocus();
    dlg.Memo1->insertPlainText(QStringLiteral("納期"));
    QTest::keyClick(dlg.Memo1, Qt::Key_Return); // Enter after the word, then a blank line
    QTest::keyClick(dlg.Memo1, Qt::Key_Return);
    // The memo text now ends in a line break, which gives the lines 納期, empty and empty before
    // trimming.
    ASSERT_TRUE(dlg.Memo1->toPlainText().endsWith(QLatin1Char('\n')));
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(dm->FDTbl1().fetchAll().ok());
    // The trailing blank lines are dropped, so the filter has one body term and only m1 matches.
    // Status slot 2 shows the expression that was applied.
    ASSERT_EQ(dm->FDTbl1().fetchedRows(), 1) << "only the message holding the word";
    EXPECT_EQ(dm->FDTbl1().rowAt(0)->values[0], QStringLiteral("m1"));
    EXPECT_EQ(ctx->status(2).toStdString(), QStringLiteral("MESSAGE_DATE >= '2025/01/01' AND MESSAGE_DATE <= '2025/02/28' AND "
                                             "((MAILBODY LIKE '%納期%'))").toStdString());
    form.closing();
    Result<TextLines> saved = readTextLines(QDir(tmp.path()).filePath(kBodyHistoryFile));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->lines, QStringList{QStringLiteral("納期")}) << "the history keeps no empty line";

    // A blank line between two lines stays a search line.
    EXPECT_EQ(bodySearchLines({QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral(" \u3000"), QString()}),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST_F(SearchTest, ReversedRangeInTheDialogShowsUsesAndSavesTheResetDates)
{
    // The form's today is not fixed here, so the expected dates are derived from the current date.
    const QDate today = QDate::currentDate();
    DBSelectExecute(*dm, [this](SearchForm& form) {
        ui::TDBSelectFrm dlg(form, *dm, nullptr);
        dlg.DateTimePicker1->setDate(QDate(2025, 2, 1));
        dlg.DateTimePicker2->setDate(QDate(2025, 1, 1));
        // OK is clicked with from after to. The message is shown, the pickers display the reset
        // dates, and nothing is filtered.
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(dlg.DateTimePicker1->date(), form.today.addMonths(-1)) << "the reset dates are shown";
        EXPECT_EQ(dlg.DateTimePicker2->date(), form.today);
        dlg.collect(); // as the window does after the modal run
    });
    EXPECT_EQ(dialogs.texts(), QStringList{kReversedRange});
    // collect() copied the reset pickers into the form, so the parameters saved afterwards hold
    // one month back and today.
    EXPECT_EQ(ctx->params().value(QStringLiteral("FromDate")), today.addMonths(-1).toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(ctx->params().value(QStringLiteral("ToDate")), today.toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_FALSE(dm->FDTbl1().isFiltered());
}

TEST_F(SearchTest, AListThatCannotBeOpenedEndsTheSearchBeforeTheDialog)
{
    dm->closeConnection();
    // The list is pointed at a file in a folder that does not exist, so opening it fails.
    dm->FD_Message().setParameters(QString(), tmp.filePath(QStringLiteral("missing/none.fdb")));
    ctx->params().setValue(QStringLiteral("Subject"), QStringLiteral("kept"));
    int dialogRuns = 0;
    // The counter shows that the dialog function is never called.
    DBSelectExecute(*dm, [&dialogRuns](SearchForm&) { ++dialogRuns; });
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_EQ(dialogs.shown.size(), 1) << "the list's error only";
    EXPECT_FALSE(ctx->actions().checked(QStringLiteral("DBSelect")));
    EXPECT_FALSE(ctx->actions().checked(QStringLiteral("DBConnect")));
    // Nothing was collected from a form, so the saved Subject is left as it was.
    EXPECT_EQ(ctx->params().value(QStringLiteral("Subject")), QStringLiteral("kept"));
}

TEST(KeywordHistoryRules, TwentyEntriesNoDuplicatesEnterAndDoubleClick)
{
    KeywordHistory h;
    // 21 entries go into a history capped at 20. Newest comes first, so k21 leads, k1 is dropped,
    // and k2 is last.
    for (int i = 1; i <= 21; ++i) {
        h.text = QStringLiteral("k%1").arg(i);
        h.leave();
    }
    ASSERT_EQ(h.items.size(), 20);
    EXPECT_EQ(h.items.first(), QStringLiteral("k21"));
    EXPECT_EQ(h.items.last(), QStringLiteral("k2")); // the oldest went

    // An entry already present moves to the front instead of being added twice, and the size stays
    // 20.
    h.text = QStringLiteral("k10");
    h.leave();
    EXPECT_EQ(h.items.size(), 20);
    EXPECT_EQ(h.items.first(), QStringLiteral("k10"));
    EXPECT_EQ(h.items.count(QStringLiteral("k10")), 1);

    h.text = QStringLiteral("  foo  bar ");
    // Enter or double-click removes every space and adds the result at the front.
    h.enterOrDoubleClick();
    EXPECT_EQ(h.text, QStringLiteral("foobar"));
    EXPECT_EQ(h.items.first(), QStringLiteral("foobar"));

    // After index 3 is picked, Enter or double-click with an empty text deletes the picked entry,
    // so the size goes from 20 to 19.
    h.pick(3);
    const QString picked = h.items.at(3);
    h.text.clear();
    h.enterOrDoubleClick();
    EXPECT_FALSE(h.items.contains(picked));
    EXPECT_EQ(h.items.size(), 19);
}

TEST(KeywordHistoryRules, FilesKeepTheirEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kSubjectHistoryFile);
    // UTF-16 with its byte-order mark stays UTF-16.
    QByteArray utf16("\xFF\xFE", 2);
    // Each UTF-16 unit is written low byte first after the FF FE mark, which makes a little-endian
    // file with CRLF line ends.
    for (QChar c : QStringLiteral("見積\r\n件名\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    test::writeAll(path, utf16);
    KeywordHistory h;
    h.load(path);
    EXPECT_EQ(h.items, (QStringList{QStringLiteral("見積"), QStringLiteral("件名")}));
    // Loading puts the first entry in the box's text.
    EXPECT_EQ(h.text, QStringLiteral("見積"));
    h.text = QStringLiteral("新規");
    h.leave();
    h.save(path);
    const QByteArray back = test::readAll(path);
    // The saved file still starts with the same byte-order mark and reloads with the new entry
    // first.
    EXPECT_TRUE(back.startsWith("\xFF\xFE"));
    KeywordHistory again;
    again.load(path);
    EXPECT_EQ(again.items.first(), QStringLiteral("新規"));
    // A missing file gives an empty box.
    KeywordHistory none;
    none.load(dir.filePath(QStringLiteral("missing.Txt")));
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.text.isEmpty());
}

TEST_F(SearchTest, LongPatternsAndEmptySenderNamesMatchInBothFaces)
{
    // The subject is 256 characters long: 255 x and a final y.
    const QString longSubject = QString(255, QLatin1Char('x')) + QStringLiteral("y");
    auto mail = [](const char* id, const QString& subject, const QString& sender) {
        test::MailSpec m;
        m.id = QString::fromLatin1(id);
        m.date = QStringLiteral("2024/06/01 12:00:00");
        m.subject = subject;
        m.senderName = sender;
        m.fileName = m.id + QStringLiteral(".eml");
        return m;
    };
    store(mail("e1", longSubject, QString()));             // no sender name (stored as NULL)
    store(mail("e2", QStringLiteral("short"), QStringLiteral(""))); // an empty one
    store(mail("e3", QStringLiteral("%%%"), QStringLiteral("named")));
    const QDate from(2024, 6, 1), to(2024, 6, 1);
    // Traced cases: "*" as the sender matches the NULL name, the empty name and "named". "*" plus
    // 300 '?' needs at least 300 characters, more than e1's 256, so nothing matches. 255 '?' plus
    // y needs exactly 256 characters ending in y, so e1 matches. 4000 x has no wildcards and
    // equals no subject. A typed % is literal, so "%%%" matches only e3, and 33 of them match no
    // sender. 9000 stars then y still means "ends in y".
    const QList<Case> cases = {
        {"star matches an empty sender name", from, to, {}, "*", {}, false, {"e1", "e2", "e3"}},
        {"subject pattern longer than the column", from, to, "*" + QString(300, QLatin1Char('?')), {}, {}, false, {}},
        {"long pattern that matches", from, to, QString(255, QLatin1Char('?')) + QStringLiteral("y"), {}, {}, false, {"e1"}},
        {"a pattern with 4,000 characters", from, to, QString(4000, QLatin1Char('x')), {}, {}, false, {}},
        {"percent signs doubled by escaping", from, to, {}, QString(33, QLatin1Char('%')), {}, false, {}},
        {"percent signs of the subject", from, to, QStringLiteral("%%%"), {}, {}, false, {"e3"}},
        {"many stars", from, to, QString(9000, QLatin1Char('*')) + QStringLiteral("y"), {}, {}, false, {"e1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(throughDialog(c), c.expected);
        EXPECT_EQ(throughCommandLine(c), c.expected);
        dm->closeConnection();
    }
}

} // namespace
