// The tab "DB File処理" in the whole main window: opening it while connected, browsing a folder
// in the four view styles, "一括選択", the run and "完了", the individual selection and the masks,
// "接続check", and the settings and side files across a restart. With $LARKSPUR_SHOT_DIR set,
// the window is saved there as backup-style<N>.png for each view style and backup-after-run.png.
#include "Composition.h"

#include "backup/BackupTool.h"
#include "backup/ui/BackupBrowser.h"
#include "backup/ui/BackupFileList.h"
#include "backup/ui/BackupTab.h"
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "shell/Caption.h"
#include "shell/ModeWord.h"
#include "shell/ui/Icons.h"
#include "shell/ui/TFrmLarksp.h"
#include "store/DmLdb.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;
using backup::ui::BackupTab;

namespace {

// Runs the whole main window with the backup tab and drives it by clicking the tab's widgets and
// triggering context actions. Folder choices and message texts go through scripted dialogs. Each
// test gets fresh temporary folders: one for settings, one to browse holding two subfolders, three
// plain files and a dot file, and one for output. open() builds the context, window and subsystems
// over the settings folder and looks up the tab and its browser. Calling closeWindow() and then
// open() acts as a restart, which reads back what the first window saved.
class BackupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All three folders must exist: the fixture writes into work, and the window keeps its
        // settings in settingsDir.
        ASSERT_TRUE(settingsDir.isValid() && work.isValid() && out.isValid());
        QDir(work.path()).mkdir("sub1");
        QDir(work.path()).mkdir("sub2");
        // Each file holds "bytes of " plus its name, so a copy can be matched to its source by
        // content.
        for (const char* n : {"MAILDB.FDB", "notes.txt", "old.gdb"})
            test::writeAll(work.filePath(n), QByteArray("bytes of ") + n);
        // The dot file is listed in every view but refused for selection, and one-click selection
        // skips it.
        test::writeAll(work.filePath(".hidden.fdb"), "hidden");
        open();
    }
    void TearDown() override { closeWindow(); }

    void open()
    {
        // The context gets the scripted dialogs before the window is built, so every prompt from
        // then on goes to them.
        shell::initIconTheme();
        ctx = std::make_unique<shell::AppContext>();
        ctx->setDialogs(&dialogs);
        ctx->setProgramFolder(QCoreApplication::applicationDirPath());
        // The window keeps its settings in settingsDir, which is what lets a second open() see the
        // first window's saved state.
        window = std::make_unique<shell::TFrmLarksp>(*ctx, shell::StartOptions{}, settingsDir.path());
        app::createSubsystems(*window);
        window->resize(1000, 720);
        window->show();
        // The tab is looked up inside TabSheet7 only after the subsystems have been created.
        tab = window->TabSheet7->findChild<BackupTab*>();
        ASSERT_TRUE(tab);
        browser = tab->Panel16;
    }
    void closeWindow()
    {
        // The window is closed and then released before the context, so its settings are on disk
        // when closeWindow returns, as the restart test expects.
        if (window)
            window->close();
        window.reset();
        ctx.reset();
    }
    // Lists are found by object name under Panel15, the panel shown while the tab is open.
    QListWidget* list(const char* name) { return window->Panel15->findChild<QListWidget*>(name); }
    void openTab()
    {
        ctx->actions().get("DBBackup")->trigger();
        ASSERT_TRUE(ctx->actions().checked("DBBackup"));
    }
    void browse(const QString& folder)
    {
        // The answer is queued before the click, so the browse button's folder prompt returns it.
        dialogs.folderAnswers << folder;
        browser->btnBrowse->click();
    }
    void shot(const QString& name)
    {
        // A screenshot is saved only when LARKSPUR_SHOT_DIR is set and non-empty.
        const QString dir = qEnvironmentVariable("LARKSPUR_SHOT_DIR");
        if (!dir.isEmpty())
            window->grab().save(QDir(dir).filePath(name + ".png"));
    }

    QTemporaryDir settingsDir, work, out;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<shell::AppContext> ctx;
    std::unique_ptr<shell::TFrmLarksp> window;
    BackupTab* tab = nullptr;
    backup::ui::BackupBrowser* browser = nullptr;
};

