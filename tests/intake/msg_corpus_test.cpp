// The Outlook item reader over the shared sample corpus (skipped without it): every file is
// read without a crash, and the values the source projects assert come out (msg/EXPECTED.tsv).
#include "IntakeTestEnv.h"
#include "intake/HeadlessReader.h"
#include "intake/msg/CompressedRtf.h"
#include "intake/msg/MsgItem.h"
#include "intake/msg/RtfHtml.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;

namespace {

// Returns the msg subfolder of the shared corpus, or an empty string when test::corpusDir() gives
// none; each test skips when the folder is empty or missing.
QString msgDir()
{
    const QString corpus = test::corpusDir();
    // The empty check stops QDir from resolving a bare "msg" against the working directory when no
    // corpus is set.
    return corpus.isEmpty() ? QString() : QDir(corpus).filePath(QStringLiteral("msg"));
}

// Which value of a read result a row checks; valueOf maps each one to a field of
// HeadlessReadResult.
enum class Field { Subject, SenderName, SenderAddress, Body, Html, Attachments };
// How the value is compared with the expected text: Exact is equality, StartsWith and Contains are
// prefix and substring tests, and Lacks is Contains negated.
enum class Match { Exact, StartsWith, Contains, Lacks };

// One row: a corpus file name, the field to inspect, how to compare it, and the expected text in
// UTF-8.
struct Expectation {
    const char* file;
    Field field;
    Match match;
    // For Attachments, an empty value means the file must list no attachments, because joining an
    // empty list gives an empty string.
    const char* value; // attachments: joined with "|"
};

// Rows for one file sit next to each other, because AgreesWithTheSourceProjects reads a file again
// only when the name differs from the previous row. A file whose rows were spread apart would be
// read once per run of rows.
const Expectation kExpected[] = {
    {"poi_simple_test_msg.msg", Field::Subject, Match::Exact, "test message"},
    {"poi_simple_test_msg.msg", Field::SenderName, Match::Exact, "Travis Ferguson"},
    {"poi_simple_test_msg.msg", Field::Body, Match::StartsWith, "This is a test message."},
    {"poi_quick.msg", Field::Subject, Match::Exact, "Test the content transformer"},
    {"poi_quick.msg", Field::SenderName, Match::Exact, "Kevin Roast"},
    {"poi_quick.msg", Field::Body, Match::StartsWith, "The quick brown fox jumps over the lazy dog"},
    {"poi_quick.msg", Field::Attachments, Match::Exact, ""},
    {"poi_outlook_30_msg.msg", Field::Subject, Match::Exact, "IN-SPIRE servers going down for a bit, back up around 8am"},
    {"poi_outlook_30_msg.msg", Field::Body, Match::StartsWith,
     "I am shutting down the IN-SPIRE servers now for 30ish minutes.\n\n"},
    {"poi_outlook_30_msg.msg", Field::Html, Match::StartsWith,
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>"},
    {"poi_attachment_test_msg.msg", Field::Subject, Match::Exact, "test pièce jointe 1"},
    {"poi_attachment_test_msg.msg", Field::Body, Match::StartsWith, "contenu"},
    {"poi_attachment_test_msg.msg", Field::Attachments, Match::Exact, "test-unicode.doc|pj1.txt"},
    {"poi_attachment_msg_pdf.msg", Field::Attachments, Match::Exact, "Test Attachment.msg|smbprn.00009008.KdcPjl.pdf"},
    {"poi_attachment_msg_inlineImg.msg", Field::Attachments, Match::Exact,
     "image001.png|image002.png|image003.png|image006.jpg"},
    {"poi_attachment_msg_inlineImg.msg", Field::Html, Match::Contains, "cid:image001.png@01D0A524.96D40F30"},
    {"poi_58214_with_attachment.msg", Field::Body, Match::Contains, "ante in lacinia euismod"},
    {"poi_58214_with_attachment.msg", Field::Body, Match::Lacks, "Lorem ipsum dolor sit"},
    {"poi_58214_extracted_attachment.msg", Field::Body, Match::StartsWith, "Lorem ipsum dolor sit"},
    {"poi_no_recipient_address.msg", Field::SenderName, Match::Exact, "Microsoft Outlook 2003 Team"},
    {"poi_example_received_unicode.msg", Field::Body, Match::StartsWith, "..less you are Nick....."},
    {"poi_example_received_regular.msg", Field::SenderName, Match::Exact, "Mike Farman"},
    {"poi_example_received_regular.msg", Field::Subject, Match::Exact, "This is a test message please ignore"},
    {"poi_cyrillic_message.msg", Field::Subject, Match::StartsWith, "Автоматический ответ подсистемы обмена данными"},
    {"poi_chinese-traditional.msg", Field::SenderName, Match::Exact, "Tests Chang@FT (張毓倫)"},
    {"poi_chinese-traditional.msg", Field::Body, Match::Contains, "( MSG 格式測試 )"},
    {"poi_chinese-traditional.msg", Field::Html, Match::Contains, "text/html; charset=big5"},
    {"poi_ASCII_CP1251_LCID1049.msg", Field::Subject, Match::Exact, "Subject автоматически Subject"},
    {"poi_ASCII_CP1251_LCID1049.msg", Field::Body, Match::Exact, "Body автоматически Body"},
    {"poi_ASCII_CP1251_LCID1049.msg", Field::Html, Match::Contains, "<body>HTML автоматически</body>"},
    {"poi_ASCII_UTF-8_CP1252_LCID1031.msg", Field::Subject, Match::Exact, "Subject öäü Subject"},
    {"poi_ASCII_UTF-8_CP1252_LCID1031.msg", Field::Body, Match::Exact, "Body öäü Body"},
    {"poi_ASCII_UTF-8_CP1252_LCID1031_HTML.msg", Field::Html, Match::Contains, "<body>HTML öäü</body>"},
    {"poi_HTMLBodyBinary_UTF-8.msg", Field::Subject, Match::Exact, "Subject öäü Subject"},
    {"poi_HTMLBodyBinary_UTF-8.msg", Field::Html, Match::Contains, "<body>HTML öäü</body>"},
    {"poi_HTMLBodyBinary_CP1251.msg", Field::Html, Match::Contains, "<body>HTML автоматически</body>"},
    {"poi_keywords.msg", Field::Subject, Match::Exact, "Test Keywords"},
    {"poi_logsat.com_signatures_valid.msg", Field::Body, Match::StartsWith, "This is a valid digitally signed email."},
    {"msgextractor_unicode.msg", Field::Subject, Match::Exact, "Test for TIF files"},
    {"msgextractor_unicode.msg", Field::SenderName, Match::Exact, "Brian Zhou"},
    {"msgextractor_unicode.msg", Field::Attachments, Match::Exact, "import OleFileIO.tif|raised value error.tif"},
    {"msgextractor_strangeDate.msg", Field::Subject, Match::Exact, "MSG Test File"},
    {"outlookparser_HTML_mail_with_replyto_and_attachment_and_embedded_image.msg", Field::Subject, Match::Exact, "hey"},
    {"outlookparser_HTML_mail_with_replyto_and_attachment_and_embedded_image.msg", Field::Body, Match::StartsWith,
     "We should meet up!"},
    {"outlookparser_HTML_mail_with_replyto_and_attachment_and_embedded_image.msg", Field::Html, Match::Exact,
     "<b>We should meet up!</b><img src=\"cid:thumbsup\">"},
    {"outlookparser_HTML_mail_with_replyto_and_attachment_and_embedded_image.msg", Field::Attachments, Match::Exact,
     "thumbsup|dresscode.txt|location.txt"},
    {"outlookparser_testgetmsgAttch.msg", Field::Subject, Match::Exact, "测试多人邮件抄送msg格式"},
    {"outlookparser_testgetmsgAttch.msg", Field::SenderAddress, Match::Exact, "zhangtianhua@longestech.com"},
    {"outlookparser_testgetmsgAttch.msg", Field::Body, Match::StartsWith, "AAAAAAAAAAAAAAAAAAAAAAAA"},
    {"outlookparser_testgetmsgAttch.msg", Field::Attachments, Match::Exact, "剑来.jpg|test mail.msg"},
    {"outlookparser_nested_simple_mail.msg", Field::Subject, Match::Exact, "outlookmsg2html Testmail"},
    {"outlookparser_nested_simple_mail.msg", Field::SenderName, Match::Exact, "REISINGER Emanuel"},
    {"outlookparser_nested_simple_mail.msg", Field::Body, Match::StartsWith, "Mail in mail."},
    {"outlookparser_nested_simple_mail.msg", Field::Attachments, Match::Exact, "outlookmsg2html Testmail.msg"},
    {"outlookparser_attachment_with_a_bracket_in_the_name.msg", Field::Attachments, Match::Exact, "Attachment[1.pdf"},
    {"outlookparser_attachment_with_a_bracket_in_the_name.msg", Field::SenderName, Match::Exact, ""},
    {"outlookparser_attachment_with_a_bracket_in_the_name.msg", Field::Body, Match::StartsWith,
     "Dummy text. Btw, the pdf is actually a .txt"},
    {"outlookparser_tst_unicode.msg", Field::Subject, Match::Exact, "Testcase"},
    {"outlookparser_tst_unicode.msg", Field::SenderAddress, Match::Exact, "m.kalejs@outlook.com"},
    {"outlookparser_tst_unicode.msg", Field::Body, Match::StartsWith,
     "-/-\nChar-å-Char\n-/-\nChar-Å-Char\n-/-\nChar-ø-Char\n-/-\nChar-Ø-Char\n-/-\nChar-æ-Char\n-/-\nChar-Æ-Char"},
    {"outlookparser_simple_email_with_TO_and_CC_single.msg", Field::Body, Match::StartsWith,
     "Just a test to get an email with one cc recipient."},
    {"outlookparser_simple_email_with_TO_and_CC_multiple.msg", Field::Body, Match::StartsWith,
     "Just a test to get an email with multiple to/cc/bcc recipients."},
    {"outlookparser_S_MIME_test_message_encrypted.msg", Field::Attachments, Match::Exact, "smime.p7m"},
    {"outlookparser_S_MIME_test_message_signed_and_encrypted.msg", Field::Attachments, Match::Exact, "smime.p7m"},
    {"outlookparser_chinese_message_garbled.msg", Field::Subject, Match::Exact, "测试邮件"},
    {"outlookparser_chinese_message_garbled.msg", Field::Attachments, Match::Exact, "image001.png"},
};

// Picks the text a Field names out of a headless read: fixed indexes of the shown edits for
// subject, sender name and sender address, the editor text for the body, the HTML, and the
// attachment names joined with "|" in result order.
QString valueOf(const HeadlessReadResult& r, Field f)
{
    switch (f) {
    case Field::Subject: return r.shown.edits[7];
    case Field::SenderName: return r.shown.edits[3];
    case Field::SenderAddress: return r.shown.edits[4];
    case Field::Body: return r.shown.editorText;
    // Having no HTML gives the same empty string as an empty HTML view, so an Exact "" row cannot
    // tell the two apart.
    case Field::Html: return r.html.value_or(QString());
    case Field::Attachments: return r.attachments.join(QLatin1Char('|'));
    }
    // Reached only for a value outside the enumeration; it keeps every path returning.
    return {};
}

} // namespace

// Reads every .msg file in name order, each with its own environment, and checks that the file is
// readable and leaves no working file behind.
TEST(MsgCorpus, EveryFileReadsWithoutCrash)
{
    const QString dir = msgDir();
    if (dir.isEmpty() || !QDir(dir).exists())
        GTEST_SKIP() << "no sample corpus";
    // Sorting by name keeps the order of failures the same from run to run.
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name);
    // With fewer than 50 files the corpus counts as partial, and the test fails instead of passing
    // on a handful of files.
    ASSERT_GE(files.size(), 50);
    for (const QString& name : files) {
        // A new environment for each file, so workingFiles() counts only what this one read left
        // behind.
        test::IntakeEnv env;
        const HeadlessReadResult r = readMailFile(env.ctx, QDir(dir).filePath(name));
        // Only the minimised fuzzer files may be unreadable.
        if (!name.contains(QLatin1String("clusterfuzz")))
            EXPECT_TRUE(r.readable) << name.toStdString() << ": " << r.error.toStdString();
        // The working copies are gone afterwards.
        EXPECT_TRUE(env.workingFiles().isEmpty()) << name.toStdString();
    }
}

