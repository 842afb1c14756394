// larkspurctl against hostile mail: no terminal control sequence in its text output, and no
// command touching the settings folder's working folder a running window uses.
#include "store/ArchiveConnection.h"
#include "support/TestSupport.h"
#include "../tnef/TnefWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::tnef::test;

namespace {

// One larkspurctl run. Standard output stays raw bytes so hasRawControl can look at every byte
// before any decoding; standard error is decoded only for failure messages.
struct CtlRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Each test gets three fresh temporary folders and an archive made by init-db in SetUp, so store,
// list and search in the tests below have a database to work on.
class HardeningCli : public ::testing::Test {
protected:
    QTemporaryDir tmp;      // settings folder and archive
    QTemporaryDir runtime;  // XDG_RUNTIME_DIR
    QTemporaryDir tempRoot; // TMPDIR of the runs
    QString db() const { return tmp.filePath("archive.fdb"); }

    void SetUp() override
    {
        // The runtime folder is made readable, writable and searchable by its owner only, as the
        // XDG base directory rules expect of XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const CtlRun init = ctl({"init-db", db()});
        // A fatal failure here stops SetUp, and the test body is then not run.
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    // Runs the built larkspurctl with the test's settings folder and archive placed before the
    // command's own arguments. The environment is the test process's own with three overrides: the
    // private runtime folder, TMPDIR pointing at tempRoot so the second test's last check can see
    // whether a run left its own folders behind, and TZ fixed so date texts do not depend on the
    // machine.
    CtlRun ctl(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("TMPDIR", tempRoot.path());
        env.insert("TZ", "Asia/Tokyo");
        p.setProcessEnvironment(env);
        p.start(test::binDir() + "/larkspurctl", QStringList{"--settings", tmp.path(), "--db", db()} + args);
        // Waits up to 300000 ms, five minutes; a timeout is only a non-fatal failure, and the exit
        // code and output read below are whatever the process left.
        EXPECT_TRUE(p.waitForFinished(300000));
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
    }

    QString mailFile(const QString& name, const QByteArray& bytes)
    {
        // The mail goes below "in/" of the settings folder, beside the archive and outside
        // "mail_dat".
        const QString path = QDir(tmp.path()).filePath(QStringLiteral("in/") + name);
        test::writeAll(path, bytes);
        return path;
    }
};

// A multipart message whose only part is a base64 TNEF stream carrying one attachment with the
// data "bytes" and the long file name "inside.txt"; the second test expects that name in show's
// "Attachments II" line.
QByteArray tnefMessage()
{
    TnefWriter w;
    w.renderData().attachment(IdAttachData, "bytes").attachment(
        IdAttachment, propertyList({unicodeProperty(PropAttachLongFilename, QStringLiteral("inside.txt"))}));
    return "From: a@example.jp\r\nSubject: tnef\r\nDate: Mon, 9 Dec 2024 10:11:12 +0900\r\n"
           "Message-ID: <t@example.jp>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
           "--XX\r\nContent-Type: application/ms-tnef; name=\"winmail.dat\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + w.bytes().toBase64() + "\r\n--XX--\r\n";
}

// True for any byte below 0x20 other than newline and tab, for DEL (0x7f), or for U+202E. Carriage
// return counts as control, so the text output must end lines with a bare "\n"; "line \x1b[2J" is
// caught by its ESC byte 0x1b.
bool hasRawControl(const QByteArray& out)
{
    for (char c : out)
        if ((uchar(c) < 0x20 && c != '\n' && c != '\t') || uchar(c) == 0x7f)
            return true;
    // U+202E takes three bytes in UTF-8, each at or above 0x80, so the byte loop cannot see it and
    // the decoded text is searched instead.
    return QString::fromUtf8(out).contains(QChar(0x202E));
}

} // namespace

TEST_F(HardeningCli, TextOutputEscapesControlCharacters)
{
    // The sender's display name is a base64 encoded word holding U+202E, the subject a Q encoded
    // word holding ESC and BEL, and the body an ESC sequence between CR LF line ends.
    const QString file = mailFile("evil.eml",
                                  "From: =?UTF-8?B?" + QStringLiteral("x\u202Eyz").toUtf8().toBase64()
                                      + "?= <a@example.jp>\r\nSubject: =?UTF-8?Q?title=1B]0;pwned=07?=\r\n"
                                        "Date: Mon, 9 Dec 2024 10:11:12 +0900\r\nMessage-ID: <e@example.jp>\r\n"
                                        "Content-Type: text/plain; charset=us-ascii\r\n\r\nline \x1b[2J one\r\nline two\r\n");
    const CtlRun shown = ctl({"show", file});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_FALSE(hasRawControl(shown.out)) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("From Name: x\\u202Eyz")) << shown.out.toStdString();
    // ESC is written "\x1B", and the body's CR LF line end is shown as a bare "\n".
    EXPECT_TRUE(shown.out.contains("line \\x1B[2J one\nline two")) << shown.out.toStdString();