TEST_F(BackupWindowTest, OpenWhileConnectedBrowseSelectRunAndDone)
{
    // Starting connected checks that opening the tab disconnects: DBConnect is unchecked, list
    // mode cleared, DispMsgDat disabled, and the editor hidden in favour of Panel15.
    ctx->actions().get("DBConnect")->trigger();
    ASSERT_TRUE(ctx->actions().checked("DBConnect"));
    openTab();
    EXPECT_FALSE(ctx->actions().checked("DBConnect"));
    EXPECT_FALSE(shell::hasMode(ctx->pmode, shell::kModeListOpen));
    EXPECT_FALSE(ctx->actions().enabled("DispMsgDat"));
    EXPECT_TRUE(window->Panel15->isVisible());
    EXPECT_FALSE(window->Editor->isVisible());
    EXPECT_TRUE(window->isTabVisible(window->TabSheet7));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet7);

    browse(work.path());
    // The root is stored in QDir::cleanPath form, so the comparison holds whatever form the
    // temporary path has.
    EXPECT_EQ(ctx->backup.rootFolder, QDir::cleanPath(work.path()));
    EXPECT_EQ(browser->scbPath->currentText(), QDir::cleanPath(work.path()));
    // Folders come first, then files, with the dot file included; the same names must appear in
    // every view style.
    const QStringList shown = {"sub1", "sub2", ".hidden.fdb", "MAILDB.FDB", "notes.txt", "old.gdb"};
    const QList<QToolButton*> styles = {browser->btnLargeIcons, browser->btnSmallIcons, browser->btnList, browser->btnReport};
    // Buttons 0 to 3 are large icons, small icons, list and report, and vStyleNum follows the
    // clicked button. Only style 3 swaps in the detail view.
    for (int i = 0; i < 4; ++i) {
        styles[i]->click();
        EXPECT_EQ(ctx->backup.vStyleNum, i);
        EXPECT_TRUE(styles[i]->isChecked());
        EXPECT_EQ(browser->sListView->viewStyle(), i);
        EXPECT_EQ(browser->sListView->currentWidget() == browser->sListView->detailView(), i == 3);
        EXPECT_EQ(browser->sListView->names(), shown);
        shot(QStringLiteral("backup-style%1").arg(i));
    }
    // While a folder is listed, ListOnOff offers to close it.
    EXPECT_EQ(ctx->actions().get("ListOnOff")->toolTip(), "フォルダーを閉じます");

    // Naming: header "【完了】", date 15 March 2024, separator "_".
    tab->CheckBox8->click();
    tab->ComboBox2->lineEdit()->setText(QStringLiteral("【完了】"));
    tab->CheckBox9->click();
    EXPECT_TRUE(tab->DateTimePicker1->isEnabled());
    tab->DateTimePicker1->setDate(QDate(2024, 3, 15));
    // separatorButton[0] selects "_".
    tab->separatorButton[0]->click();
    // Editing the output path updates Backup_HolderPath at once, with no confirm step.
    tab->Edit11->setText(out.path());
    EXPECT_EQ(ctx->backup.Backup_HolderPath, out.path());

    // Run stays disabled until something is selected.
    EXPECT_FALSE(tab->Button16->isEnabled());
    // One-click selection takes the three plain files and skips both folders and the dot file.
    tab->btnFileSetA->click();
    EXPECT_EQ(list("JvListBox1")->count(), 3);
    EXPECT_EQ(ctx->backup.selection.names, (QStringList{"MAILDB.FDB", "notes.txt", "old.gdb"}));
    ASSERT_TRUE(tab->Button16->isEnabled());

    tab->Button16->click();
    // Each name is header, separator, base name, separator, date as yyyyMMdd, then the original
    // extension. MAILDB.FDB with "【完了】", "_" and 15 March 2024 gives "【完了】_MAILDB_20240315.FDB".
    const QStringList marked = {"【完了】_MAILDB_20240315.FDB", "【完了】_notes_20240315.txt", "【完了】_old_20240315.gdb"};
    EXPECT_EQ(list("JvListBox1")->count(), 0);
    ASSERT_EQ(list("JvListBox2")->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list("JvListBox2")->item(i)->text(), marked[i]);
        EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(marked[i])));
    }
    EXPECT_EQ(test::readAll(QDir(out.path()).filePath(marked[0])), "bytes of MAILDB.FDB");
    // The status shows done over total, 3/3, followed by the completion text.
    EXPECT_EQ(ctx->status(2), QStringLiteral("【3/3件】\u3000処理しました"));
    EXPECT_TRUE(tab->Button7->isEnabled());
    // After a run, FileSetA stays disabled until Done.
    EXPECT_FALSE(ctx->actions().enabled("FileSetA"));
    shot(QStringLiteral("backup-after-run"));

    // The separator is locked while results exist.
    tab->separatorButton[1]->click();
    EXPECT_TRUE(tab->separatorButton[0]->isChecked());
    EXPECT_EQ(ctx->backup.Dlmt_Str, "_");

    // Done empties both lists and the browser view and flips ListOnOff back to opening. FileSetA,
    // FileSetS, Done and Run all stay off until the folder is listed again.
    tab->Button7->click();
    EXPECT_EQ(list("JvListBox1")->count(), 0);
    EXPECT_EQ(list("JvListBox2")->count(), 0);
    EXPECT_FALSE(browser->sListView->hasEntries());
    EXPECT_EQ(ctx->actions().get("ListOnOff")->toolTip(), "フォルダーを開きます");
    EXPECT_FALSE(ctx->actions().enabled("FileSetA") || ctx->actions().enabled("FileSetS"));
    EXPECT_FALSE(tab->Button7->isEnabled() || tab->Button16->isEnabled());
    // Filling the list again makes selection possible.
    ctx->actions().get("ListOnOff")->trigger();
    EXPECT_TRUE(ctx->actions().enabled("FileSetA"));

    // Leaving the tab gives the top panel back to the text view.
    ctx->actions().get("DBBackup")->trigger();
    EXPECT_FALSE(window->Panel15->isVisible());
    EXPECT_TRUE(window->Editor->isVisible());
    EXPECT_FALSE(window->isTabVisible(window->TabSheet7));
}

