/*
 * Drives the main window in-process with scripted dialogs and a temporary settings folder,
 * checking what it shows on open and what it writes to Larkspur.ini on close. Each test builds a
 * Run through open(), which gives a fresh AppContext its dialogs and program folder, builds the
 * window over the temporary folder, lets createSubsystems attach to it and shows it. Settings go
 * in by writing the ini before open() and come back through savedIni() after close(), so a test
 * that needs a restart opens a second Run on the same folder. The opener variable and the global
 * start style are put back at the end of the tests that change them.
 */
#include "Composition.h"

#include "platform/IniStore.h"
#include "platform/LockFile.h"
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "shell/Startup.h"
#include "shell/ui/StyleManager.h"
#include "shell/ui/TFrmLarksp.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QComboBox>
#include <QFontComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;
using namespace lark::shell;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // One folder per test serves as the window's settings folder: Larkspur.ini, LarkspurDB.fdb and
    // the mail_dat working folder all appear here, and it is removed with the fixture.
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
    QString iniPath() const { return QDir(folder()).filePath("Larkspur.ini"); }

    // Members are destroyed in reverse order, so the window goes first, then the dialogs, then the
    // context. The window was built on a reference to ctx, and ctx holds a raw pointer to dialogs,
    // so this order must stay.
    struct Run {
        std::unique_ptr<AppContext> ctx;
        std::unique_ptr<platform::ScriptedDialogs> dialogs;
        std::unique_ptr<TFrmLarksp> window;
    };

    // Returning Run moves the unique_ptrs without moving the objects they own, so the reference
    // into ctx that the window keeps stays valid after the return.
    Run open(const StartOptions& options = {})
    {
        Run r;
        r.ctx = std::make_unique<AppContext>();
        r.dialogs = std::make_unique<platform::ScriptedDialogs>();
        r.ctx->setDialogs(r.dialogs.get());
        r.ctx->setProgramFolder(QCoreApplication::applicationDirPath());
        r.window = std::make_unique<TFrmLarksp>(*r.ctx, options, folder());
        lark::app::createSubsystems(*r.window);
        r.window->show();
        return r;
    }

    // Replaces the whole file; a test writes only the sections it cares about, and keys it leaves
    // out appear in the written file after close as on a fresh start.
    void writeIni(const QString& text) { test::writeAll(iniPath(), text.toUtf8()); }

    // Uses EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    platform::IniStore savedIni()
    {
        platform::IniStore ini(iniPath());
        EXPECT_TRUE(ini.load().ok());
        return ini;
    }
};

} // namespace

