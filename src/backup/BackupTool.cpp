/*
 * Drives the backup tab: it binds the DBBackup, FileSetA and FileSetS actions, turns the window's
 * clicks and edits into changes of the BackupState held in the context, and reports each change
 * through stateChanged and the other signals. Opening the tab closes the archive connection so its
 * file can be copied, and a run hands the state's folders, naming and dialog callbacks to
 * runBackup, then sums up in-use and failed names. The selection actions stay off while a run's
 * results are shown, until the done button clears them.
 */
#include "BackupTool.h"

#include "BackupCopy.h"
#include "FileMask.h"

#include "shell/AppContext.h"
#include "shell/Caption.h"
#include "store/ArchiveConnection.h"

#include <QAction>
#include <QFileInfo>

namespace lark::backup {

namespace {
const QString kDBBackup = QStringLiteral("DBBackup");
const QString kFileSetA = QStringLiteral("FileSetA");
const QString kFileSetS = QStringLiteral("FileSetS");

// Falls back to the absolute path when the file does not exist, since canonicalFilePath is then
// empty.
QString canonical(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}
} // namespace

BackupTool::BackupTool(shell::AppContext& ctx, store::ArchiveConnection* connection, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_connection(connection)
{
    setObjectName(QStringLiteral("BackupTool"));
}

BackupTool::~BackupTool() = default;

BackupState& BackupTool::state()
{
    return m_ctx.backup;
}

void BackupTool::install()
{
    shell::ActionList& a = m_ctx.actions();
    connect(a.get(kDBBackup), &QAction::triggered, this, [this] {
        // The action checks itself on a click; the handler decides from the state before it.
        m_ctx.actions().check(kDBBackup, !m_ctx.actions().checked(kDBBackup));
        DBBackupExecute();
    });
    connect(a.get(kFileSetA), &QAction::triggered, this, &BackupTool::FileSetAExecute);
    connect(a.get(kFileSetS), &QAction::triggered, this, &BackupTool::FileSetSExecute);
    state().readSettings(m_ctx.settings, m_ctx.MyAppDataPath);
}

void BackupTool::saveAtClose()
{
    if (!m_ctx.common_ConfigFlg)
        return;
    state().writeSettings(m_ctx.settings);
    state().saveSideFiles(m_ctx.MyAppDataPath);
}

// --- opening and closing the tab ---

void BackupTool::DBBackupExecute()
{
    shell::ActionList& a = m_ctx.actions();
    m_ctx.setStatus(0, QString());
    m_ctx.setStatus(2, QString());
    // A second click closes the tab: the action is unchecked and nothing else changes.
    if (a.checked(kDBBackup)) {
        a.check(kDBBackup, false);
        emit tabShown(false);
        return;
    }
    // Leaving the sender mode and the list mode first: closing the list runs the connect
    // handler, which would otherwise take the freshly opened tab down again.
    if (a.checked(QStringLiteral("MLSender"))) {
        a.check(QStringLiteral("MLSender"), false);
        if (m_ctx.leaveSenderMode)
            m_ctx.leaveSenderMode();
    }
    if (m_ctx.listIsOpen && m_ctx.listIsOpen() && m_ctx.leaveListMode)
        m_ctx.leaveListMode();
    // The archive rests while the tool is open, so that its file can be copied whole; opening
    // the list opens the connection again.
    if (m_connection)
        m_connection->close();
    a.check(kDBBackup, true);
    emit tabShown(true);
}

// --- the selection list ---

void BackupTool::updateSelectionActions(bool fileListHasEntries)
{
    // Picking is allowed only while the file list has entries and no results of a run are waiting.
    const bool on = fileListHasEntries && state().results.isEmpty();
    m_ctx.actions().enable(kFileSetA, on);
    m_ctx.actions().enable(kFileSetS, on);
}

void BackupTool::fileListChanged(bool hasEntries)
{
    m_fileListHasEntries = hasEntries;
    updateSelectionActions(hasEntries);
}

void BackupTool::FileSetAExecute()
{
    BackupState& s = state();
    s.results.clear();
    // runEnabled is only switched on here; a count of zero leaves it as it was and shows a
    // message.
    const int n = s.selection.selectAll(fileListEntries ? fileListEntries() : QList<ListEntry>());
    if (n > 0)
        s.runEnabled = true;
    else
        m_ctx.dialogs().message(kNothingToSelect);
    emit stateChanged();
}

void BackupTool::FileSetSExecute()
{
    if (!m_fileListHasEntries || !selectedEntry)
        return;
    const std::optional<ListEntry> e = selectedEntry();
    if (!e || e->isFolder)
        return;
    m_ctx.setStatus(0, QString());
    m_ctx.setStatus(2, QString());
    BackupState& s = state();
    const PickResult r = s.selection.selectOne(e->path);
    // A full list is reported in a dialog, every other pick except a missing file in the status
    // line; only a new entry enables the run button.
    if (r == PickResult::LimitReached)
        m_ctx.dialogs().message(kLimitText);
    else if (r != PickResult::Missing)
        m_ctx.setStatus(2, pickText(r));
    if (r == PickResult::Added)
        s.runEnabled = true;
    emit stateChanged();
}

void BackupTool::fileDoubleClicked(const QString& path)
{
    if (!m_ctx.actions().enabled(kFileSetS))
        return;
    FileSetSExecute();
    // Appends the double-clicked path to the status text FileSetSExecute has just set.
    m_ctx.setStatus(2, m_ctx.status(2) + QStringLiteral(" ( ") + path.trimmed() + QStringLiteral(" )"));
}

void BackupTool::Button12Click()
{
    state().runEnabled = false;
    state().selection.clear();
    emit stateChanged();
}

void BackupTool::Button13Click(const QList<int>& rows)
{
    state().selection.removeRows(rows);
    if (state().selection.isEmpty())
        state().runEnabled = false;
    emit stateChanged();
}

// Unlike Button13Click this leaves runEnabled on even when the list becomes empty.
void BackupTool::cutSelected(const QList<int>& rows)
{
    state().selection.removeRows(rows);
    emit stateChanged();
}

void BackupTool::deleteAll()
{
    state().runEnabled = false;
    state().selection.clear();
    emit stateChanged();
}

// --- naming controls ---

void BackupTool::setHeader(bool on)
{
    state().header = on;
    emit stateChanged();
}

void BackupTool::setFooter(bool on)
{
    state().footer = on;
    // Checking the footer resets the date to today, replacing any earlier pick.
    if (on)
        state().footerDate = QDate::currentDate();
    emit stateChanged();
}

int BackupTool::separatorClicked(int item)
{
    BackupState& s = state();
    // Once a run has produced results the separator is locked; the returned item tells the caller
    // which radio button is in force, e.g. clicking item 2 after a run returns the earlier item.
    if (s.results.isEmpty() && item >= 0 && item < kSeparatorItems) {
        s.separatorItem = item;
        s.Dlmt_Str = separatorOf(item);
    }
    const int inForce = itemOfSeparator(s.Dlmt_Str);
    emit stateChanged();
    return inForce;
}

void BackupTool::idTextEdited(const QString& text)
{
    state().history.text = text;
    // The text is stored as typed and only warned about, not rejected.
    if (IdHistory::mentionsSafety(text))
        m_ctx.dialogs().message(kSafetyWarning);
}

void BackupTool::idPicked(int index)
{
    state().history.pick(index);
    emit stateChanged();
}

void BackupTool::idEnter()
{
    state().history.enterOrDoubleClick();
    emit stateChanged();
}

void BackupTool::idLeave()
{
    state().history.leave();
    emit stateChanged();
}

void BackupTool::maskTextEdited(const QString& text, bool* emptied)
{
    if (emptied)
        *emptied = false;
    // A mask made only of separators is refused: the lines are cleared and emptied reports this to
    // the caller.
    if (isSeparatorOnlyMask(text)) {
        m_ctx.dialogs().message(kMaskInputMessage);
        state().maskLines.clear();
        if (emptied)
            *emptied = true;
        return;
    }
    QString t = text;
    // Line ends are normalised to "\n" before splitting; an empty text gives no lines rather than
    // one empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    state().maskLines = t.isEmpty() ? QStringList() : t.split(u'\n');
}

void BackupTool::setMaskEnabled(bool on)
{
    state().maskEnabled = on;
}

// --- database target ---

void BackupTool::Button19Click(const QString& host, const QString& file)
{
    emit checkButtonEnabled(false);
    m_ctx.Ldb_Host1 = host;
    m_ctx.Ldb_Path1 = file;
    store::ArchiveConnection own;
    // Without a held connection a local one is used; either way the connection is opened only as a
    // test and closed again, so the archive stays closed while the tab is open.
    store::ArchiveConnection& c = m_connection ? *m_connection : own;
    if (c.isOpen())
        c.close();
    c.setParameters(host, file);
    m_ctx.setCaptionAndTitleFile(shell::workingCaption(host, file));
    const Status opened = c.open();
    c.close();
    m_ctx.dialogs().message(opened ? kConnectOk : kConnectNg);
    emit checkButtonEnabled(true);
}

std::optional<QString> BackupTool::chooseDatabaseFile(const QString& current)
{
    platform::FileDialogOptions o;
    // The dialog starts in the folder of the current file, if any, and only the first chosen file
    // is returned.
    o.initialFolder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    o.filters = {{QStringLiteral("Firebird DBファイル (*.fdb)"), QStringLiteral("*.fdb")},
                 {QStringLiteral("Interbase DBファイル (*.gdb)"), QStringLiteral("*.gdb")}};
    o.defaultSuffix = QStringLiteral("fdb");
    const std::optional<platform::FileDialogResult> r = m_ctx.dialogs().openFiles(o);
    if (!r || r->files.isEmpty())
        return std::nullopt;
    return r->files.first();
}

std::optional<QString> BackupTool::chooseBackupFolder()
{
    const std::optional<QString> f = m_ctx.dialogs().chooseFolder(
        QStringLiteral("【バックアップＤＢファイルを保存するフォルダーを選択します】"), state().Backup_HolderPath);
    // A cancelled or empty choice keeps the old folder, but the result is still returned to the
    // caller.
    if (f && !f->isEmpty())
        state().Backup_HolderPath = *f;
    return f;
}

void BackupTool::backupFolderEdited(const QString& text)
{
    if (!text.isEmpty() && text != state().Backup_HolderPath)
        state().Backup_HolderPath = text;
}

// --- the run ---

bool BackupTool::isOpenArchive(const QString& path) const
{
    // Only an open local connection (no server name) can hold a source file; paths are compared
    // canonically so links and relative forms match.
    if (!m_connection || !m_connection->isOpen() || !m_connection->server().isEmpty())
        return false;
    return canonical(path) == canonical(m_connection->databasePath());
}

void BackupTool::Button16Click()
{
    BackupState& s = state();
    RunOptions o;
    o.sourceFolder = s.currentFolder;
    o.backupFolder = s.Backup_HolderPath;
    o.naming = s.naming();
    // The overwrite question defaults to No, so only an explicit Yes replaces a file.
    o.askOverwrite = [this](const QString&) {
        return m_ctx.dialogs().confirm(kOverwriteQuestion, platform::Answer::No) == platform::Answer::Yes;
    };
    // An archiveInUse hook, when set, replaces the built-in connection check.
    o.inUse = [this](const QString& p) { return archiveInUse ? archiveInUse(p) : isOpenArchive(p); };
    o.progress = [this](int k, int m, const RunOutcome&) {
        m_ctx.setStatus(2, progressText(k, m));
        emit stateChanged();
    };
    Result<QList<RunOutcome>> r = runBackup(s.selection, s.results, o);
    // A folder error ends the run before anything is copied and is shown as a message.
    if (!r) {
        m_ctx.dialogs().message(r.errorText());
        return;
    }
    QStringList failed;
    QStringList inUse;
    QString firstReason;
    for (const RunOutcome& out : *r) {
        if (out.kind == RunOutcome::Failed) {
            failed << out.name;
            // The status line names all failed files but only the first reason.
            if (firstReason.isEmpty())
                firstReason = out.reason;
        } else if (out.kind == RunOutcome::InUse) {
            inUse << out.name;
        }
    }
    if (!inUse.isEmpty())
        m_ctx.dialogs().message(kArchiveInUse + QStringLiteral("\r\n") + inUse.join(QStringLiteral("\r\n")));
    if (!failed.isEmpty())
        m_ctx.setStatus(2, QStringLiteral("コピーできませんでした（%1件）：%2 － %3")
                               .arg(failed.size())
                               .arg(failed.join(QStringLiteral(", ")), firstReason));
    // The run button stays on while names remain, so the names not copied can be run again.
    s.runEnabled = !s.selection.isEmpty();
    s.doneEnabled = true;
    updateSelectionActions(m_fileListHasEntries);
    emit fileListRefreshNeeded();
    emit stateChanged();
}

void BackupTool::Button7Click()
{
    BackupState& s = state();
    // Done clears selection and results and keeps picking off until the file list reports entries
    // again.
    m_ctx.actions().disable(kFileSetA);
    m_ctx.actions().disable(kFileSetS);
    s.doneEnabled = false;
    s.runEnabled = false;
    s.selection.clear();
    s.results.clear();
    m_fileListHasEntries = false;
    emit fileListEmptied();
    m_ctx.setStatus(0, QString());
    m_ctx.setStatus(2, QString());
    emit stateChanged();
}

} // namespace lark::backup
