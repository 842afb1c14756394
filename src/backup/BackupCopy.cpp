/*
 * Copies files into the backup folder so that a final name never holds a partial file.
 * copyFileSafely writes a hidden temporary file beside the target, syncs it and renames it into
 * place through renameInto, which keeps an existing file unless told to replace it. runBackup
 * walks the selection list, consults the RunOptions callbacks for in-use sources and existing
 * targets, and moves each copied name from the selection into the results.
 */
#include "BackupCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lark::backup {

namespace {

QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Renames from over to; with replace false an existing "to" stays and the rename fails.
Status renameInto(const QString& from, const QString& to, bool replace)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (replace) {
        if (::rename(f.constData(), t.constData()) != 0)
            return makeError(systemText(errno));
        return {};
    }
    // RENAME_NOREPLACE makes the existence check and the rename one step, so a target created in
    // between is not replaced.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // Only the errors meaning the kernel or file system lacks the flag lead to the fallback;
    // EEXIST and every other error are returned as they are.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return makeError(systemText(errno));
    // A file system without the no-replace rename: a hard link fails on an existing name.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return {};
    }
    if (errno == EEXIST)
        return makeError(systemText(EEXIST));
    if (QFileInfo::exists(to))
        return makeError(systemText(EEXIST));
    if (::rename(f.constData(), t.constData()) != 0)
        return makeError(systemText(errno));
    return {};
}

} // namespace

Status copyFileSafely(const QString& source, const QString& target, bool overwrite)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return makeError(in.errorString());
    const QFileInfo targetInfo(target);
    // The temporary file sits in the target's own folder, so the final rename stays on one file
    // system; e.g. target "a.fdb" gives ".a.fdb.XXXXXX.part" with the X's filled in.
    QTemporaryFile out(targetInfo.absoluteDir().filePath(QStringLiteral(".") + targetInfo.fileName() +
                                                         QStringLiteral(".XXXXXX.part")));
    if (!out.open())
        return makeError(out.errorString());
    // Copies in 1 MiB blocks; on every early return below, the temporary file's destructor removes
    // the partial copy.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return makeError(in.errorString());
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            return makeError(out.errorString());
    }
    if (!out.flush())
        return makeError(out.errorString());
    // The data must be on disk before the rename makes the final name visible.
    if (::fsync(out.handle()) != 0)
        return makeError(systemText(errno));
    out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    out.setPermissions(in.permissions());
    out.close();
    if (Status s = renameInto(out.fileName(), target, overwrite); !s)
        return s;
    // After the rename the temporary name no longer exists, so automatic removal is turned off.
    out.setAutoRemove(false);
    return {};
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

QString progressText(int k, int m)
{
    return QStringLiteral("【%1/%2件】\u3000処理しました").arg(k).arg(m);
}

Status checkBackupFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return makeError(kNoBackupFolder);
    if (!QFileInfo(folder).isDir())
        return makeError(kMissingBackupFolder + QStringLiteral("\r\n") + folder);
    return {};
}

Result<QList<RunOutcome>> runBackup(FileSelection& selection, QStringList& results, const RunOptions& options)
{
    if (Status s = checkBackupFolder(options.backupFolder); !s)
        return s.error();
    QList<RunOutcome> outcomes;
    // i indexes the shrinking selection list, step counts the m passes and k counts only names
    // whose source exists; e.g. with [a, b, c] and b copied, b is removed at i = 1, i drops to 0
    // and the ++i below moves it to 1, now c.
    const int m = int(selection.names.size());
    int i = 0;
    int k = 0;
    for (int step = 0; step < m; ++step) {
        RunOutcome o;
        o.name = selection.names.value(i).trimmed();
        const QString source = QDir(options.sourceFolder).filePath(o.name);
        // A missing source gets no progress call, so the last k reported can stay below m.
        if (!QFileInfo(source).isFile()) {
            o.kind = RunOutcome::Missing;
            outcomes << o;
            ++i;
            continue;
        }
        if (alreadyMarked(o.name, options.naming)) {
            o.kind = RunOutcome::Marked;
        } else if (options.inUse && options.inUse(source)) {
            o.kind = RunOutcome::InUse;
        } else {
            const QString t = targetName(o.name, options.naming);
            o.target = QDir(options.backupFolder).filePath(t);
            bool copy = true;
            bool overwrite = false;
            // The existence check runs only on a plain name; declining the question, or having no
            // question callback, skips the copy.
            if (isPlainFileName(t) && QFileInfo::exists(o.target)) {
                overwrite = options.askOverwrite && options.askOverwrite(o.target);
                copy = overwrite;
            }
            if (!isPlainFileName(t)) {
                // An identification text with a folder separator would lead out of the backup folder.
                o.kind = RunOutcome::Failed;
                o.reason = kBadTargetName;
            } else if (!copy) {
                o.kind = RunOutcome::Declined;
            } else if (Status s = copyFileSafely(source, o.target, overwrite); !s) {
                o.kind = RunOutcome::Failed;
                o.reason = s.errorText();
            } else {
                o.kind = RunOutcome::Copied;
                // Only copied names leave the selection; missing, marked, in-use, declined and
                // failed ones stay for a later run.
                selection.names.removeAt(i);
                --i;
                results << t;
            }
        }
        outcomes << o;
        ++i;
        if (options.progress)
            options.progress(k + 1, m, o);
        ++k;
    }
    return outcomes;
}

} // namespace lark::backup