TEST_F(MainWindowTest, FreshSettingsOpenTheDesignedWindowAndCloseWritesEveryKey)
{
    Run r = open();
    TFrmLarksp& w = *r.window;
    EXPECT_EQ(w.pos(), QPoint(50, 50));
    EXPECT_EQ(w.size(), QSize(640, 480));
    EXPECT_FALSE(w.isTabVisible(w.TabSheet1));
    EXPECT_FALSE(w.isTabVisible(w.TabSheet3));
    EXPECT_FALSE(w.isTabVisible(w.TabSheet6));
    // Every parameter key starts as the dummy value when no ini exists.
    for (const QString& k : ParameterTable::keys())
        EXPECT_EQ(r.ctx->params().value(k), kDummyData) << k.toStdString();
    EXPECT_TRUE(QDir(r.ctx->secondLevelFolder()).exists());
    // The embedded default archive is created in the settings folder and named in the caption.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Larkspur 管理 -- LarkspurDB.fdb"));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("LarkspurDB.fdb")));
    EXPECT_TRUE(r.ctx->actions().get("DBConnect")->isEnabled());
    EXPECT_EQ(w.Label9->text(), QStringLiteral("ここにメッセージ(ファイル)をドロップしてください"));

    w.close();
    // Closing removes the working folder that the process tests use as the sign of a running
    // program.
    EXPECT_FALSE(QDir(QDir(folder()).filePath("mail_dat")).exists());
    platform::IniStore ini = savedIni();
    const char* window[] = {"Left", "Top", "Width", "Height", "Panel1Height", "TreeViewSW", "TreeViewWidth"};
    for (const char* k : window)
        EXPECT_TRUE(ini.hasKey("Window", k)) << k;
    EXPECT_EQ(ini.readInteger("Window", "Left", -1), 50);
    EXPECT_EQ(ini.readInteger("Window", "Width", -1), 640);
    EXPECT_TRUE(ini.hasKey("LWindow", "Width"));
    EXPECT_TRUE(ini.hasKey("LWindow", "Height"));
    const char* condition[] = {"Theme", "MLFilter_Index", "MLRead_Path", "MLStore_Path", "FontName", "FontSize",
                               "FontColor", "TAB1_Visible", "TAB3_Visible", "HomePATH", "LDPath", "BUPath",
                               "ChkBx8", "ChkBx9", "RGroup4", "ViewStyleNum", "MSKFlg", "HomeFlg",
                               "DSelctRGroup1", "DLstFrmFntSize"};
    for (const char* k : condition)
        EXPECT_TRUE(ini.hasKey("Condition", k)) << k;
    for (const QString& k : ParameterTable::keys())
        EXPECT_EQ(ini.readString("Condition", k), kDummyData) << k.toStdString();
    EXPECT_EQ(ini.readString("MailDB", "Server"), QStringLiteral("localhost"));
    EXPECT_TRUE(ini.hasKey("MailDB", "DBPath"));
    // Ten grid columns with four keys each, Visible_0 through TitelCaption_9, forty keys in all.
    for (int i = 0; i < 10; ++i)
        for (const char* base : {"Visible_", "Columns_", "FieldName_", "TitelCaption_"})
            EXPECT_TRUE(ini.hasKey("DBGrid", QString::fromLatin1(base) + QString::number(i))) << base << i;
    EXPECT_EQ(ini.readInteger("sListView", "ColumnNum", 0), 16);
    // Column widths are numbered from 1 to 16, matching ColumnNum.
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(ini.hasKey("sListView", QStringLiteral("ColumnW%1").arg(i)));
    const char* connection[] = {"Mail_Tabindx", "MailerIndx", "SMTP_Host", "SMTP_Port", "SMTP_User", "Mail_Encode",
                                "ExchangerAccount", "MyMailAddress", "FromName", "MyMailSubject"};
    for (const char* k : connection)
        EXPECT_TRUE(ini.hasKey("Connection", k)) << k;
}

TEST_F(MainWindowTest, WindowLeftOfTheDesktopIsMovedToItsEdge)
{
    // Left=-3000 lies far outside any desktop; Top=20 is inside and must be kept as written.
    writeIni(QStringLiteral("[Window]\nLeft=-3000\nTop=20\nWidth=500\nHeight=490\n"));
    Run r = open();
    // A default QRect is null, and uniting a null rect with another gives the other, so the loop
    // yields the bounding box of every screen's available area.
    QRect desktop;
    for (QScreen* s : QGuiApplication::screens())
        desktop = desktop.united(s->availableGeometry());
    EXPECT_EQ(r.window->pos().x(), desktop.left());
    EXPECT_EQ(r.window->pos().y(), 20);
}

TEST_F(MainWindowTest, HidingTheHeaderTabThroughTheMenuSurvivesARestart)
{
    writeIni(QStringLiteral("[Condition]\nTAB1_Visible=1\nTAB3_Visible=1\n"));
    {
        Run r = open();
        ASSERT_TRUE(r.window->isTabVisible(r.window->TabSheet1));
        EXPECT_TRUE(r.ctx->actions().checked("DispTAB1"));
        // The menu entry points to the action.
        QAction* entry = nullptr;
        // Searches every top-level menu for the entry by its caption; if two matched, the last one
        // found would be used.
        for (QAction* m : r.window->ActionMainMenuBar1->actions())
            if (m->menu())
                for (QAction* a : m->menu()->actions())
                    if (a->text() == QStringLiteral("書誌情報TAB(&T)"))
                        entry = a;
        ASSERT_NE(entry, nullptr);
        // Triggers the menu entry itself rather than the named action, so the link between entry
        // and action is what gets tested.
        entry->trigger();
        EXPECT_FALSE(r.window->isTabVisible(r.window->TabSheet1));
        EXPECT_FALSE(r.ctx->actions().checked("DispTAB1"));
        r.window->close();
    }
    // The second Run reads the ini that close() wrote above; only TAB1 was turned off, so TAB3
    // stays visible.
    Run again = open();
    EXPECT_FALSE(again.window->isTabVisible(again.window->TabSheet1));
    EXPECT_TRUE(again.window->isTabVisible(again.window->TabSheet3));
}

