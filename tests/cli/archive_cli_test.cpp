// larkspurctl over a real archive file: every sample mail stored and read back byte for byte,
// refusals with a reason and nothing half-stored, the file type of an upper-case name, export.
#include "store/ArchiveConnection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace lark;

namespace {

// Runs larkspurctl as a child process against an archive made fresh by init-db for each test, and
// checks its tab-separated output, exit codes and database contents. Every run gets the test's
// settings folder and database ahead of its own arguments, a private runtime folder, a fixed time
// zone, and the queued standard input, which is used once. readBack() opens the archive directly
// to compare the stored bytes and the row counts of the data and index tables. The tests cover
// storing the sample corpus, names taken from a list file or standard input, export, and searches
// the small program answers alone or leaves to larkspurctl-full.
struct CtlRun {
    // Stays -1 unless a run sets it.
    int exitCode = -1;
    QString out;
    QString err;
};

class ArchiveCli : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QByteArray input; // the next run's standard input
    QString db() const { return tmp.filePath("archive.fdb"); }

    void SetUp() override
    {
        // The runtime folder is made owner-only, as XDG_RUNTIME_DIR is expected to be.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A failed init stops the test and prints the program's error text.
        const CtlRun init = ctl({"init-db", db()});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    // Runs the program with the given arguments, waits up to timeoutMs (ten minutes by default)
    // and returns the exit code and both outputs decoded as UTF-8.
    CtlRun ctl(const QStringList& args, int timeoutMs = 600000, const QString& program = test::binDir() + "/larkspurctl",
               const QStringList& extraEnv = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // With a fixed +0900 zone, a "+0900" mail date prints as written, e.g. 09:00:00, on every
        // machine.
        env.insert("TZ", "Asia/Tokyo");
        for (const QString& e : extraEnv)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        p.setProcessEnvironment(env);
        p.start(program, QStringList{"--settings", tmp.path(), "--db", db()} + args);
        // std::exchange hands over the queued input and empties the buffer, so it feeds only this
        // run. Closing the write channel then ends the program's standard input.
        p.write(std::exchange(input, {}));
        p.closeWriteChannel();
        // A timeout fails the test, but whatever the program wrote is still read.
        EXPECT_TRUE(p.waitForFinished(timeoutMs));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Message_FileName -> MailDat of every stored file, and the row counts of both tables.
    struct Stored {
        QHash<QString, QByteArray> files;
        int indexRows = 0;
        int dataRows = 0;
    };
    // Opens the archive with an empty host and maps each data row's file name to its bytes. If a
    // name appears twice, the map keeps the last row read, while dataRows still counts both.
    Stored readBack()
    {
        Stored s;
        store::ArchiveConnection c;
        c.setParameters(QString(), db());
        EXPECT_TRUE(c.open().ok());
        QSqlQuery q(c.database());
        EXPECT_TRUE(q.exec("SELECT Message_FileName, MailDat FROM Message_DatTBL"));
        while (q.next()) {
            s.files.insert(q.value(0).toString(), q.value(1).toByteArray());
            ++s.dataRows;
        }
        // The index table is only counted.
        EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM Message_IdxTbl"));
        EXPECT_TRUE(q.next());
        s.indexRows = q.value(0).toInt();
        return s;
    }
};

} // namespace

TEST_F(ArchiveCli, EverySampleMailIsStoredWholeOrRefusedWithAReason)
{
    const QDir corpus(test::corpusDir() + "/eml");
    QStringList files;
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name))
        if (!name.endsWith(".tsv") && !name.endsWith(".md") && !name.endsWith(".json")) // expected values, not mail
            files << corpus.filePath(name);
    ASSERT_FALSE(files.isEmpty());

    // All files go to a single store run, which prints one line per file.
    const CtlRun run = ctl(QStringList{"store"} + files);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), files.size()) << run.err.toStdString();

    // A key shared by two files yields one stored row, so the index rows must equal the number of
    // distinct keys, not the number of stored lines.
    QHash<QString, int> keyUses; // id + date -> files with that key
    QStringList stored, failed;
    for (const QString& line : lines) {
        const QStringList f = line.split('\t');
        ASSERT_GE(f.size(), 3) << line.toStdString();
        // A stored line has four fields (status, path, id, date); a failed line has status, path
        // and a reason.
        if (f[0] == "stored") {
            ASSERT_EQ(f.size(), 4);
            stored << f[1];
            ++keyUses[f[2] + '\t' + f[3]];
        } else {
            ASSERT_EQ(f[0], "failed");
            EXPECT_FALSE(f[2].trimmed().isEmpty()) << "no reason for " << f[1].toStdString();
            failed << f[1];
        }
    }
    // Exit code 1 means at least one file was refused; 0 means all were stored.
    EXPECT_EQ(run.exitCode, failed.isEmpty() ? 0 : 1);
    // More than half the corpus must store, so a run that refuses nearly everything cannot pass.
    EXPECT_GT(stored.size(), files.size() / 2);

    const Stored back = readBack();
    EXPECT_EQ(back.indexRows, back.dataRows); // no index row without its file
    EXPECT_EQ(back.indexRows, keyUses.size());
    // A refused file must leave no data row under its name.
    for (const QString& f : failed)
        EXPECT_FALSE(back.files.contains(QFileInfo(f).fileName())) << f.toStdString();
    int compared = 0;
    for (const QString& line : lines) {
        const QStringList f = line.split('\t');
        if (f[0] != "stored" || keyUses.value(f[2] + '\t' + f[3]) != 1)
            continue; // a key stored twice keeps the later file
        const QString name = QFileInfo(f[1]).fileName();
        ASSERT_TRUE(back.files.contains(name)) << name.toStdString();
        // The stored bytes must equal the file on disk, so nothing in the mail is rewritten.
        EXPECT_EQ(back.files.value(name), test::readAll(f[1])) << name.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST_F(ArchiveCli, UpperCaseNameDatelessFileAndExport)
{
    const QByteArray report = "Message-ID: <r@example.jp>\r\nDate: Tue, 10 Dec 2024 09:00:00 +0900\r\n"
                              "From: a@example.jp\r\nTo: b@example.jp\r\nSubject: report\r\n\r\nbody\r\n";
    // A complete mail under an upper-case .EML name, next to a mail with no Date header that must
    // be refused.
    test::writeAll(tmp.filePath("REPORT.EML"), report);
    test::writeAll(tmp.filePath("nodate.eml"), "Message-ID: <n@example.jp>\r\nSubject: no date\r\n\r\nbody\r\n");

    const CtlRun run = ctl({"store", tmp.filePath("REPORT.EML"), tmp.filePath("nodate.eml")});
    // Exit code 1 because one of the two files is refused.
    EXPECT_EQ(run.exitCode, 1);
    // Stored lines come once their batch is committed, refusals at once.
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Sorting puts "failed" before "stored", whatever order they were printed in.
    lines.sort();
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("failed\t" + tmp.filePath("nodate.eml") + "\t")) << lines[0].toStdString();
    // The date is printed as yyyy/MM/dd HH:mm:ss in the fixed time zone.
    EXPECT_EQ(lines[1], "stored\t" + tmp.filePath("REPORT.EML") + "\t<r@example.jp>\t2024/12/10 09:00:00")
        << lines[1].toStdString();

    {
        store::ArchiveConnection c;
        c.setParameters(QString(), db());
        ASSERT_TRUE(c.open().ok());
        QSqlQuery q(c.database());
        ASSERT_TRUE(q.exec("SELECT Message_ftype FROM Message_IdxTbl"));
        ASSERT_TRUE(q.next());
        // The upper-case name is still given Message_ftype "1".
        EXPECT_EQ(q.value(0).toString(), "1");
        EXPECT_FALSE(q.next()); // the dateless file left nothing behind
    }

    // Export finds the mail by the id and date printed at store time and must write it back
    // unchanged.
    const CtlRun exported = ctl({"export", "--id", "<r@example.jp>", "--date", "2024/12/10 09:00:00", "--out",
                                 tmp.filePath("out.eml")});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(test::readAll(tmp.filePath("out.eml")), report);
}

