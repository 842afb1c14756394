/*
 * Ties the archive connection and its message list to the application's actions and context.
 * installActions connects the menu actions to handlers and puts callbacks into the context, which
 * the destructor clears again. DataModuleCreate prepares the default archive, opens the connection
 * and runs the on-disk structure upgrade when needed. DBConnectExecute opens or closes the list in
 * turn, and the row actions get the module passed in to reach the same connection and list.
 */
#include "DmLdb.h"

#include "ArchiveSchema.h"
#include "OdsUpgrade.h"
#include "RowActions.h"
#include "StoreOperation.h"

#include "shell/AppContext.h"
#include "shell/Caption.h"
#include "shell/ModeWord.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace lark::store {

namespace {
// This action toggles the list: it is enabled once the connection opens and is checked while the
// list is open.
const QString kConnect = QStringLiteral("DBConnect");
// These actions need list rows. DBSelect comes first so that closing the list can leave it out
// with mid(1).
const QStringList kRowActions = {QStringLiteral("DBSelect"), QStringLiteral("DispMsgDat"), QStringLiteral("DelMsgDat"),
                                 QStringLiteral("ExprtMsgFile"), QStringLiteral("SetListFontSize")};
} // namespace

TDm_Ldb::TDm_Ldb(shell::AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx)
{
    // The list reads through this module's connection, which is why every closing path closes the
    // list first.
    m_list.setConnection(&m_connection);
    m_list.setColumns(m_ctx.settings.columns);
}

TDm_Ldb::~TDm_Ldb()
{
    // The context outlives the module: its routines must not reach a module that is gone.
    if (m_actionsInstalled) {
        m_ctx.listIsOpen = nullptr;
        m_ctx.leaveListMode = nullptr;
        m_ctx.applyShortcutRule = nullptr;
    }
    // The list is closed before the connection it reads through.
    m_list.close();
    m_connection.close();
}