TEST_F(MainWindowTest, LockFileBesideAnEmbeddedDatabaseIsHeldWhileRunning)
{
    const QString db = dir.filePath("db/LarkspurDB.fdb");
    // An empty Server names an embedded database; the file content does not matter, only that it
    // exists.
    test::writeAll(db, "x");
    writeIni(QStringLiteral("[MailDB]\nServer=\nDBPath=%1\n").arg(db));
    const QString lock = dir.filePath("db/Semafore");
    {
        Run r = open();
        EXPECT_TRUE(r.ctx->emb_Flg);
        EXPECT_TRUE(r.ctx->Semafore_Flg);
        EXPECT_TRUE(QFile::exists(lock));
        platform::LockFile other;
        // Even inside the same process a second acquire fails while the window holds the lock.
        EXPECT_FALSE(other.acquire(lock)); // a second program does not get it
        r.window->close();
        EXPECT_FALSE(QFile::exists(lock));
    }
    // The default host "localhost" (any case) is embedded as well: the lock is taken.
    for (const char* host : {"localhost", "LocalHost"}) {
        writeIni(QStringLiteral("[MailDB]\nServer=%1\nDBPath=%2\n").arg(QLatin1String(host), db));
        Run r = open();
        EXPECT_TRUE(r.ctx->emb_Flg) << host;
        EXPECT_TRUE(r.ctx->Semafore_Flg) << host;
        platform::LockFile other;
        EXPECT_FALSE(other.acquire(lock)) << host;
        r.window->close();
        EXPECT_FALSE(QFile::exists(lock)) << host;
    }
    // With a server host, no lock is taken.
    writeIni(QStringLiteral("[MailDB]\nServer=dbserver\nDBPath=%1\n").arg(db));
    // Closed only by Run's destruction at the end of the test; the lock must not exist even while
    // it runs.
    Run r = open();
    EXPECT_FALSE(r.ctx->emb_Flg);
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(MainWindowTest, StyleFromTheCommandLineIsNotSaved)
{
    writeIni(QStringLiteral("[Condition]\nTheme=1\n"));
    StartOptions o;
    o.styleNumber = 2;
    // The command-line style 2 wins over the saved 1 and is applied before the window exists.
    selectStartStyle(o, 1);
    EXPECT_EQ(currentStyleName(), QStringLiteral("Windows11 Modern Dark"));
    Run r = open(o);
    EXPECT_EQ(r.ctx->StyleNum, 2);
    EXPECT_TRUE(r.ctx->actions().checked("Theme2"));
    // isVisibleTo is used so the answer depends on the widget tree alone, not on whether the
    // window is mapped.
    EXPECT_FALSE(r.window->ColorBox1->isVisibleTo(r.window.get())); // only style 0 shows the colour box
    r.window->close();
    // The saved Theme is still 1: a style chosen on the command line is never written back.
    EXPECT_EQ(savedIni().readInteger("Condition", "Theme", -1), 1);
    // Resets the process-wide style so later tests start in style 0.
    selectStartStyle({}, 0);
    EXPECT_EQ(currentStyleName(), QStringLiteral("Windows"));
}

TEST_F(MainWindowTest, ActionsCarryTheirNamesCaptionsAndStates)
{
    Run r = open();
    struct Case {
        const char* name;
        const char* caption;
        bool enabled;
    };
    // Enabled states are those right after opening with fresh settings, before any database or
    // message is loaded.
    const Case cases[] = {
        {"MessageOpen", "メールを開く", true},       {"MessageSave", "メールを保存する", false},
        {"SavetoDisk", "名前をつけて保存", false},   {"OpenWith", "規定のプログラムで開く", false},
        {"DBUpdate", "DB更新", false},               {"DBConnect", "DB接続", true},
        {"DBFileSet", "DBファイル設定", true},       {"DispMsgDat", "メッセージの表示", false},
        {"ExprtMsgFile", "メッセージファイルのエクスポート", false},
        {"DelMsgDat", "メッセージの削除", false},    {"Zoom_IncMgn", "表示倍率＋", false},
        {"Zoom_DecMgn", "表示倍率－", false},         {"EditorPrint", "Doc印刷", true},
        {"DBSelect", "DB検索", true},                {"FontBarShow", "フォントメニューバー表示", false},
        {"ButtonBarShow", "ボタンメニューバー表示", false}, {"DBBackup", "DBFile Backup", true},
        {"SetListFontSize", "フォントサイズ", false}, {"MLSender", "Mail Sender", true},
        {"FileExit1", "終了(&X)", true},             {"About", "バージョン情報", true},
    };
    for (const Case& c : cases) {
        // Checked with has() first so that a missing name ends the test before get() is used.
        ASSERT_TRUE(r.ctx->actions().has(QString::fromLatin1(c.name))) << c.name;
        QAction* a = r.ctx->actions().get(QString::fromLatin1(c.name));
        EXPECT_EQ(a->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.name;
    }
    QStringList menus;
    for (QAction* m : r.window->ActionMainMenuBar1->actions())
        menus << m->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("ファイル (&F)"), QStringLiteral("操作 (&C)"),
                                  QStringLiteral("設定 (&S)"), QStringLiteral("ヘルプ (&H)")}));
    // Every named control is there.
    for (const char* name : {"ControlBar1", "ButtonBar", "FontBar", "JvComboFnt", "JvComboFntSize", "ColorBox1",
                             "Panel1", "Label9", "Editor", "Splitter1", "PageControl1", "ListView1", "ListView2",
                             "Edit1", "Edit8", "ValueListEditor1", "Memo1", "Memo2", "StatusBar1", "ToolButton3"})
        EXPECT_NE(r.window->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(MainWindowTest, FloatingBarComesBackThroughItsShowAction)
{
    Run r = open();
    TFrmLarksp& w = *r.window;
    // What dragging the bar out does: it becomes a window of its own.
    w.FontBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    w.FontBar->show();
    ASSERT_TRUE(w.FontBar->isFloating());
    // The signal is emitted by hand so the window reacts as it would to a real drag, enabling the
    // show action.
    emit w.FontBar->topLevelChanged(true);
    EXPECT_TRUE(r.ctx->actions().enabled("FontBarShow"));
    // The show action docks the bar at the top again and turns itself off until the bar floats
    // once more.
    r.ctx->actions().execute("FontBarShow");
    EXPECT_FALSE(w.FontBar->isFloating());
    EXPECT_TRUE(w.FontBar->isVisible());
    EXPECT_EQ(w.toolBarArea(w.FontBar), Qt::TopToolBarArea);
    EXPECT_FALSE(r.ctx->actions().enabled("FontBarShow"));
}

TEST_F(MainWindowTest, PrintsTheTextViewWithItsDocumentTitle)
{
    Run r = open();
    const QString pdf = dir.filePath("out.pdf");
    QString docName;
    // Replaces the print dialog: accepts at once, sends the output to a PDF file and records the
    // document title given to the printer.
    r.window->printDialog = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        docName = p.docName();
        return true;
    };
    r.window->Editor->setPlainText(QStringLiteral("本文の一行目\nsecond line"));
    r.ctx->actions().execute("EditorPrint");
    EXPECT_EQ(docName, QStringLiteral("印刷Title"));
    const QByteArray data = test::readAll(pdf);
    EXPECT_TRUE(data.startsWith("%PDF"));
    // More than 500 bytes shows pages were written, not just the PDF header.
    EXPECT_GT(data.size(), 500);
}