TEST_F(ArchiveCli, StoreTakesMoreNamesFromAListOrStandardInput)
{
    auto mail = [&](int i) {
        const QString path = tmp.filePath(QStringLiteral("m%1.eml").arg(i));
        test::writeAll(path, QStringLiteral("Message-ID: <m%1@example.jp>\r\nDate: Tue, 10 Dec 2024 09:00:0%1 +0900\r\n"
                                            "From: a@example.jp\r\nSubject: list %1\r\n\r\nbody\r\n")
                                 .arg(i)
                                 .toUtf8());
        return path;
    };
    auto sortedLines = [](const QString& out) {
        QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    };
    // missing is never written, so it must be refused with "no such file".
    const QString m1 = mail(1), m2 = mail(2), m3 = mail(3), missing = tmp.filePath("gone.eml");
    // Names after the command line's, a Windows line end and an empty line among them.
    test::writeAll(tmp.filePath("list.txt"), (m2 + "\r\n\n" + missing + "\n").toUtf8());
    // --batch 1 commits each file on its own. Names from the list join the command-line name, with
    // the blank line skipped and the Windows line end removed from m2's name.
    const CtlRun listed = ctl({"store", "--from", tmp.filePath("list.txt"), "--batch", "1", m1});
    // One refusal makes the exit code 1 even though both real files were stored.
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_EQ(sortedLines(listed.out),
              QStringList({"failed\t" + missing + "\tno such file",
                           "stored\t" + m1 + "\t<m1@example.jp>\t2024/12/10 09:00:01",
                           "stored\t" + m2 + "\t<m2@example.jp>\t2024/12/10 09:00:02"}))
        << listed.out.toStdString();

    input = m3.toUtf8() + "\n";
    // "-" reads the list from standard input, here the single name of m3.
    const CtlRun piped = ctl({"store", "--from", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.out, "stored\t" + m3 + "\t<m3@example.jp>\t2024/12/10 09:00:03\n");
    // m1, m2 and m3 give three index rows; the missing file added none.
    EXPECT_EQ(readBack().indexRows, 3);

    const CtlRun unreadable = ctl({"store", "--from", tmp.filePath("no-list.txt")});
    // An unreadable list gives exit code 2, an error naming the list, and nothing on standard
    // output.
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_TRUE(unreadable.err.contains("cannot read the list " + tmp.filePath("no-list.txt"))) << unreadable.err.toStdString();
    EXPECT_TRUE(unreadable.out.isEmpty());
}

TEST_F(ArchiveCli, ASearchTheIndexAnswersAloneNeedsNoneOfTheFullProgram)
{
    for (int i = 1; i <= 3; ++i) {
        test::writeAll(tmp.filePath(QStringLiteral("m%1.eml").arg(i)),
                       QStringLiteral("Message-ID: <m%1@example.jp>\r\nDate: Tue, 10 Dec 2024 09:00:0%1 +0900\r\n"
                                      "From: Sender %1 <a@example.jp>\r\nTo: b@example.jp\r\nSubject: [PATCH %1] fix\r\n\r\n"
                                      "line %1: the deadline\r\n")
                           .arg(i)
                           .toUtf8());
    }
    const CtlRun stored = ctl({"store", tmp.filePath("m1.eml"), tmp.filePath("m2.eml"), tmp.filePath("m3.eml")});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();

    // The small program alone, without larkspurctl-full beside it.
    QTemporaryDir alone;
    // A copy of larkspurctl alone in an empty folder has no larkspurctl-full beside it.
    const QString quick = alone.filePath("larkspurctl");
    ASSERT_TRUE(QFile::copy(test::binDir() + "/larkspurctl", quick));
    const QStringList search = {"search", "--body", "deadline", "--json"};
    // A one-word body search with JSON output is answered by the copy alone.
    const CtlRun answered = ctl(search, 60000, quick);
    EXPECT_EQ(answered.exitCode, 0) << answered.err.toStdString();
    // The same search from the build folder with LARKSPUR_SEARCH_INDEX=0 must print exactly the
    // same output, with all three mails in it.
    const CtlRun archive = ctl(search, 60000, test::binDir() + "/larkspurctl", {"LARKSPUR_SEARCH_INDEX=0"});
    EXPECT_EQ(archive.exitCode, 0);
    EXPECT_EQ(answered.out, archive.out);
    EXPECT_EQ(archive.out.count("\"message_id\""), 3) << archive.out.toStdString();
    // A subject wildcard search is also answered alone, with one line for PATCH 2.
    EXPECT_EQ(ctl({"search", "--subject", "*PATCH 2*"}, 60000, quick).out.count('\n'), 1);

    // Anything else goes to the full program.
    const CtlRun handedOn = ctl({"search", "--body", "the deadline"}, 60000, quick);
    EXPECT_EQ(handedOn.exitCode, 127);
    EXPECT_TRUE(handedOn.err.contains("larkspurctl-full")) << handedOn.err.toStdString();
    // From the build folder the same phrase search succeeds, with one line per mail.
    const CtlRun full = ctl({"search", "--body", "the deadline"});
    EXPECT_EQ(full.exitCode, 0) << full.err.toStdString();
    EXPECT_EQ(full.out.count('\n'), 3);
}
