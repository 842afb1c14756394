// The archive's windows inside the whole main window: the list window (columns, title-click
// sort, font steps, floating and docking back) and the display of a stored message, which has
// to look exactly like the opened file.
#include "StoreWindowFixture.h"

#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "shell/ModeWord.h"
#include "shell/ui/TFrmLarksp.h"
#include "store/DmLdb.h"
#include "store/StoreOperation.h"
#include "store/ui/TDBListFrm.h"
#include "store/StoredMessages.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;

namespace {

using lark::test::StoreWindowTest;

// The list opens newest first; with dates 01/20, 01/10 and 01/05 the ids read b, a, c. The checks
// then cover the default column layout, title-click sorting, font steps, a saved column width, and
// floating, docking back and closing the list.
TEST_F(StoreWindowTest, ListColumnsSortFontAndFloating)
{
    // Each storeMail call stores one message with the given id, date and subject.
    storeMail("<a@x>", "2025/01/10 10:00:00", "beta");
    storeMail("<b@x>", "2025/01/20 10:00:00", "Alpha");
    storeMail("<c@x>", "2025/01/05 10:00:00", "gamma");
    ctx->actions().execute(QStringLiteral("DBConnect"));
    QTabWidget* pages = window->PageControl1;
    ASSERT_EQ(pages->currentWidget(), list);
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("DB List View"));
    EXPECT_TRUE(ctx->actions().checked(QStringLiteral("DBConnect")));
    EXPECT_EQ(ctx->status(2), QStringLiteral("DBと接続しました"));
    // column returns the values of one grid column from top to bottom.
    EXPECT_EQ(column(0), (QStringList{"<b@x>", "<a@x>", "<c@x>"})); // newest first

    // Fresh settings: columns 1, 3 to 7 and 9 visible, 200 pixels wide, with their titles.
    QTableView* grid = list->DBGrid1;
    // Of the 10 columns, 1, 3, 4, 5, 6, 7 and 9 are shown, each 200 pixels wide.
    for (int i = 0; i < 10; ++i) {
        const bool visible = i == 1 || (i >= 3 && i <= 7) || i == 9;
        EXPECT_EQ(!grid->isColumnHidden(i), visible) << i;
        if (visible)
            EXPECT_EQ(grid->columnWidth(i), 200) << i;
    }
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("題目"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("受信日時"));

    // First title click on "題目": subject descending, letter case ignored; next on "受信日時": date ascending.
    clickTitle(7);
    // indexFieldNames records the sort as a field name with ":D" or ":A" for descending or
    // ascending.
    EXPECT_EQ(dm->FDTbl1().sort().indexFieldNames(), QStringLiteral("MESSAGE_SUBJECT:D"));
    EXPECT_EQ(column(7), (QStringList{"gamma", "beta", "Alpha"}));
    clickTitle(1);
    EXPECT_EQ(dm->FDTbl1().sort().indexFieldNames(), QStringLiteral("MESSAGE_DATE:A"));
    EXPECT_EQ(column(0), (QStringList{"<c@x>", "<a@x>", "<b@x>"}));
    // srtcnum is 2 after these two title clicks.
    EXPECT_EQ(ctx->srtcnum, 2);
    // After a sort the current row is the first one.
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // Font 8 made larger five times is 13; the titles keep theirs.
    ASSERT_EQ(grid->font().pointSize(), 8);
    // Five triggers of S2 take the font from 8 to 13, one point each.
    for (int i = 0; i < 5; ++i)
        popupItem("S2")->trigger();
    EXPECT_EQ(grid->font().pointSize(), 13);
    EXPECT_EQ(ctx->settings.dLstFrmFntSize, 13);
    EXPECT_EQ(grid->horizontalHeader()->font().pointSize(), 8);
    // S1 brings 13 to 11.
    popupItem("S1")->trigger();
    EXPECT_EQ(grid->font().pointSize(), 11);

    // A column resized by the user is what the settings keep.
    grid->setColumnWidth(4, 123);
    // Only a column width changed in the grid is tested here; the settings follow it at once.
    EXPECT_EQ(ctx->settings.columns[4].width, 123);