// Checks each kExpected row against a read of its file, and reuses one read for consecutive rows
// that name the same file.
TEST(MsgCorpus, AgreesWithTheSourceProjects)
{
    const QString dir = msgDir();
    if (dir.isEmpty() || !QDir(dir).exists())
        GTEST_SKIP() << "no sample corpus";
    // lastFile starts empty, so the first row always triggers a read.
    QString lastFile;
    HeadlessReadResult r;
    for (const Expectation& e : kExpected) {
        const QString file = QString::fromUtf8(e.file);
        if (file != lastFile) {
            // The environment lives only for the read; the checks that follow use r alone.
            test::IntakeEnv env;
            r = readMailFile(env.ctx, QDir(dir).filePath(file));
            lastFile = file;
            // ASSERT ends the whole test at the first unreadable file, since its remaining rows
            // would only report mismatches against an empty result.
            ASSERT_TRUE(r.readable) << e.file;
        }
        const QString value = valueOf(r, e.field);
        const QString expected = QString::fromUtf8(e.value);
        switch (e.match) {
        case Match::Exact: EXPECT_EQ(value, expected) << e.file; break;
        // A failed prefix check prints the first 200 characters of the value, and a failed
        // substring check prints the expected text.
        case Match::StartsWith: EXPECT_TRUE(value.startsWith(expected)) << e.file << ": " << value.left(200).toStdString(); break;
        case Match::Contains: EXPECT_TRUE(value.contains(expected)) << e.file << ": " << expected.toStdString(); break;
        case Match::Lacks: EXPECT_FALSE(value.contains(expected)) << e.file << ": " << expected.toStdString(); break;
        }
    }
}