    // A row stored by an older program, with the control characters in it.
    const CtlRun stored = ctl({"store", file});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    {
        // The archive is opened directly, outside larkspurctl; the connection object ends with the
        // block, before the next run.
        store::ArchiveConnection c;
        c.setParameters(QString(), db());
        ASSERT_TRUE(c.open().ok());
        QSqlQuery q(c.database());
        // The UPDATE has no WHERE, so every row gets the subject 'a', ESC, "]0;x", BEL, 'b'; the
        // archive holds only the one row just stored.
        ASSERT_TRUE(q.exec(QStringLiteral("update Message_IdxTbl set Message_Subject = 'a' || ASCII_CHAR(27) || ']0;x' "
                                          "|| ASCII_CHAR(7) || 'b'")));
    }
    // Both list and search read the subject from the archive rather than from a mail file, so each
    // must escape stored text too; the search for "a*" has to find the row, since the check below
    // looks for its subject in the output.
    for (const QStringList& args : {QStringList{"list"}, QStringList{"search", "--subject", "a*"}}) {
        const CtlRun listed = ctl(args);
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        // ESC appears as "\x1B" and BEL as "\x07", both in upper-case hex.
        EXPECT_TRUE(listed.out.contains("a\\x1B]0;x\\x07b")) << listed.out.toStdString();
        EXPECT_FALSE(hasRawControl(listed.out)) << listed.out.toStdString();
    }
}

TEST_F(HardeningCli, EveryCommandWorksInAPrivateFolderAndLeavesTheWindowsWorkingFolderAlone)
{
    // A running window shows a TNEF mail: its unpacked file lies in the settings folder's "2nd".
    const QString windowFile = QDir(tmp.path()).filePath("mail_dat/2nd/shown.txt");
    // This file stands for what a running window unpacked; show, store and list must each unpack
    // into a folder of their own instead.
    test::writeAll(windowFile, "the window's file");
    const QString file = mailFile("tnef.eml", tnefMessage());

    const CtlRun shown = ctl({"show", file});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // The attachment name appears only once the TNEF part has been unpacked, so show did unpack
    // it.
    EXPECT_TRUE(shown.out.contains("Attachments II: inside.txt")) << shown.out.toStdString();
    const CtlRun stored = ctl({"store", file});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    ASSERT_EQ(ctl({"list"}).exitCode, 0);

    EXPECT_EQ(test::readAll(windowFile), QByteArray("the window's file"));
    // Only the old entries remain: no new folder beside "2nd" and no new file inside it.
    EXPECT_EQ(QDir(tmp.filePath("mail_dat")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"2nd"});
    EXPECT_EQ(QDir(tmp.filePath("mail_dat/2nd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"shown.txt"});
    // The runs' own folders are gone.
    EXPECT_EQ(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

TEST_F(HardeningCli, TnefNamesTooLongForTheFileSystemAreShortened)
{
    // 5000 ASCII characters plus ".pdf" is far beyond the 255-byte name limit of common file
    // systems.
    const QString longName = QString(5000, QLatin1Char('x')) + QStringLiteral(".pdf");
    TnefWriter w;
    w.renderData().attachment(IdAttachData, "pdf bytes").attachment(
        IdAttachment, propertyList({unicodeProperty(PropAttachLongFilename, longName)}));
    const QString file = mailFile("winmail.dat", w.bytes());
    const CtlRun run = ctl({"tnef", file, tmp.filePath("out")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Exactly one file must be written, the shortened one.
    const QStringList names = QDir(tmp.filePath("out")).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("xxx")) && names[0].endsWith(QStringLiteral(".pdf")));
    // The limit is checked on the encoded name, the bytes the file system sees.
    EXPECT_LE(QFile::encodeName(names[0]).size(), 255);
    // Standard output names the written file, so a caller learns the shortened name.
    EXPECT_EQ(QString::fromUtf8(run.out).trimmed(), names[0]);
}
