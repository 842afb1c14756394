// larkspurctl backup: the window's naming on the worked examples, one line per file, the
// exit code, and the archive a running program holds.
#include "backup/BackupNaming.h"
#include "platform/LockFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// One larkspurctl run: its exit code, and its standard output and error streams, both decoded as
// UTF-8.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class BackupCli : public ::testing::Test {
protected:
    // The runtime folder is narrowed to owner-only permissions, which Qt expects of
    // XDG_RUNTIME_DIR. Every test then starts with one source database whose content the copy
    // checks compare against.
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid() && src.isValid() && dst.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::writeAll(src.filePath("MAILDB.FDB"), "database bytes");
    }
    // Runs the built larkspurctl with its settings, config and runtime folders pointed at this
    // test's temporary folders, so no real configuration is read or written. A run longer than 120
    // s records a failure, but the call still returns what the process gave.
    CtlRun ctl(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", settings.path());
        p.setProcessEnvironment(env);
        p.start(test::binDir() + "/larkspurctl", QStringList{"--settings", settings.path()} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QTemporaryDir settings, runtime, src, dst;
};

// Each case is checked twice. The library's targetName must give the expected name (ASSERT stops
// at the first mismatch). Then the CLI, given equivalent options, must write exactly that file and
// print the single line "copied<TAB>source<TAB>target".
TEST_F(BackupCli, WorkedExamplesAgreeWithTheWindowsNaming)
{
    struct Case {
        QStringList options;
        backup::NamingOptions naming;
        const char* expected;
    };
    // Positional fields in the order the naming test sets them: header, idText, footer, date,
    // separator. The other cases derive from this one: "--sep none" maps to an empty separator, a
    // case without --date turns the footer off, and a case without --id turns the header off.
    backup::NamingOptions both{true, QStringLiteral("【完了】"), true, QDate(2024, 3, 15), QStringLiteral("_")};
    backup::NamingOptions none = both;
    none.separator.clear();
    backup::NamingOptions dateOnly = both;
    dateOnly.header = false;
    backup::NamingOptions headerDash = both;
    headerDash.footer = false;
    headerDash.separator = QStringLiteral("-");
    const QList<Case> cases = {
        {{"--id", "【完了】", "--date", "20240315", "--sep", "_"}, both, "【完了】_MAILDB_20240315.FDB"},
        {{"--id", "【完了】", "--date", "20240315", "--sep", "none"}, none, "【完了】MAILDB20240315.FDB"},
        {{"--date", "20240315"}, dateOnly, "MAILDB_20240315.FDB"},
        {{"--id", "【完了】", "--sep", "-"}, headerDash, "【完了】-MAILDB.FDB"},
    };
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf8(c.expected);
        ASSERT_EQ(backup::targetName(QStringLiteral("MAILDB.FDB"), c.naming), expected);
        const CtlRun r = ctl(QStringList{"backup", src.filePath("MAILDB.FDB"), "--to", dst.path()} + c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "copied\t" + src.filePath("MAILDB.FDB") + "\t" + QDir(dst.path()).filePath(expected) + "\n");
        EXPECT_EQ(test::readAll(QDir(dst.path()).filePath(expected)), "database bytes");
    }
}

// Existing target without --overwrite: "skipped", exit 0, old content kept. With --overwrite plus
// a missing source, there is one output line per file and the exit code is 1 because one failed.
TEST_F(BackupCli, ExistingTargetsMissingFilesAndExitCode)
{
    test::writeAll(dst.filePath("MAILDB.FDB"), "older");
    CtlRun r = ctl({"backup", src.filePath("MAILDB.FDB"), "--to", dst.path()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("skipped\t")) << r.out.toStdString();
    EXPECT_EQ(test::readAll(dst.filePath("MAILDB.FDB")), "older");

    r = ctl({"backup", src.filePath("MAILDB.FDB"), src.filePath("gone.fdb"), "--to", dst.path(), "--overwrite"});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("copied\t"));
    EXPECT_EQ(lines[1], "failed\t" + src.filePath("gone.fdb") + "\tno such file");
    EXPECT_EQ(test::readAll(dst.filePath("MAILDB.FDB")), "database bytes");

    // A source name that already begins with the mark and separator counts as marked and is
    // skipped, not renamed a second time.
    test::writeAll(src.filePath("【完了】_x.fdb"), "x");
    r = ctl({"backup", src.filePath("【完了】_x.fdb"), "--to", dst.path(), "--id", "【完了】"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("skipped\t")) << r.out.toStdString();

    // A missing destination folder fails before any file is handled: the message goes to stderr
    // and stdout stays empty.
    r = ctl({"backup", src.filePath("MAILDB.FDB"), "--to", dst.filePath("missing")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Backup先のフォルダーがありません")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    // "20241399" is not a valid date (month 13), so the run fails with 1.
    r = ctl({"backup", src.filePath("MAILDB.FDB"), "--to", dst.path(), "--date", "20241399"});
    EXPECT_EQ(r.exitCode, 1);
    // Without --to the command line itself is incomplete, which gets exit code 2, distinct from
    // the 1 of a failed run.
    r = ctl({"backup", src.filePath("MAILDB.FDB")});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(BackupCli, ArchiveHeldByARunningProgramIsNotCopied)
{
    // The settings point the mail database path at the source file. Holding the lock file for that
    // path then looks to larkspurctl like a running program using the archive.
    test::writeAll(settings.filePath("Larkspur.ini"),
                   "[MailDB]\r\nServer=\r\nDBPath=" + src.filePath("MAILDB.FDB").toUtf8() + "\r\n");
    platform::LockFile lock;
    ASSERT_TRUE(lock.acquire(platform::LockFile::lockPathFor(src.filePath("MAILDB.FDB"))));
    CtlRun r = ctl({"backup", src.filePath("MAILDB.FDB"), "--to", dst.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith("failed\t")) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(dst.filePath("MAILDB.FDB")));
    // Once the lock is released and deleted, the identical command copies normally.
    lock.releaseAndDelete();
    r = ctl({"backup", src.filePath("MAILDB.FDB"), "--to", dst.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
}

} // namespace