TEST_F(BackupWindowTest, IndividualSelectionMasksAndRestart)
{
    openTab();
    browse(work.path());
    backup::ui::BackupFileList* files = browser->sListView;
    // Rows are looked up by name because an entry's row depends on the listing order.
    auto rowOf = [files](const QString& name) { return files->names().indexOf(name); };
    // A double-click on an entry of the list as the view reports it.
    auto doubleClick = [files](int row) {
        // The signal comes from the view used by the current style, with that view's index made
        // current, just as a real double-click would do.
        QAbstractItemView* v = files->currentView();
        const QModelIndex i = v->model()->index(row, 0);
        v->setCurrentIndex(i);
        emit v->doubleClicked(i);
    };
    // The first double-click selects the file and reports its full path, the second is refused as
    // already selected, and the dot file is refused as hidden, so one entry results.
    doubleClick(rowOf("notes.txt"));
    EXPECT_EQ(ctx->status(2), "選択されました ( " + QDir(work.path()).filePath("notes.txt") + " )");
    doubleClick(rowOf("notes.txt"));
    EXPECT_TRUE(ctx->status(2).startsWith("すでに選択されています ( "));
    doubleClick(rowOf(".hidden.fdb"));
    EXPECT_TRUE(ctx->status(2).startsWith("非表示ファイル"));
    EXPECT_EQ(list("JvListBox1")->count(), 1);
    // A folder opens on double-click.
    doubleClick(rowOf("sub1"));
    // Entering a folder enables Back, and going back to the root disables it again.
    EXPECT_EQ(ctx->backup.currentFolder, QDir(work.path()).filePath("sub1"));
    EXPECT_TRUE(browser->btnBack->isEnabled());
    browser->btnBack->click();
    EXPECT_EQ(ctx->backup.currentFolder, QDir::cleanPath(work.path()));
    EXPECT_FALSE(browser->btnBack->isEnabled());

    // "Del" of the selected entry, then the masks.
    list("JvListBox1")->item(0)->setSelected(true);
    // Button13 removes the selected entry, leaving none, so Run is disabled again.
    window->Panel15->findChild<QPushButton*>("Button13")->click();
    EXPECT_EQ(list("JvListBox1")->count(), 0);
    EXPECT_FALSE(tab->Button16->isEnabled());
    // The pop-up menu's shortcuts on the list: cut the selected entry, delete all.
    tab->btnFileSetA->click();
    QListWidget* l1 = list("JvListBox1");
    ASSERT_EQ(l1->count(), 3);
    // Key clicks only reach the list once the window is active and the list has focus.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    l1->setFocus();
    l1->item(1)->setSelected(true);
    // Ctrl+X removes the selected second entry, notes.txt; Ctrl+A then deletes all entries.
    QTest::keyClick(l1, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ctx->backup.selection.names, (QStringList{"MAILDB.FDB", "old.gdb"}));
    QTest::keyClick(l1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(l1->count(), 0);
    EXPECT_FALSE(tab->Button16->isEnabled());

    // A mask of separators and spaces only is refused with a prompt, and the memo is emptied.
    tab->Memo3->setPlainText("; ;");
    EXPECT_EQ(dialogs.texts().last(), "マスク設定を入力してください");
    EXPECT_TRUE(tab->Memo3->toPlainText().isEmpty());
    tab->Memo3->setPlainText("*.fdb");
    // CheckBox1 turns the mask on. Reopening the list applies "*.fdb", which keeps the folders,
    // the dot file and the upper-case MAILDB.FDB, so the match ignores case.
    tab->CheckBox1->click();
    ctx->actions().get("ListOnOff")->trigger(); // close
    ctx->actions().get("ListOnOff")->trigger(); // open again
    EXPECT_EQ(files->names(), (QStringList{"sub1", "sub2", ".hidden.fdb", "MAILDB.FDB"}));

    // Choices that survive a restart.
    browser->btnReport->click();
    tab->CheckBox9->click();
    tab->CheckBox8->click();
    // On Return, "abc_ def" is stored as "abcdef", with the underscore and the space dropped, and
    // it goes first in the drop-down history.
    tab->ComboBox2->lineEdit()->setText("abc_ def");
    tab->ComboBox2->lineEdit()->setFocus();
    QTest::keyClick(tab->ComboBox2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(tab->ComboBox2->currentText(), "abcdef");
    EXPECT_EQ(tab->ComboBox2->itemText(0), "abcdef");
    tab->separatorButton[1]->click();
    tab->Edit11->setText(out.path());
    // ToolButton14 makes the current folder the home folder.
    browser->ToolButton14->click();
    EXPECT_EQ(ctx->backup.Home_HolderPath, QDir::cleanPath(work.path()));

    closeWindow();
    // The mask list is written with a UTF-8 byte-order mark at its start.
    EXPECT_TRUE(test::readAll(QDir(settingsDir.path()).filePath("$MSK_List.Txt")).startsWith("\xEF\xBB\xBF"));
    // A new window over the same settings folder must bring back the view style, mask, id, both
    // check boxes, separator choice, output path and root folder.
    open();
    const backup::BackupState& s = ctx->backup;
    EXPECT_EQ(s.vStyleNum, 3);
    EXPECT_TRUE(browser->btnReport->isChecked());
    EXPECT_TRUE(s.maskEnabled && tab->CheckBox1->isChecked());
    EXPECT_EQ(tab->Memo3->toPlainText(), "*.fdb");
    EXPECT_EQ(tab->ComboBox2->currentText(), "abcdef");
    EXPECT_TRUE(tab->CheckBox8->isChecked() && tab->CheckBox9->isChecked());
    EXPECT_TRUE(tab->separatorButton[1]->isChecked());
    // separatorButton[1] comes back as "-".
    EXPECT_EQ(s.Dlmt_Str, "-");
    EXPECT_EQ(tab->Edit11->text(), out.path());
    EXPECT_EQ(s.rootFolder, QDir::cleanPath(work.path()));
    // The date picker is not restored; it starts at today's date.
    EXPECT_EQ(tab->DateTimePicker1->date(), QDate::currentDate());
}

TEST_F(BackupWindowTest, ConnectionCheckWithLocalhost)
{
    openTab();
    // Ldb_Path1 starts as the default archive in the settings folder, which must already exist for
    // the check to succeed.
    const QString archive = ctx->Ldb_Path1;
    ASSERT_TRUE(QFile::exists(archive)) << "the default archive of the settings folder";
    tab->Edit9->setText("LOCALHOST");
    tab->Edit10->setText(archive);
    // A successful check shows the OK text, retitles the window with the archive's file name,
    // stores the host and leaves Button19 enabled.
    tab->Button19->click();
    EXPECT_EQ(dialogs.texts().last(), "Data Base 接続OK!!");
    EXPECT_EQ(window->windowTitle(), shell::kAppTitle + " -- " + QFileInfo(archive).fileName());
    EXPECT_TRUE(tab->Button19->isEnabled());
    EXPECT_EQ(ctx->Ldb_Host1, "LOCALHOST");

    // A path to a file that does not exist fails the check.
    tab->Edit10->setText(out.filePath("none.fdb"));
    tab->Button19->click();
    EXPECT_EQ(dialogs.texts().last(), "Data Base 接続NG!!");
}

} // namespace