    // Dragging the tab out floats the list; closing the floating window docks it back.
    dragTabOut();
    // The floating list is a window of its own and no longer a page of PageControl1.
    ASSERT_TRUE(list->isWindow());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(pages->indexOf(list), -1);
    EXPECT_TRUE(shell::hasMode(ctx->pmode, shell::kModeListFloating));
    // StartDocNum is 1 while the list floats and 0 again once it is docked.
    EXPECT_EQ(ctx->StartDocNum, 1);
    // The settings take the floating window's size, at first and after each resize.
    EXPECT_EQ(QSize(ctx->settings.lstWidth, ctx->settings.lstHeight), list->size());
    list->resize(500, 300);
    EXPECT_EQ(ctx->settings.lstWidth, 500);
    EXPECT_EQ(ctx->settings.lstHeight, 300);
    list->close();
    EXPECT_FALSE(list->isWindow());
    ASSERT_GE(pages->indexOf(list), 0);
    EXPECT_EQ(pages->currentWidget(), list);
    EXPECT_EQ(pages->tabText(pages->indexOf(list)), QStringLiteral("DB List View"));
    EXPECT_FALSE(shell::hasMode(ctx->pmode, shell::kModeListFloating));
    EXPECT_EQ(ctx->StartDocNum, 0);
    // Docking back keeps the table open with all three rows.
    EXPECT_EQ(dm->FDTbl1().rowCount(), 3);

    // Closing the list removes the page.
    ctx->actions().execute(QStringLiteral("DBConnect"));
    EXPECT_EQ(pages->indexOf(list), -1);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(ctx->actions().enabled(QStringLiteral("DispMsgDat")));
}

// The title names the archive file, and an empty archive still opens the list with the list-open
// mode set.
TEST_F(StoreWindowTest, ConnectingToAnEmptyArchiveShowsTheEmptyListWithoutSearchOrRowActions)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Larkspur 管理 -- LarkspurDB.fdb"));
    ctx->actions().execute(QStringLiteral("DBConnect"));
    EXPECT_EQ(window->PageControl1->currentWidget(), list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->DBGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(shell::hasMode(ctx->pmode, shell::kModeListOpen));
    // Searching, showing, deleting, exporting and the font-size action stay off while the list has
    // no rows.
    for (const char* n : {"DBSelect", "DispMsgDat", "DelMsgDat", "ExprtMsgFile", "SetListFontSize"})
        EXPECT_FALSE(ctx->actions().enabled(QString::fromLatin1(n))) << n;
    // The popup's font item is off as well.
    EXPECT_FALSE(popupItem("S1")->isEnabled());
}