// Checks two compressed RTF blobs against their stored decompressed output, and one RTF holding
// encapsulated HTML against its expected HTML, all taken from the rtf subfolder.
TEST(MsgCorpus, CompressedRtfBlobsAndJapaneseEncapsulatedHtml)
{
    const QString dir = msgDir();
    if (dir.isEmpty() || !QDir(dir).exists())
        GTEST_SKIP() << "no sample corpus";
    const QDir rtf(QDir(dir).filePath(QStringLiteral("rtf")));
    // When a file cannot be opened, the lambda records a non-fatal failure and returns empty
    // bytes, so the comparisons still run and fail.
    auto read = [&](const QString& name) {
        QFile f(rtf.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    };
    // The expected files were stored with their line ends turned into LF CR: compare without CR.
    auto noCr = [](QByteArray b) { return b.replace('\r', QByteArray()); };
    for (const char* blob : {"msgreader_LZFu.bin", "msgreader_MELA.bin"}) {
        const QString name = QString::fromLatin1(blob);
        // A failed decompression becomes empty bytes and fails the comparison instead of stopping
        // the test.
        EXPECT_EQ(noCr(msg::decompressRtf(read(name)).value_or(QByteArray())),
                  noCr(read(name + QStringLiteral(".expected.rtf"))))
            << blob;
    }
    const std::optional<QString> html = msg::htmlFromRtf(read(QStringLiteral("msgreader_Issue332.rtf")));
    ASSERT_TRUE(html.has_value());
    const QString expected = QString::fromUtf8(read(QStringLiteral("msgreader_Issue332.rtf.expected.html")));
    // squeeze removes CR and LF, then trims and collapses runs of whitespace, so only the order of
    // text and tags counts, not the layout. Lines are joined with no space between them.
    auto squeeze = [](QString s) { return s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).simplified(); };
    EXPECT_EQ(squeeze(*html), squeeze(expected));
}

