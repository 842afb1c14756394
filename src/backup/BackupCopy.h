#pragma once
// The backup run: every name of the selection list is copied from the source folder into the
// backup folder under its target name. A copy is written to a temporary name in the backup
// folder and renamed when complete, so a failed copy never leaves a truncated file under the
// final name. Copied names leave the selection list and their new names go to the result list.
#include "BackupNaming.h"
#include "FileSelection.h"

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lark::backup {

inline const QString kOverwriteQuestion = QStringLiteral("同一ファイルが存在します、上書きしますか？");
inline const QString kNoBackupFolder = QStringLiteral("Backup先のフォルダーが指定されていません");
inline const QString kMissingBackupFolder = QStringLiteral("Backup先のフォルダーがありません");
inline const QString kArchiveInUse = QStringLiteral("使用中のデータベースファイルはコピーできません\r\n接続を閉じてから実行してください");

inline const QString kBadTargetName = QStringLiteral("ファイル名に使用できない文字が含まれています");

// A name that stays inside its folder: not empty, not "." or "..", no "/" and no NUL.
bool isPlainFileName(const QString& name);

// Copies source to target through a temporary file beside target; permissions and the
// modification time go with it. With overwrite false an existing target is never replaced.
Status copyFileSafely(const QString& source, const QString& target, bool overwrite);

struct RunOutcome {
    enum Kind { Copied, Missing, Marked, Declined, Failed, InUse };
    Kind kind = Copied;
    QString name;   // as in the selection list
    QString target; // full target path (Copied, Declined, Failed)
    QString reason; // Failed: the system's text
};

struct RunOptions {
    QString sourceFolder;
    QString backupFolder; // Backup_HolderPath
    NamingOptions naming;
    // A file exists under the target path: whether to copy over it.
    std::function<bool(const QString& targetPath)> askOverwrite;
    // The source is a database file this program holds open: it is not copied.
    std::function<bool(const QString& sourcePath)> inUse;
    // After each name whose source exists: k (counted from 1) of M, and what happened.
    std::function<void(int k, int m, const RunOutcome&)> progress;
};

// The status text after the k-th of m names: "【k/m件】　処理しました".
QString progressText(int k, int m);

// Checks the backup folder before anything is copied (empty or missing: the texts above).
Status checkBackupFolder(const QString& folder);

// Runs the copy over the selection list (names are taken out as they are copied; results
// receive the target names). Returns the outcomes in list order, or the folder error.
Result<QList<RunOutcome>> runBackup(FileSelection& selection, QStringList& results, const RunOptions& options);

} // namespace lark::backup