// With AutoView "1", the popup items N7, N6 and N9 have no shortcuts. With "0" they get Ctrl+R,
// Ctrl+T and Ctrl+Del. The value is read when the list opens, or when the parameter table loses
// the focus.
TEST_F(StoreWindowTest, AutoViewRuleOnThePopupShortcuts)
{
    storeMail("<a@x>", "2025/01/10 10:00:00", "beta");
    // The list is not open yet, so the value takes effect at the DBConnect below.
    ctx->params().setValue(QStringLiteral("AutoView"), QStringLiteral("1"));
    ctx->actions().execute(QStringLiteral("DBConnect"));
    for (const char* n : {"N7", "N6", "N9"})
        EXPECT_TRUE(popupItem(n)->shortcut().isEmpty()) << n;
    // Closing the list first lets the reopening below read the new value.
    ctx->actions().execute(QStringLiteral("DBConnect"));
    ctx->params().setValue(QStringLiteral("AutoView"), QStringLiteral("0"));
    ctx->actions().execute(QStringLiteral("DBConnect"));
    EXPECT_EQ(popupItem("N7")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_EQ(popupItem("N6")->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(popupItem("N9")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));

    // The shortcuts work while the grid has the focus.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->DBGrid1->setFocus();
    // Ctrl+W takes the grid font from 8 to 9.
    QTest::keyClick(list->DBGrid1, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(list->DBGrid1->font().pointSize(), 9);
    // Ctrl+R is N7's shortcut and shows the current row's stored message.
    QTest::keyClick(list->DBGrid1, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(shell::hasMode(ctx->pmode, shell::kModeStoredShown));
    EXPECT_EQ(window->Edit[7]->text(), QStringLiteral("beta")); // read from the stored file

    // A change in the parameter table takes effect when the table loses the focus.
    window->showPage(window->TabSheet3);
    // The table gets the focus first so that moving the focus away later counts as leaving it.
    window->ValueListEditor1->setFocus();
    QCoreApplication::processEvents();
    ctx->params().setValue(QStringLiteral("AutoView"), QStringLiteral("1"));
    EXPECT_FALSE(popupItem("N7")->shortcut().isEmpty()); // not yet
    window->Editor->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(popupItem("N7")->shortcut().isEmpty());
    ctx->params().setValue(QStringLiteral("AutoView"), QStringLiteral("0"));
    // Entering the table and leaving it again applies "0" and brings Ctrl+R back.
    window->ValueListEditor1->setFocus();
    QCoreApplication::processEvents();
    window->Editor->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(popupItem("N7")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
}

// The count label reads "全 3 件" for the whole archive and "検索結果 N 件" under a search. The header's
// sort indicator follows the title clicks.
TEST_F(StoreWindowTest, ListWindowShowsItsCountAndTheSortIndicator)
{
    storeMail("<a@x>", "2025/01/10 10:00:00", "beta");
    storeMail("<b@x>", "2025/01/20 10:00:00", "Alpha");
    storeMail("<c@x>", "2025/01/05 10:00:00", "gamma");
    ctx->actions().execute(QStringLiteral("DBConnect"));
    // The label is found by its object name.
    auto* count = list->findChild<QLabel*>(QStringLiteral("ListCountLabel"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("全 3 件"));
    QHeaderView* h = list->DBGrid1->horizontalHeader();
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorSection(), 1); // newest first until the first title click
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);

    // A first click on a title sorts descending and a second click on the same title ascending.
    clickTitle(7);
    EXPECT_EQ(h->sortIndicatorSection(), 7);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    clickTitle(7);
    EXPECT_EQ(h->sortIndicatorSection(), 7);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
    // A click on a different title starts descending again.
    clickTitle(3);
    EXPECT_EQ(h->sortIndicatorSection(), 3);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    // When LARKSPUR_SHOTS is set, the window is saved as an image in that folder; the checks do
    // not depend on it.
    if (!qEnvironmentVariableIsEmpty("LARKSPUR_SHOTS"))
        window->grab().save(QDir(qEnvironmentVariable("LARKSPUR_SHOTS")).filePath(QStringLiteral("list-window.png")));

    // Found by a search: the count says so; more rows than one page are counted, not fetched.
    store::SearchCriteria c;
    // "*a" matches subjects ending in "a": beta, Alpha and gamma, that is, all three.
    c.subject = QStringLiteral("*a");
    ASSERT_TRUE(dm->FDTbl1().setFilter(c).ok());
    EXPECT_EQ(count->text(), QStringLiteral("検索結果 3 件"));
    // "gam*" matches only gamma.
    c.subject = QStringLiteral("gam*");
    ASSERT_TRUE(dm->FDTbl1().setFilter(c).ok());
    EXPECT_EQ(count->text(), QStringLiteral("検索結果 1 件"));
    EXPECT_EQ(h->sortIndicatorSection(), 3) << "the order outlives the search";
    ASSERT_TRUE(dm->FDTbl1().clearFilter().ok());
    // With a page of 2 for 3 rows, the count still shows 3, so it is counted and not taken from
    // the fetched rows.
    dm->FDTbl1().setPageSize(2);
    ASSERT_TRUE(dm->FDTbl1().reopen().ok());
    EXPECT_EQ(count->text(), QStringLiteral("全 3 件"));

}

// An export from the list must not change which file the store action stores: it stores the file
// shown in the window.
TEST_F(StoreWindowTest, StoringAnOpenedFileAfterAnExportStoresThatFile)
{
    storeMail("<b@x>", "2025/01/20 10:00:00", "beta");
    // The opened file's Message-ID and Date make the key that is read back at the end.
    const QString a = writeMail(QStringLiteral("a.eml"), "Message-ID: <a@x>\nDate: Mon, 9 Dec 2024 10:11:12 +0000\n"
                                                         "From: a@example.jp\nSubject: alpha");
    openFiles({a});
    ASSERT_EQ(window->Edit[0]->text(), QStringLiteral("<a@x>"));
    ctx->actions().execute(QStringLiteral("DBConnect")); // the list opens beside the shown message
    // Only b is in the archive; the opened file is not stored yet.
    ASSERT_EQ(dm->FDTbl1().rowCount(), 1);

    // The list's row b exported: written, then cancelled.
    const QString out = QDir(dir.path()).filePath(QStringLiteral("exported.eml"));
    // Each save dialog takes the next answer; a path means save there, and std::nullopt stands for
    // a cancel.
    dialogs.saveAnswers = {out};
    ctx->actions().execute(QStringLiteral("ExprtMsgFile"));
    ASSERT_EQ(test::readAll(out), test::readAll(QDir(dir.path()).filePath(QStringLiteral("in-1.eml"))));
    // The cancelled export must also remove its fetched copy from the working folder.
    dialogs.saveAnswers = {std::nullopt};
    ctx->actions().execute(QStringLiteral("ExprtMsgFile"));
    EXPECT_TRUE(QDir(ctx->workingFolder()).entryList(QDir::Files).isEmpty()) << "no fetched copy is left";

    // The action is on because the shown message came from a file and not from the list.
    ASSERT_TRUE(ctx->actions().enabled(QStringLiteral("DBUpdate")));
    ctx->actions().execute(QStringLiteral("DBUpdate"));
    ASSERT_EQ(ctx->status(2), QStringLiteral("DB更新が完了しました"));
    // The key's date is parsed from the text shown in Edit[1], as the store action keys the
    // message.
    const std::optional<QDateTime> date = store::parseMessageDate(window->Edit[1]->text());
    ASSERT_TRUE(date);
    Result<store::StoredFile> stored = store::readStoredFile(dm->FD_Message(), {QStringLiteral("<a@x>"), *date});
    ASSERT_TRUE(stored.ok()) << stored.errorText().toStdString();
    EXPECT_EQ(stored->fileName, QStringLiteral("a.eml"));
    EXPECT_EQ(stored->data, test::readAll(a)) << "the shown message's own file";
}

// MessageSave saves the message that is shown, not the list's current row, and not a stored
// message once a file has been opened since.
TEST_F(StoreWindowTest, MessageSaveSavesTheMessageThatIsShown)
{
    storeMail("<b@x>", "2025/01/20 10:00:00", "beta");
    storeMail("<c@x>", "2025/01/10 10:00:00", "gamma");
    ctx->actions().execute(QStringLiteral("DBConnect"));
    ctx->actions().execute(QStringLiteral("DispMsgDat")); // row 0: beta
    ASSERT_EQ(window->Edit[7]->text(), QStringLiteral("beta"));
    // The current row changes while the display still shows beta.
    dm->FDTbl1().setCurrentRow(1); // the cursor moves on without showing gamma

    // The save is cancelled; only the suggested name is checked.
    dialogs.saveAnswers = {std::nullopt};
    ctx->actions().execute(QStringLiteral("MessageSave"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The suggested name is the subject followed by the date as year, month, day, hour and minute:
    // 2025/01/20 10:00 gives "beta_202501201000.eml".
    EXPECT_EQ(dialogs.shown.last().options.fileName, QStringLiteral("beta_202501201000.eml"));

    // A file opened since is what is shown, and what is saved (the list is closed by then).
    const QString a = writeMail(QStringLiteral("a.eml"), "Message-ID: <a@x>\nDate: Mon, 9 Dec 2024 10:11:12 +0000\n"
                                                         "From: a@example.jp\nSubject: alpha");
    // Opening a file closes the list and ends the stored-message mode.
    openFiles({a});
    ASSERT_FALSE(dm->FDTbl1().isOpen());
    ASSERT_FALSE(shell::hasMode(ctx->pmode, shell::kModeStoredShown));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("saved.eml"));
    dialogs.clear();
    dialogs.saveAnswers = {target};
    ctx->actions().execute(QStringLiteral("MessageSave"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.last().options.fileName, QStringLiteral("a.eml"));
    EXPECT_EQ(test::readAll(target), test::readAll(a));

    // With the list open again and a row deleted (which marks the mode too), still the file.
    ctx->actions().execute(QStringLiteral("DBConnect"));
    ASSERT_TRUE(dm->FDTbl1().isOpen());
    dialogs.clear();
    // The one Yes answers the delete's confirmation.
    dialogs.confirmAnswers = {platform::Answer::Yes};
    ctx->actions().execute(QStringLiteral("DelMsgDat"));
    // Deleting the row leaves the opened file on display.
    ASSERT_EQ(window->Edit[7]->text(), QStringLiteral("alpha"));
    QFile::remove(target);
    dialogs.saveAnswers = {target};
    ctx->actions().execute(QStringLiteral("MessageSave"));
    EXPECT_EQ(dialogs.shown.last().options.fileName, QStringLiteral("a.eml"));
    EXPECT_EQ(test::readAll(target), test::readAll(a));
}

// A Snapshot holds what the message display shows: every edit's text, the editor text, whether
// four tab pages are visible, the attachment names and Memo1's text. The defaulted == compares all
// of these at once.
struct Snapshot {
    QStringList edits;
    QString editor;
    QList<bool> tabs;
    QStringList attachments;
    QString data;
    bool operator==(const Snapshot&) const = default;
};

// snapshot reads each field from the window as it is at the call.
Snapshot snapshot(shell::TFrmLarksp& w)
{
    Snapshot s;
    for (QLineEdit* e : w.Edit)
        s.edits << e->text();
    s.editor = w.Editor->toPlainText();
    // The pages are read in a fixed order, so the lists of two snapshots line up.
    for (QWidget* page : {w.TabSheet4, w.TabSheet2, w.TabSheet5, w.TabSheet1})
        s.tabs << w.isTabVisible(page);
    for (int i = 0; i < w.ListView1->count(); ++i)
        s.attachments << w.ListView1->item(i)->text();
    s.data = w.Memo1->toPlainText();
    return s;
}

// A message opened from a file and the same message shown from the archive must give equal
// snapshots; showing a row again must not read it again.
TEST_F(StoreWindowTest, StoredMessageLooksExactlyLikeTheOpenedFile)
{
    // A Japanese multipart message with a text part and an attachment.
    QTemporaryDir in;
    const QString file = in.filePath(QStringLiteral("japanese.eml"));
    // The headers use encoded words and the body is base64, so the display has to decode them in
    // both cases.
    test::writeAll(file, "Message-ID: <jp-attach@example.jp>\r\n"
                         "Date: Tue, 10 Dec 2024 09:30:00 +0900\r\n"
                         "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro@example.jp>\r\n"
                         "To: hanako@example.jp\r\n"
                         "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                         "--b1\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                         "5pys5paH44Gn44GZ44CC\r\n"
                         "--b1\r\nContent-Type: text/plain; name=\"=?UTF-8?B?6LOH5paZLnR4dA==?=\"\r\n"
                         "Content-Disposition: attachment; filename=\"=?UTF-8?B?6LOH5paZLnR4dA==?=\"\r\n\r\n"
                         "attached text\r\n--b1--\r\n");
    // The open dialog answers with the one file.
    platform::FileDialogResult chosen;
    chosen.files = {file};
    dialogs.openAnswers = {chosen};
    dialogs.confirmAnswers = {platform::Answer::No};
    ctx->actions().execute(QStringLiteral("MessageOpen"));
    const Snapshot opened = snapshot(*window);
    ASSERT_FALSE(opened.edits[0].isEmpty());
    ASSERT_FALSE(opened.attachments.isEmpty());
    // The store runs only if the action is enabled; the status check after it fails if no store
    // happened.
    if (ctx->actions().enabled(QStringLiteral("DBUpdate")))
        ctx->actions().execute(QStringLiteral("DBUpdate"));
    ASSERT_EQ(ctx->status(2), QStringLiteral("DB更新が完了しました"));

    ctx->actions().execute(QStringLiteral("DBConnect"));
    ASSERT_EQ(dm->FDTbl1().rowCount(), 1);
    // Clearing the display first means the later compare can only pass if the double-click filled
    // it.
    ctx->callClearMsgDisp();
    ASSERT_TRUE(snapshot(*window).edits[0].isEmpty());
    QTableView* grid = list->DBGrid1;
    QTest::qWait(50); // the page is laid out
    // The cell of row 0 in column 1 has to lie inside the viewport, or the clicks would miss it.
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    ASSERT_TRUE(grid->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center()); // AutoView off: nothing shown
    EXPECT_TRUE(snapshot(*window).edits[0].isEmpty());
    // A double-click shows the stored message even with AutoView off.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(snapshot(*window), opened);
    EXPECT_TRUE(shell::hasMode(ctx->pmode, shell::kModeStoredShown));
    EXPECT_FALSE(ctx->actions().enabled(QStringLiteral("DBUpdate")));
    EXPECT_TRUE(ctx->actions().enabled(QStringLiteral("MessageSave")));
    // The copy fetched from the archive to show the message is gone once it is shown.
    EXPECT_TRUE(QDir(ctx->workingFolder()).entryList({QStringLiteral("*.eml")}, QDir::Files).isEmpty())
        << "the fetched copy is deleted";

    // The same row again is not read again: a changed edit stays as it is.
    window->Edit[7]->setText(QStringLiteral("marker"));
    // The second double-click on the same row leaves the display untouched, so the edit keeps
    // "marker".
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(window->Edit[7]->text(), QStringLiteral("marker"));
}

} // namespace