// For each file, saves every embedded message attachment as a file of its own, reads that file
// back, and checks the subject of the embedded item.
TEST(MsgCorpus, EmbeddedItemsSavedAsFilesOfTheirOwnReadAgain)
{
    const QString dir = msgDir();
    if (dir.isEmpty() || !QDir(dir).exists())
        GTEST_SKIP() << "no sample corpus";
    struct Case {
        const char* file;
        const char* subject; // of the embedded item
    };
    const Case cases[] = {
        {"poi_attachment_msg_pdf.msg", "Test Attachment"},
        {"outlookparser_nested_simple_mail.msg", "outlookmsg2html Testmail"},
        {"outlookparser_testgetmsgAttch.msg", "test mail"},
        {"msgreader_EmailWithInnerMailAndAttachments.msg", "Inner mail"},
        {"poi_58214_with_attachment.msg", "Test mail attachment"},
    };
    for (const Case& c : cases) {
        // openFile returns a Result, and ASSERT stops the test here if the outer item cannot be
        // opened.
        Result<std::shared_ptr<msg::MsgItem>> item = msg::MsgItem::openFile(QDir(dir).filePath(QString::fromUtf8(c.file)));
        ASSERT_TRUE(item.ok()) << c.file;
        int saved = 0;
        // Attachments are numbered from 1 up to attachmentCount(), inclusive.
        for (int n = 1; n <= (*item)->attachmentCount(); ++n) {
            const msg::MsgAttachment& a = (*item)->attachment(n);
            if (!a.isEmbeddedMessage())
                continue;
            // A new temporary directory for each attachment, removed when it goes out of scope at
            // the end of the loop body.
            QTemporaryDir out;
            const QString path = out.filePath(QStringLiteral("embedded.msg"));
            ASSERT_TRUE(a.saveAsFile(path).ok()) << c.file;
            test::IntakeEnv env;
            const HeadlessReadResult r = readMailFile(env.ctx, path);
            ASSERT_TRUE(r.readable) << c.file << ": " << r.error.toStdString();
            // Index 7 is the slot that valueOf uses for the subject.
            EXPECT_EQ(r.shown.edits[7], QString::fromUtf8(c.subject)) << c.file;
            // For this one file, the saved embedded item must also read exactly like the copy
            // stored alone in the corpus: the same edits, editor text and HTML.
            if (QByteArray(c.file) == "poi_58214_with_attachment.msg") {
                // The same item as the project saved it alone.
                test::IntakeEnv env2;
                // A separate environment, so this second read starts from nothing left by the
                // first.
                const HeadlessReadResult alone =
                    readMailFile(env2.ctx, QDir(dir).filePath(QStringLiteral("poi_58214_extracted_attachment.msg")));
                EXPECT_EQ(r.shown.edits, alone.shown.edits);
                EXPECT_EQ(r.shown.editorText, alone.shown.editorText);
                EXPECT_EQ(r.html, alone.html);
            }
            ++saved;
        }
        // Each listed file must hold at least one embedded item; otherwise the loop would pass
        // without checking anything.
        EXPECT_GE(saved, 1) << c.file;
    }
}
