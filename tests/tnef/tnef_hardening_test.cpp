// Huge and hostile TNEF in the reader: every part unpacked once however many a message carries,
// a cap on the files of one message with a note in status panel 2, and attachment names too
// long for the file system shortened with their extension kept.
#include "TnefWriter.h"

#include "intake/IntakeTestEnv.h"
#include "intake/ReaderSession.h"
#include "support/TestSupport.h"
#include "tnef/TnefExtract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;
using namespace lark::tnef::test;

namespace {

// A stream with one attachment per name (bytes "data of <name>").
QByteArray tnefWith(const QStringList& names)
{
    // Each name adds three records in order: render data, the attachment bytes, then a property
    // list holding the long filename, so n names give n attachments in one stream.
    TnefWriter w;
    for (const QString& name : names)
        w.renderData()
            .attachment(IdAttachData, "data of " + name.toUtf8())
            .attachment(IdAttachment, propertyList({unicodeProperty(PropAttachLongFilename, name)}));
    return w.bytes();
}

// Each stream becomes its own base64 application/ms-tnef part named winmail.dat, all in one
// multipart/mixed message, so a list of n streams yields n TNEF parts under one boundary.
QByteArray messageWith(const QList<QByteArray>& tnefParts)
{
    QByteArray m = "From: a@example.jp\nSubject: tnef\nMIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=\"XX\"\n\n";
    for (const QByteArray& part : tnefParts)
        m += "--XX\nContent-Type: application/ms-tnef; name=\"winmail.dat\"\nContent-Transfer-Encoding: base64\n\n"
             + part.toBase64() + "\n";
    return m + "--XX--\n";
}

// Bundles an intake environment, a display and a reader session; the member order matters because
// the session is built from env.ctx and display, which are declared, and so constructed, before
// it.
struct Shown {
    test::IntakeEnv env;
    MessageDisplay display;
    ReaderSession session{env.ctx, display};

    // The default cap of 10000 lies far above the 120 files the first test makes, so only the cap
    // test, which passes 5, reaches the limit.
    explicit Shown(int maxFiles = 10000) { session.tnef.maxFilesPerMessage = maxFiles; }
    void read(const QByteArray& message)
    {
        // Set to zero before every read; the checks that follow inspect the display straight after
        // ReadEmlFile returns.
        session.reader.attachmentDelayMs = 0;
        // The message gets CRLF line endings via test::crlf and is written as tnef.eml in the
        // environment's folder before it is read.
        session.reader.ReadEmlFile(env.file(QStringLiteral("tnef.eml"), test::crlf(message)));
    }
};

} // namespace

TEST(TnefInTheReader, EachPartIsUnpackedOnce)
{
    QList<QByteArray> parts;
    // Sixty parts each carry a unique p<i>.txt and a same.dat shared by every part, so 60 × 2 =
    // 120 entries are expected.
    for (int i = 0; i < 60; ++i)
        parts << tnefWith({QStringLiteral("p%1.txt").arg(i), QStringLiteral("same.dat")});
    Shown s;
    s.read(messageWith(parts));
    EXPECT_EQ(s.session.tnef.extractionCount(), 60);
    const QStringList listed = s.display.captions(2);
    EXPECT_EQ(listed.size(), 120);
    // 120 distinct captions mean the 60 same.dat copies got distinct names instead of overwriting
    // one another, and no part was listed twice.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), 120); // each file once
    EXPECT_EQ(QDir(s.env.ctx.secondLevelFolder()).entryList(QDir::Files).size(), 120);
    // The last part's bytes landed under its own name, so later parts were not skipped.
    EXPECT_EQ(test::readAll(QDir(s.env.ctx.secondLevelFolder()).filePath("p59.txt")), QByteArray("data of p59.txt"));
    // Icons for every entry, looked up once per extension.
    ASSERT_TRUE(s.display.fileDetails(2));
    EXPECT_EQ(s.display.fileDetails(2)->images().size(), 120);
    EXPECT_EQ(s.env.ctx.status(2), QStringLiteral("メッセージを表示しました"));

    // The next message starts over; running the action again without new entries redoes it.
    s.read(messageWith({tnefWith({QStringLiteral("next.txt")})}));
    EXPECT_EQ(s.display.captions(2), QStringList{QStringLiteral("next.txt")});
    // Running the action again on the same message must replace the listing rather than append to
    // it, in both the captions and the folder.
    ASSERT_TRUE(s.session.tnef.DecryptTnefA1().ok());
    EXPECT_EQ(s.display.captions(2), QStringList{QStringLiteral("next.txt")});
    EXPECT_EQ(QDir(s.env.ctx.secondLevelFolder()).entryList(QDir::Files), QStringList{QStringLiteral("next.txt")});
}

