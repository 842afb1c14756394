// larkspurctl backup FILE... --to DIR [--id TEXT] [--date yyyyMMdd] [--sep _|-|space|none]
// [--overwrite|--no-overwrite]: the backup tab's naming and copy run without a window. The
// identification mark goes in front only with --id, the date before the extension only with
// --date; the separator defaults to "_". An existing target is kept unless --overwrite is given.
// Prints one line per file: "copied<TAB>file<TAB>target", "skipped<TAB>file<TAB>reason" or
// "failed<TAB>file<TAB>reason"; the exit code is 1 when any failed.
#include "Commands.h"

#include "backup/BackupCopy.h"
#include "platform/LockFile.h"
#include "shell/Caption.h"

#include <QDir>
#include <QFileInfo>

namespace lark::cli {

namespace {

// Printed by usageError for any wrong call.
const char* kUsage = "larkspurctl backup FILE... --to DIR [--id TEXT] [--date yyyyMMdd] "
                     "[--sep _|-|space|none] [--overwrite|--no-overwrite]";

// Maps the --sep word to separator text: "_" and "-" as given, "space" to one blank, "none" to an
// empty string; any other word gives nullopt.
std::optional<QString> separatorArgument(const QString& v)
{
    if (v == QLatin1String("_") || v == QLatin1String("-"))
        return v;
    if (v == QLatin1String("space"))
        return QStringLiteral(" ");
    if (v == QLatin1String("none"))
        return QString();
    return std::nullopt;
}

// The embedded archive of the settings while a running program holds its lock file.
bool heldByRunningProgram(const CliContext& ctx, const QString& path)
{
    // Applies only when the host is empty and an archive path is set; otherwise the file cannot be
    // the archive this context points at.
    const QString archive = ctx.databasePath();
    if (archive.isEmpty() || !ctx.host().isEmpty())
        return false;
    // Canonical paths make two spellings of the same file compare equal; canonicalFilePath is
    // empty for a missing file, which counts as not held.
    const QString a = QFileInfo(archive).canonicalFilePath();
    if (a.isEmpty() || a != QFileInfo(path).canonicalFilePath())
        return false;
    const QString lock = platform::LockFile::lockPathFor(archive);
    if (!QFileInfo::exists(lock))
        return false;
    // A lock file that exists but can still be taken means no process holds it, so it is released
    // at once and the file counts as free.
    platform::LockFile probe;
    if (!probe.acquire(lock))
        return true;
    probe.release();
    return false;
}

} // namespace

int cmdBackup(CliContext& ctx, const QStringList& args)
{
    QStringList files;
    QString to;
    backup::NamingOptions naming;
    bool overwrite = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // An option at the end without its value falls through to the "--" branch and is a usage
        // error.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--to") && hasValue) {
            to = args.at(++i);
        } else if (a == QLatin1String("--id") && hasValue) {
            naming.header = true;
            naming.idText = args.at(++i);
        } else if (a == QLatin1String("--date") && hasValue) {
            const QString v = args.at(++i);
            // Both eight characters and a real calendar day are needed; a month of 13 fails as an
            // invalid date.
            naming.date = QDate::fromString(v, QStringLiteral("yyyyMMdd"));
            if (v.size() != 8 || !naming.date.isValid())
                return ctx.failure("backup", QStringLiteral("%1 is not a date of the form yyyyMMdd").arg(v));
            naming.footer = true;
        } else if (a == QLatin1String("--sep") && hasValue) {
            const std::optional<QString> sep = separatorArgument(args.at(++i));
            if (!sep)
                return ctx.usageError(kUsage);
            naming.separator = *sep;
        } else if (a == QLatin1String("--overwrite")) {
            overwrite = true;
        } else if (a == QLatin1String("--no-overwrite")) {
            overwrite = false;
        } else if (a.startsWith(QLatin1String("--"))) {
            return ctx.usageError(kUsage);
        } else {
            files << a;
        }
    }
    if (files.isEmpty() || to.isEmpty())
        return ctx.usageError(kUsage);
    // The folder is checked once, before any copy. Its error text may contain CRLF line breaks,
    // which are joined with spaces for the one-line failure.
    if (Status s = backup::checkBackupFolder(to); !s)
        return ctx.failure("backup", QString(s.errorText()).replace(QLatin1String("\r\n"), QLatin1String(" ")));

    bool anyFailed = false;
    // Each file is its own one-name run with its own folder as source, so files from different
    // folders can be copied in one call.
    for (const QString& file : files) {
        const QFileInfo fi(file);
        backup::FileSelection one;
        one.names = {fi.fileName()};
        QStringList results;
        backup::RunOptions o;
        o.sourceFolder = fi.absolutePath();
        o.backupFolder = to;
        o.naming = naming;
        // Nothing is asked: every existing target gets the answer given by --overwrite or
        // --no-overwrite.
        o.askOverwrite = [overwrite](const QString&) { return overwrite; };
        o.inUse = [&ctx](const QString& p) { return heldByRunningProgram(ctx, p); };
        Result<QList<backup::RunOutcome>> r = backup::runBackup(one, results, o);
        // An error of the run itself stops the command at once with exit 1, and the files after it
        // are not tried; problems with one file come back as outcomes instead.
        if (!r)
            return ctx.failure("backup", r.errorText());
        // QList::value(0) returns a default-constructed outcome instead of failing when the list
        // is empty.
        const backup::RunOutcome out = r->value(0);
        QTextStream& s = ctx.out();
        // Marked and Declined count as skipped and keep exit 0; Missing, InUse and Failed make the
        // exit code 1.
        switch (out.kind) {
        case backup::RunOutcome::Copied:
            s << "copied\t" << file << "\t" << out.target << "\n";
            break;
        case backup::RunOutcome::Marked:
            s << "skipped\t" << file << "\talready begins with the identification text\n";
            break;
        case backup::RunOutcome::Declined:
            s << "skipped\t" << file << "\ttarget exists: " << out.target << "\n";
            break;
        case backup::RunOutcome::Missing:
            anyFailed = true;
            s << "failed\t" << file << "\tno such file\n";
            break;
        case backup::RunOutcome::InUse:
            anyFailed = true;
            s << "failed\t" << file << "\tthe archive is in use by a running program\n";
            break;
        case backup::RunOutcome::Failed:
            anyFailed = true;
            s << "failed\t" << file << "\t" << out.reason << "\n";
            break;
        }
        // Flushed per file, so each line appears as soon as its copy ends.
        s.flush();
    }
    return anyFailed ? 1 : 0;
}

} // namespace lark::cli
