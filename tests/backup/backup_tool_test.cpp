// The tab's handlers on the main window's context with a real archive: opening the tab while
// connected, "接続check", the naming controls' rules and the run's refusal of the open archive.
#include "backup/BackupCopy.h"
#include "backup/BackupTool.h"
#include "shell/Caption.h"
#include "shell/ModeWord.h"
#include "store/ArchiveFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lark;
using namespace lark::backup;

namespace {

// Drives BackupTool directly on the archive fixture's context and data module, with no window.
// Each test calls the tool's handlers or fires context actions, then checks the shared
// BackupState, the action states, the mode word, the caption and the scripted dialog texts. SetUp
// builds the tool over the context and the message dataset after the base fixture has made them,
// then installs it. TearDown destroys the tool before the base fixture's own teardown. The tests
// rely on ArchiveTest for ctx, dm, dialogs, tmp and dbPath.
class BackupToolTest : public test::ArchiveTest {
protected:
    void SetUp() override
    {
        test::ArchiveTest::SetUp();
        // The tool is handed ctx and the message dataset, so it can only be made after the base
        // SetUp has created them.
        tool = std::make_unique<BackupTool>(*ctx, &dm->FD_Message());
        tool->install();
    }
    void TearDown() override
    {
        // The tool was given ctx and the dataset, so it is destroyed before the base TearDown can
        // release them.
        tool.reset();
        test::ArchiveTest::TearDown();
    }
    std::unique_ptr<BackupTool> tool;
};

TEST_F(BackupToolTest, OpeningTheTabLeavesTheListAndRestsTheArchive)
{
    store({});
    // Connecting first sets up the state the tab must undo: the table open, list mode set and
    // DispMsgDat enabled.
    ctx->actions().execute(QStringLiteral("DBConnect"));
    ASSERT_TRUE(dm->FDTbl1().isOpen());
    ASSERT_TRUE(shell::hasMode(ctx->pmode, shell::kModeListOpen));
    bool shown = false;
    QObject::connect(tool.get(), &BackupTool::tabShown, [&](bool on) { shown = on; });

    // The first DBBackup turns the tab on. The expectations show that it closes the table and the
    // message dataset, unchecks DBConnect, clears kModeListOpen and disables DispMsgDat, yet
    // leaves DBConnect enabled for reconnecting.
    ctx->actions().execute(QStringLiteral("DBBackup"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ctx->actions().checked(QStringLiteral("DBBackup")));
    EXPECT_FALSE(dm->FDTbl1().isOpen());
    EXPECT_FALSE(ctx->actions().checked(QStringLiteral("DBConnect")));
    EXPECT_FALSE(ctx->actions().enabled(QStringLiteral("DispMsgDat")));
    EXPECT_FALSE(shell::hasMode(ctx->pmode, shell::kModeListOpen));
    EXPECT_FALSE(dm->FD_Message().isOpen()) << "the archive file rests while the tool is open";
    EXPECT_TRUE(ctx->actions().enabled(QStringLiteral("DBConnect")));

    // A second trigger turns the tab off, which is reported through tabShown(false).
    ctx->actions().execute(QStringLiteral("DBBackup"));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(ctx->actions().checked(QStringLiteral("DBBackup")));

    // Connecting again opens the connection and leaves the tab.
    ctx->actions().execute(QStringLiteral("DBBackup"));
    // With the tab reopened, DBConnect wins: it reopens the table and unchecks DBBackup, so the
    // two checked states exclude each other.
    ctx->actions().execute(QStringLiteral("DBConnect"));
    EXPECT_TRUE(dm->FDTbl1().isOpen());
    EXPECT_FALSE(ctx->actions().checked(QStringLiteral("DBBackup")));
}

TEST_F(BackupToolTest, ConnectionCheck)
{
    // The title file goes under MyAppDataPath, so pointing that at the temporary folder lets the
    // read below find it there.
    ctx->MyAppDataPath = tmp.path();
    // A successful check stores the host, sets the caption to the title plus the archive's file
    // name, and leaves the connection closed.
    tool->Button19Click(QStringLiteral("LOCALHOST"), dbPath);
    EXPECT_EQ(dialogs.texts().last(), kConnectOk);
    EXPECT_EQ(ctx->caption(), shell::kAppTitle + QStringLiteral(" -- archive.fdb"));
    EXPECT_TRUE(test::readAll(QDir(tmp.path()).filePath(shell::kTitleFileName)).contains("Larkspur 管理 -- archive.fdb"));
    EXPECT_EQ(ctx->Ldb_Host1, "LOCALHOST");
    EXPECT_FALSE(dm->FD_Message().isOpen()) << "the check leaves the connection closed";

    const QString missing = tmp.filePath(QStringLiteral("none.fdb"));
    // An empty host with a path that does not exist fails. The path is still taken as the target
    // and the caption follows it, ending in " -- none.fdb".
    tool->Button19Click(QString(), missing);
    EXPECT_EQ(dialogs.texts().last(), kConnectNg);
    EXPECT_EQ(ctx->Ldb_Path1, missing) << "the new target stays set";
    EXPECT_EQ(ctx->caption(), shell::kAppTitle + QStringLiteral(" -- none.fdb"));

    // Opening the list opens the connection on the target again.
    tool->Button19Click(QString(), dbPath);
    ctx->actions().execute(QStringLiteral("DBConnect"));
    EXPECT_TRUE(dm->FDTbl1().isOpen());
}

TEST_F(BackupToolTest, NamingControlsAndSeparatorLock)
{
    BackupState& s = ctx->backup;
    // Turning the header on enables the id box and the separator. Turning it off disables the
    // separator again while the footer is still off.
    tool->setHeader(true);
    EXPECT_TRUE(s.idBoxEnabled() && s.separatorEnabled());
    tool->setHeader(false);
    EXPECT_FALSE(s.separatorEnabled());
    // The footer alone enables the separator and the date picker, and sets the footer date to
    // today.
    tool->setFooter(true);
    EXPECT_TRUE(s.separatorEnabled() && s.datePickerEnabled());
    EXPECT_EQ(s.footerDate, QDate::currentDate());

    // Item 1 selects "-", and the call returns the item now in effect.
    EXPECT_EQ(tool->separatorClicked(1), 1);
    EXPECT_EQ(s.Dlmt_Str, "-");
    s.results << QStringLiteral("done.fdb");
    // Any entry in results locks the separator: the request for item 3 is refused, and the call
    // returns and keeps item 1 and "-".
    EXPECT_EQ(tool->separatorClicked(3), 1) << "locked while results exist";
    EXPECT_EQ(s.Dlmt_Str, "-");
    EXPECT_EQ(s.separatorItem, 1);

    // Editing the id text warns with kSafetyWarning but still keeps the text in the history.
    tool->idTextEdited(QStringLiteral("安全"));
    EXPECT_EQ(dialogs.texts().last(), kSafetyWarning);
    EXPECT_EQ(s.history.text, "安全");

    bool emptied = false;
    // A mask made only of separators counts as empty: the flag is set and the user is asked to
    // enter a mask.
    tool->maskTextEdited(QStringLiteral(";;"), &emptied);
    EXPECT_TRUE(emptied);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("マスク設定を入力してください"));
}

TEST_F(BackupToolTest, RunRefusesTheOpenArchiveAndStopsWithoutFolder)
{
    BackupState& s = ctx->backup;
    // The selection names the fixture's own archive in its own folder, so the source is the file
    // the data module has open.
    s.currentFolder = QFileInfo(dbPath).absolutePath();
    s.selection.names = {QStringLiteral("archive.fdb")};
    // With no backup folder, the run stops at once with kNoBackupFolder and leaves Done disabled.
    s.Backup_HolderPath.clear();
    tool->Button16Click();
    EXPECT_EQ(dialogs.texts().last(), kNoBackupFolder);
    EXPECT_FALSE(s.doneEnabled);

    QTemporaryDir out;
    s.Backup_HolderPath = out.path();
    // The message dataset is open here, so the run must refuse: it reports kArchiveInUse, keeps
    // the name selected and writes no copy.
    ASSERT_TRUE(dm->FD_Message().isOpen());
    tool->Button16Click();
    EXPECT_TRUE(dialogs.texts().last().startsWith(kArchiveInUse));
    EXPECT_EQ(s.selection.names, QStringList{"archive.fdb"});
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath("archive.fdb")));

    // With the tab open the connection is closed: the copy is made.
    ctx->actions().execute(QStringLiteral("DBBackup"));
    // The copied name moves from the selection to results, the copy matches the source byte for
    // byte, and status field 2 shows progressText(1, 1).
    tool->Button16Click();
    EXPECT_TRUE(s.selection.names.isEmpty());
    EXPECT_EQ(s.results, QStringList{"archive.fdb"});
    EXPECT_EQ(test::readAll(QDir(out.path()).filePath("archive.fdb")), test::readAll(dbPath));
    EXPECT_EQ(ctx->status(2), progressText(1, 1));
    EXPECT_TRUE(s.doneEnabled);

    // Done clears results and selection, disables Done and Run, and disables FileSetA.
    tool->Button7Click();
    EXPECT_TRUE(s.results.isEmpty() && s.selection.names.isEmpty());
    EXPECT_FALSE(s.doneEnabled || s.runEnabled);
    EXPECT_FALSE(ctx->actions().enabled(QStringLiteral("FileSetA")));
}

TEST_F(BackupToolTest, FailedCopyIsReportedAndTheNameStays)
{
    // /proc/self/mem is a regular file whose reading fails at once.
    BackupState& s = ctx->backup;
    QTemporaryDir outDir;
    s.currentFolder = QStringLiteral("/proc/self");
    s.selection.names = {QStringLiteral("mem")};
    s.Backup_HolderPath = outDir.path();
    s.runEnabled = true;
    // Reading fails, so the name stays selected, no result is added, Run and Done stay enabled,
    // and no file, hidden ones included, is left in the output folder.
    tool->Button16Click();
    // The status gives the failed count and the name before " － "; only that prefix is compared,
    // not the text after it.
    EXPECT_TRUE(ctx->status(2).startsWith(QStringLiteral("コピーできませんでした（1件）：mem － "))) << ctx->status(2).toStdString();
    EXPECT_EQ(s.selection.names, QStringList{"mem"});
    EXPECT_TRUE(s.results.isEmpty());
    EXPECT_TRUE(s.runEnabled && s.doneEnabled);
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