void TDm_Ldb::installActions()
{
    shell::ActionList& a = m_ctx.actions();
    // Each handler has this object as its context, so Qt drops the connection when the module is
    // destroyed.
    auto on = [this, &a](const char* name, auto handler) {
        connect(a.get(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("DBConnect", [this] { DBConnectExecute(); });
    on("DBUpdate", [this] { DBUpdateExecute(); });
    on("DispMsgDat", [this] { DispMsgDatExecute(*this); });
    on("DelMsgDat", [this] { DelMsgDatExecute(*this); });
    on("ExprtMsgFile", [this] { ExprtMsgFileExecute(*this); });
    on("MessageSave", [this] { MessageSaveExecute(*this); });
    m_actionsInstalled = true;
    // These callbacks capture this. m_actionsInstalled tells the destructor to set them back to
    // null.
    m_ctx.listIsOpen = [this] { return m_list.isOpen(); };
    m_ctx.applyShortcutRule = [this] { applyShortcutRule(); };
    // Leaving list mode goes through DBConnectExecute, which closes an open list.
    m_ctx.leaveListMode = [this] {
        if (m_list.isOpen())
            DBConnectExecute();
    };
}

Status TDm_Ldb::prepareDefaultArchive()
{
    // Only an embedded host with no path set gets the default archive. A path that is already set,
    // or a server host, is left alone and counts as success.
    if (!m_ctx.Ldb_Path1.isEmpty() || !shell::isEmbeddedHost(m_ctx.Ldb_Host1))
        return {};
    if (m_ctx.MyAppDataPath.isEmpty())
        return makeError(QStringLiteral("no settings folder"));
    const QString path = defaultArchivePath(m_ctx.MyAppDataPath);
    // A file already at the default path is used as it stands. Otherwise the settings folder is
    // made and a fresh archive is created there. The path is stored only when it existed or was
    // created.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(m_ctx.MyAppDataPath);
        if (Status s = createArchive(m_ctx.Ldb_Host1, path); !s)
            return s;
    }
    m_ctx.Ldb_Path1 = path;
    return {};
}

Status TDm_Ldb::openForCommandLine()
{
    if (Status s = prepareDefaultArchive(); !s)
        return s;
    m_connection.setParameters(m_ctx.Ldb_Host1, m_ctx.Ldb_Path1);
    return m_connection.open();
}

void TDm_Ldb::connectionSetup()
{
    m_connection.setParameters(m_ctx.Ldb_Host1, m_ctx.Ldb_Path1);
    m_ctx.setCaptionAndTitleFile(shell::workingCaption(m_ctx.Ldb_Host1, m_ctx.Ldb_Path1));
}

Status TDm_Ldb::openConnection()
{
    if (Status s = m_connection.open(); !s)
        return s;
    m_ctx.actions().enable(kConnect);
    return {};
}

void TDm_Ldb::closeConnection()
{
    m_list.close();
    m_connection.close();
    m_ctx.actions().disable(kConnect);
}

Result<OdsInfo> TDm_Ldb::readOds()
{
    return odsReader ? odsReader() : m_connection.readOds();
}

// The connection is closed so the upgrade tool can have the file. Neither result is checked here;
// DataModuleCreate looks at m_connection.isOpen() afterwards.
void TDm_Ldb::odsUpgrade()
{
    closeConnection();
    (void)runGfixUpgrade(m_ctx);
    (void)openConnection();
}

void TDm_Ldb::DataModuleCreate()
{
    closeConnection();
    // A failure here shows as a failed connection below.
    (void)prepareDefaultArchive();
    connectionSetup();
    // On any failure the caption falls back to the bare application title instead of naming an
    // archive that is not open.
    if (Status s = openConnection(); !s) {
        m_ctx.setCaptionAndTitleFile(shell::kAppTitle);
        return;
    }
    Result<OdsInfo> ods = readOds();
    if (!ods) {
        m_ctx.setCaptionAndTitleFile(shell::kAppTitle);
        return;
    }
    if (needsOdsUpgrade(*ods)) {
        odsUpgrade();
        if (!m_connection.isOpen())
            m_ctx.setCaptionAndTitleFile(shell::kAppTitle);
    }
    m_ctx.setCaptionAndTitleFile(m_ctx.caption());
}

void TDm_Ldb::applyShortcutRule()
{
    // With AutoView set to 1, the three row shortcuts are removed. Any other value, or none,
    // restores Ctrl+R, Ctrl+T and Ctrl+Del.
    const bool autoView = m_ctx.params().value(QStringLiteral("AutoView")) == QLatin1String("1");
    shell::ActionList& a = m_ctx.actions();
    a.get(QStringLiteral("DispMsgDat"))->setShortcut(autoView ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+R")));
    a.get(QStringLiteral("ExprtMsgFile"))->setShortcut(autoView ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+T")));
    a.get(QStringLiteral("DelMsgDat"))->setShortcut(autoView ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+Del")));
}

void TDm_Ldb::updateRowActions()
{
    // Row actions are enabled only while the list is open and holds at least one row.
    const bool rows = m_list.isOpen() && m_list.hasRows();
    for (const QString& name : kRowActions)
        m_ctx.actions().enable(name, rows);
}

void TDm_Ldb::DBConnectExecute()
{
    shell::ActionList& a = m_ctx.actions();
    // Backup and sender modes are unchecked and left before the list is toggled.
    if (a.checked(QStringLiteral("DBBackup"))) {
        a.check(QStringLiteral("DBBackup"), false);
        if (m_ctx.leaveBackupMode)
            m_ctx.leaveBackupMode();
    }
    if (a.checked(QStringLiteral("MLSender"))) {
        a.check(QStringLiteral("MLSender"), false);
        if (m_ctx.leaveSenderMode)
            m_ctx.leaveSenderMode();
    }
    m_ctx.setStatus(0, QString());
    m_ctx.setStatus(2, QString());
    // The same action both opens and closes: an open list is closed and the method returns, while
    // a closed one is opened.
    const bool wasOpen = m_list.isOpen();
    if (wasOpen)
        m_ctx.callClearMsgDisp();
    m_list.setColumns(m_ctx.settings.columns);
    if (m_list.isFiltered())
        (void)m_list.clearFilter();

    if (wasOpen) {
        m_list.close();
        a.check(kConnect, false);
        // All row actions except DBSelect are disabled.
        for (const QString& name : kRowActions.mid(1))
            a.disable(name);
        shell::clearMode(m_ctx.pmode, shell::kModeListOpen);
        if (m_ctx.closeListWindow)
            m_ctx.closeListWindow();
        if (a.enabled(QStringLiteral("DBUpdate")))
            a.disable(QStringLiteral("DBUpdate"));
        return;
    }

    // When opening fails, the action is unchecked and the error shown; the mode and the other
    // actions stay as they were.
    if (Status s = m_list.open(); !s) {
        a.check(kConnect, false);
        m_ctx.dialogs().error(s.errorText());
        return;
    }
    shell::setMode(m_ctx.pmode, shell::kModeListOpen);
    a.check(kConnect, true);
    updateRowActions();
    if (m_ctx.showListWindow)
        m_ctx.showListWindow();
    m_ctx.setStatus(2, QStringLiteral("DBと接続しました"));
    applyShortcutRule();
}

void TDm_Ldb::DBUpdateExecute()
{
    // Hands the module's connection and storeFaultPoint to the store routine of the same name.
    store::DBUpdateExecute(m_ctx, m_connection, storeFaultPoint);
}

} // namespace lark::store