TEST(TnefInTheReader, FilesOfOneMessageAreCapped)
{
    Shown s(5);
    s.read(messageWith({tnefWith({"a1", "a2", "a3"}), tnefWith({"b1", "b2", "b3"}), tnefWith({"c1"})}));
    // With a cap of 5, part a gives 3 files and part b adds 2 to reach 5, so b3 and c1 are
    // dropped.
    EXPECT_EQ(s.display.captions(2), (QStringList{"a1", "a2", "a3", "b1", "b2"}));
    EXPECT_EQ(QDir(s.env.ctx.secondLevelFolder()).entryList(QDir::Files).size(), 5);
    EXPECT_TRUE(s.env.ctx.status(2).startsWith(QStringLiteral("メッセージを表示しました")));
    // The usual status text stays at the start, and the note appended to it contains the cap in
    // parentheses.
    EXPECT_TRUE(s.env.ctx.status(2).contains(QStringLiteral("上限 (5)"))) << s.env.ctx.status(2).toStdString();
    EXPECT_EQ(s.session.tnef.extractionCount(), 2); // the third part is not opened
}

TEST(TnefNames, OverLongNamesAreShortenedKeepingTheExtension)
{
    QTemporaryDir dir;
    const QString tnefFile = dir.filePath("winmail.dat");
    // 5000 'n' characters plus .pdf is far over the 255-byte limit checked below.
    const QString longName = QString(5000, QLatin1Char('n')) + QStringLiteral(".pdf");
    const QString longJapanese = QString(200, QChar(0x3042)) + QStringLiteral(".txt"); // 600 bytes
    test::writeAll(tnefFile, tnefWith({longName, longName, longJapanese}));
    tnef::TnefExtractReport report;
    auto written = tnef::extractTnef(tnefFile, dir.filePath("out"), 0, &report);
    ASSERT_TRUE(written.ok()) << written.errorText().toStdString();
    ASSERT_EQ(written->size(), 3);
    EXPECT_TRUE(report.renameFailures.isEmpty()) << report.renameFailures.join('\n').toStdString();
    for (const QString& name : *written) {
        EXPECT_LE(QFile::encodeName(name).size(), 255) << name.size();
        EXPECT_FALSE(name.startsWith(QStringLiteral("Untitled"))) << name.toStdString();
    }
    EXPECT_TRUE((*written)[0].startsWith(QStringLiteral("nnnn")) && (*written)[0].endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE((*written)[1].endsWith(QStringLiteral("1.pdf"))) << (*written)[1].toStdString(); // numbered, still fits
    EXPECT_NE((*written)[0], (*written)[1]);
    EXPECT_TRUE((*written)[2].startsWith(QChar(0x3042)) && (*written)[2].endsWith(QStringLiteral(".txt")));
    // The file under the shortened Japanese name still holds its original bytes, so shortening
    // changed only the name.
    EXPECT_EQ(test::readAll(QDir(dir.filePath("out")).filePath((*written)[2])), "data of " + longJapanese.toUtf8());
}