TEST_F(MainWindowTest, HelpOpensTheHelpFileOrSaysWhatIsMissing)
{
    // The opener records what it was given; "fail" makes it fail as a missing viewer does.
    const QString opener = dir.filePath("opener.sh");
    const QString opened = dir.filePath("opened.txt");
    // The script writes its first argument to opened.txt, then exits 1 if the fail file exists and
    // 0 otherwise.
    test::writeAll(opener, QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n[ -e '%2' ] && exit 1\nexit 0\n")
                               .arg(opened, dir.filePath("fail")).toUtf8());
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("LARKSPUR_OPENER", opener.toLocal8Bit());
    struct Case {
        const char* present; // files beside the program
        bool viewerFails;
        const char* openedFile; // nullptr: nothing opened
        const char* status;
    };
    // Case 2 traced: CompiledHelpFile names the .chm, but only the .html exists, so the .html is
    // opened and the status stays empty; case 3 is the same with the viewer failing, so the html's
    // name appears in status 2.
    const Case cases[] = {
        {nullptr, false, nullptr, "ヘルプファイルが見つかりません: Larkspurhlp.chm"},
        {"Larkspurhlp.html", false, "Larkspurhlp.html", ""},
        {"Larkspurhlp.html", true, "Larkspurhlp.html", "ヘルプを表示できるプログラムがありません: Larkspurhlp.html"},
        {"Larkspurhlp.chm", false, "Larkspurhlp.chm", ""},
    };
    for (const Case& c : cases) {
        // A fresh program folder per case, so files from an earlier case never count.
        QTemporaryDir program;
        if (c.present)
            test::writeAll(QDir(program.path()).filePath(QString::fromLatin1(c.present)), "<html></html>");
        QFile::remove(opened);
        QFile::remove(dir.filePath("fail"));
        if (c.viewerFails)
            test::writeAll(dir.filePath("fail"), "1");
        Run r = open();
        r.ctx->CompiledHelpFile = QDir(program.path()).filePath("Larkspurhlp.chm");
        // Hkeyword for the case where nothing is found, Hcontents otherwise.
        r.ctx->actions().execute(c.openedFile ? "Hcontents" : "Hkeyword");
        const QString expected = QString::fromUtf8(c.status);
        QElapsedTimer waited;
        waited.start();
        // The opener runs as a separate process, so the test waits for both its output file and
        // the status text.
        auto done = [&] {
            return (!c.openedFile || QFile::exists(opened)) && r.ctx->status(2) == expected;
        };
        while (!done() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A further 200 ms of events lets a late status change show before the check.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        EXPECT_EQ(r.ctx->status(2), expected) << c.status;
        if (c.openedFile)
            EXPECT_EQ(QString::fromUtf8(test::readAll(opened)).trimmed(),
                      QDir(program.path()).filePath(QString::fromLatin1(c.openedFile)));
        else
            EXPECT_FALSE(QFile::exists(opened));
        r.window->close();
    }
    qunsetenv("LARKSPUR_OPENER");
}

TEST_F(MainWindowTest, TheFocusRuleRunsEachTimeTheWindowIsShown)
{
    Run r = open();
    TFrmLarksp& w = *r.window;
    EXPECT_EQ(w.focusWidget(), w.Editor);
    w.JvComboFnt->setFocus();
    ASSERT_NE(w.focusWidget(), w.Editor);
    // Hiding and showing again must hand focus back to the editor, not keep the combo box.
    w.hide();
    w.show();
    EXPECT_EQ(w.focusWidget(), w.Editor);
}

TEST_F(MainWindowTest, TheTopPanelKeepsItsHeightBesideTheTabsOfEveryMode)
{
    // The tabs of the sender and the backup tool hold large pages; the page control must not
    // squeeze the top panel (drop area, recipient lists) away on the designed 640 x 480 window.
    writeIni(QStringLiteral("[Window]\nWidth=640\nHeight=480\nPanel1Height=200\n"));
    Run r = open();
    TFrmLarksp& w = *r.window;
    QApplication::processEvents();
    // With Panel1Height=200 the top panel must keep at least 150 pixels on the designed window.
    const int top = w.Splitter1->sizes().first();
    EXPECT_GE(top, 150) << "top panel " << top;
    // Switches to sender mode, whose large tab pages must not take the top panel's height.
    r.ctx->actions().execute(QStringLiteral("MLSender"));
    QApplication::processEvents();
    EXPECT_GE(w.Splitter1->sizes().first(), 150);
    EXPECT_GE(w.findChild<QWidget*>(QStringLiteral("Panel17"))->height(), 150);
    // Running the action a second time leaves sender mode before closing.
    r.ctx->actions().execute(QStringLiteral("MLSender"));
    w.close();
    // The height written on close also stays at 150 or above.
    EXPECT_GE(savedIni().readInteger("Window", "Panel1Height", 0), 150);
}
