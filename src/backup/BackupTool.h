#pragma once
// The handlers of the tab "DB File処理": opening and closing the tab (DBBackup), filling and
// editing the selection list (FileSetA, FileSetS, "Del", "Clear"), the naming controls, the
// database target with "接続check", the backup run and "完了". They work on the context's
// BackupState; the tab's widgets render that state and forward the user's events here.
#include "BackupState.h"
#include "FileSelection.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace lark::shell {
class AppContext;
}
namespace lark::store {
class ArchiveConnection;
}

namespace lark::backup {

inline const QString kConnectOk = QStringLiteral("Data Base 接続OK!!");
inline const QString kConnectNg = QStringLiteral("Data Base 接続NG!!");

class BackupTool : public QObject {
    Q_OBJECT
public:
    // connection: the program's archive connection (FD_Message); may be null (a connection of
    // the tool's own is used for the check then).
    BackupTool(shell::AppContext& ctx, store::ArchiveConnection* connection, QObject* parent = nullptr);
    ~BackupTool() override;

    BackupState& state();
    shell::AppContext& ctx() { return m_ctx; }

    // Connects DBBackup, FileSetA and FileSetS and reads the settings into the state.
    void install();
    // At close: the state goes back into the settings and the side files are written (only
    // while the settings are written at all).
    void saveAtClose();

    // What the browser shows (installed by the tab): the entries of the file list, the entry
    // selected in it.
    std::function<QList<ListEntry>()> fileListEntries;
    std::function<std::optional<ListEntry>()> selectedEntry;

    // --- handlers ---
    void DBBackupExecute();
    void FileSetAExecute();
    void FileSetSExecute();
    // A double-click on a file of the file list: "個別選択" when it is enabled, and the path after
    // the status text.
    void fileDoubleClicked(const QString& path);
    // The file list was filled or emptied.
    void fileListChanged(bool hasEntries);

    void Button12Click();                 // "Clear"
    void Button13Click(const QList<int>& rows); // "Del"
    void cutSelected(const QList<int>& rows);   // "切り取り(&T)"
    void deleteAll();                     // "すべてを削除(&A)"

    void setHeader(bool on);              // CheckBox8
    void setFooter(bool on);              // CheckBox9
    // RadioGroup4 clicked: returns the item in force afterwards (the click is refused while the
    // result list holds names).
    int separatorClicked(int item);
    void idTextEdited(const QString& text); // ComboBox2 text changed
    void idPicked(int index);
    void idEnter();                       // Enter key or double-click
    void idLeave();
    void maskTextEdited(const QString& text, bool* emptied);
    void setMaskEnabled(bool on);

    // "接続check" (Button19) with the host and file fields.
    void Button19Click(const QString& host, const QString& file);
    // "・・・" choosers and the "Backup先：" box.
    std::optional<QString> chooseDatabaseFile(const QString& current);
    std::optional<QString> chooseBackupFolder();
    void backupFolderEdited(const QString& text);

    void Button16Click(); // "バックアップ実行"
    void Button7Click();  // "完了"

    // Seam for tests: whether a source file is the archive this program holds open.
    std::function<bool(const QString& path)> archiveInUse;

signals:
    // The tab is to be shown (true) or hidden (false) with Panel15 and the message text view.
    void tabShown(bool shown);
    // Lists, button states or naming controls changed.
    void stateChanged();
    // The file list is to be emptied ("完了") or refreshed (after a run).
    void fileListEmptied();
    void fileListRefreshNeeded();
    // The "接続check" button's enabled state.
    void checkButtonEnabled(bool enabled);

private:
    bool isOpenArchive(const QString& path) const;
    void updateSelectionActions(bool fileListHasEntries);

    shell::AppContext& m_ctx;
    store::ArchiveConnection* m_connection = nullptr;
    bool m_fileListHasEntries = false;
};

} // namespace lark::backup
