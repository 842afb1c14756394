// The reader reads a file once and keeps only what the display needs: the source memos of a
// huge file hold its start and say so, parts are decoded in one pass over the file's own
// bytes, the store gets the file's bytes exactly, and no working folder appears for a message
// that writes nothing.
#include "IntakeTestEnv.h"
#include "intake/HeadlessReader.h"
#include "intake/IntakeTexts.h"
#include "intake/MimeMessage.h"
#include "intake/ParseAhead.h"
#include "intake/ReaderSession.h"
#include "intake/SourceMemo.h"
#include "intake/TextCodec.h"
#include "store/MessageRecord.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;

namespace {

// raw is read with the byte bound limit, and lines and shown are the lines and the byte count the
// memo should keep.
struct MemoCase {
    const char* what;
    QByteArray raw;
    qsizetype limit;
    QStringList lines;
    qsizetype shown;
};

// The seed makes the bytes the same on every run, so a decoding failure can be repeated.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out)
        c = char(gen.bounded(256));
    return out;
}

// Base64 in lines of 76 characters, each ended by eol.
QByteArray base64Lines(const QByteArray& data, const QByteArray& eol)
{
    // Splits into 76-character lines, the last one shorter, and puts eol after each, so both
    // line-end styles can be tested.
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + eol;
    return out;
}

} // namespace

TEST(SourceMemo, HoldsTheStartOfAHugeFileInWholeLinesAndCharacters)
{
    const QByteArray aAI = QByteArray("a") + QString::fromUtf8("あい").toUtf8(); // 1 + 3 + 3 bytes
    // Cut after the last LF: the first 6 bytes end inside "ccc", so the memo goes back to the LF
    // at byte 5 and keeps "a" and "bb". A CR ending the prefix counts as a line end even though
    // its LF lies past the bound.
    const MemoCase cases[] = {
        {"within the bound", "a\r\nb\r\n", 100, {"a", "b"}, 6},
        {"exactly the bound", "ab\ncd", 5, {"ab", "cd"}, 5},
        {"cut after the last LF", "a\nbb\nccc\n", 6, {"a", "bb"}, 5},
        {"cut after a CR", "ab\r\ncd\r\nef", 7, {"ab", "cd"}, 7},
        {"old Macintosh line ends", "ab\rcd\ref", 6, {"ab", "cd"}, 6},
        {"one long line: before a split character", aAI, 3, {"a"}, 1},
        {"one long line: a character that fits whole", aAI, 4, {QString::fromUtf8("aあ")}, 4},
        {"empty file", "", 10, {}, 0},
    };
    for (const MemoCase& c : cases) {
        const SourceMemo memo = sourceMemo(c.raw, c.limit);
        EXPECT_EQ(memo.lines, c.lines) << c.what;
        EXPECT_EQ(memo.shownBytes, c.shown) << c.what;
        EXPECT_EQ(memo.totalBytes, c.raw.size()) << c.what;
        EXPECT_EQ(memo.isCut(), c.shown < c.raw.size()) << c.what;

        // With 1, memo2 is expected to start from the second line; when the source is cut, both
        // memos get the same note as their last line.
        const SourceMemos memos = sourceMemos(memo, 1);
        const QString note = texts::sourceCutNote(c.raw.size(), c.shown);
        EXPECT_EQ(memos.memo1, memo.isCut() ? c.lines + QStringList{note} : c.lines) << c.what;
        EXPECT_EQ(memos.memo2, memo.isCut() ? c.lines.mid(1) + QStringList{note} : c.lines.mid(1)) << c.what;
    }
}

TEST(LeanReader, AHugeSourceIsShownAsABoundedPrefixWithTheNoteButTheTextWhole)
{
    // A plain text message a little over the bound, and one a little under it.
    for (const qsizetype bodyLines : {qsizetype(kSourceMemoBytes / 10 + 5000), qsizetype(kSourceMemoBytes / 10 - 100)}) {
        QByteArray raw = "From: a@example.jp\r\nSubject: big\r\nDate: Mon, 9 Dec 2024 10:11:12 +0900\r\n\r\n";
        for (qsizetype i = 0; i < bodyLines; ++i)
            raw += QByteArray::number(1000000 + i) + "\r\n"; // 9 bytes a line
        test::IntakeEnv env;
        MessageDisplay display;
        ReaderSession session(env.ctx, display);
        session.reader.attachmentDelayMs = 0;
        session.reader.ReadEmlFile(env.file(QStringLiteral("big.eml"), raw));

        const bool cut = raw.size() > kSourceMemoBytes;
        // Called without a limit, so the default bound applies; the display must show the same
        // prefix.
        const SourceMemo expected = sourceMemo(raw);
        ASSERT_EQ(expected.isCut(), cut);
        QStringList memo1 = splitLines(QString::fromUtf8(raw.first(expected.shownBytes)));
        // Memo2 leaves out the three header fields.
        QStringList memo2 = memo1.mid(3);
        if (cut) {
            EXPECT_LE(expected.shownBytes, kSourceMemoBytes);
            const QString note = texts::sourceCutNote(raw.size(), expected.shownBytes);
            EXPECT_TRUE(note.contains(QString::number(raw.size()))) << note.toStdString();
            memo1 << note;
            memo2 << note;
        } else {
            // Three fields, the empty line and the body lines; the final CR LF adds no empty line.
            EXPECT_EQ(memo1.size(), bodyLines + 4); // three fields, the empty line, the body
        }
        EXPECT_EQ(display.Memo1, memo1);
        EXPECT_EQ(display.Memo2, memo2);
        // The editor gets every body line even when the source memos are cut.
        EXPECT_EQ(display.editorLines().size(), bodyLines); // the message itself is not cut
        EXPECT_EQ(display.editorLines().last(), QString::number(1000000 + bodyLines - 1));
        // A message saved from the memo (its file gone) is the whole file all the same.
        EXPECT_TRUE(display.memo1Text() == splitLines(QString::fromUtf8(raw)).join(QLatin1Char('\n')));
        // Clearing the display also drops the kept file text, so memo1Text is empty afterwards.
        session.reader.ClearMsgDisp();
        EXPECT_TRUE(display.memo1Text().isEmpty());
    }
}

TEST(LeanReader, PartsAreDecodedWholeAcrossReadChunks)
{
    // 307207 bytes is not a multiple of 3, so the base64 ends with padding and the decoder must
    // handle the final group.
    const QByteArray binary = randomBytes(300 * 1024 + 7, 15);
    QByteArray qpText;
    QByteArray qpEncoded;
    for (int i = 0; i < 30000; ++i) { // "あ" as =E3=81=82 with soft line breaks: > 64 KB encoded
        qpText += QString::fromUtf8("行あ").toUtf8() + QByteArray::number(i) + "\n";
        // The soft line break falls between the bytes of あ, so one character has to be put back
        // together across lines.
        qpEncoded += "=E8=A1=8C=E3=81=\n=82" + QByteArray::number(i) + "\n";
    }
    struct Case {
        const char* what;
        QByteArray encoding;
        QByteArray body;
        QByteArray expected;
    };
    const Case cases[] = {
        {"base64, CR LF lines", "base64", base64Lines(binary, "\r\n"), binary},
        {"base64, LF lines", "base64", base64Lines(binary, "\n"), binary},
        {"quoted-printable", "quoted-printable", qpEncoded, qpText},
        {"7bit", "7bit", "plain words\nand more\n", "plain words\nand more\n"},
    };
    for (const Case& c : cases) {
        const QByteArray raw = "From: a@example.jp\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
                               "--b\nContent-Type: text/plain\n\nhello\n"
                               "--b\nContent-Type: application/octet-stream; name=\"x.bin\"\nContent-Transfer-Encoding: "
            + c.encoding + "\n\n" + c.body + "\n--b--\n";
        const auto msg = MimeMessage::fromBytes(raw);
        ASSERT_EQ(msg->parts().size(), 2) << c.what;
        const QByteArray& content = msg->parts()[1].content;
        // The line break before the delimiter belongs to the delimiter.
        EXPECT_EQ(content.size(), c.expected.size()) << c.what;
        EXPECT_TRUE(content == c.expected) << c.what;
    }
}

TEST(LeanReader, TheStoreGetsTheFilesBytesAndTheFieldsTheDisplayShows)
{
    // Files whose parsing copy differs from the file (CR line ends, a blank before the first
    // field) among ordinary ones: the stored bytes are always the file's.
    const QByteArray cases[] = {
        "From: Taro <taro@example.jp>\r\nTo: Hanako <hanako@example.jp>\r\nSubject: =?UTF-8?B?5bGx55Sw?=\r\n"
        "Message-ID: <p.1@example.jp>\r\nDate: Mon, 9 Dec 2024 10:11:12 +0900\r\n\r\nline one\r\nline two\r\n",
        "From: a@example.jp\rMessage-ID: <cr.1@example.jp>\rDate: Mon, 9 Dec 2024 10:11:12 +0900\r\rbody\rmore\r",
        " From: a@example.jp\nMessage-ID: <blank.1@example.jp>\nDate: Mon, 9 Dec 2024 10:11:12 +0900\n\nbody\n",
        "From: a@example.jp\nMessage-ID: <html.1@example.jp>\nDate: Mon, 9 Dec 2024 10:11:12 +0900\n"
        "Content-Type: text/html; charset=utf-8\n\n<p>hi</p>\n",
        "From: a@example.jp\nMessage-ID: <att.1@example.jp>\nDate: Mon, 9 Dec 2024 10:11:12 +0900\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain; charset=iso-2022-jp\n\n"
        "\x1b$B%F%9%H\x1b(B\n--b\nContent-Type: application/pdf; name=\"a.pdf\"\nContent-Transfer-Encoding: base64\n\n"
        "JVBERi0=\n--b--\n",
    };
    int n = 0;
    for (const QByteArray& raw : cases) {
        const QString what = QStringLiteral("case %1").arg(n++);
        test::IntakeEnv env;
        const QString path = env.file(QStringLiteral("m.eml"), raw);

        MessageDisplay display;
        ReaderSession session(env.ctx, display);
        session.reader.attachmentDelayMs = 0;
        env.ctx.MessageFile = path;
        session.reader.ReadEmlFile(path);
        shell::ShownMessage shown = display.shownMessage(env.ctx.MDatType);
        shown.mailFile = path;
        // The display leaves mailData empty, so the store has to read mailFile.
        EXPECT_TRUE(shown.mailData.isNull()) << what.toStdString(); // the window's store reads the file
        const Result<store::StoredMessage> fromDisplay = store::prepareStoredMessage(shown);

        HeadlessReadOptions options;
        options.keepMailBytes = true;
        const HeadlessReadResult read = readMailFile(env.ctx, path, options);
        ASSERT_TRUE(read.readable) << what.toStdString();
        EXPECT_TRUE(read.shown.mailData == raw) << what.toStdString();
        const Result<store::StoredMessage> lean = store::prepareStoredMessage(read.shown);

        // Read and parsed ahead on another thread, as the bulk store reads: the same again.
        ParseAhead ahead({path});
        options.parsed = ahead.take(path);
        ASSERT_TRUE(options.parsed.has_value()) << what.toStdString();
        const HeadlessReadResult readAhead = readMailFile(env.ctx, path, options);
        ASSERT_TRUE(readAhead.readable) << what.toStdString();
        const Result<store::StoredMessage> parsedAhead = store::prepareStoredMessage(readAhead.shown);

        ASSERT_TRUE(fromDisplay.ok() && lean.ok() && parsedAhead.ok()) << what.toStdString();
        const store::StoredMessage& a = *fromDisplay;
        EXPECT_TRUE(a.mailDat == raw) << what.toStdString();
        EXPECT_FALSE(a.key.id.isEmpty()) << what.toStdString();
        for (const store::StoredMessage* b : {&*lean, &*parsedAhead}) {
            EXPECT_TRUE(b->mailDat == raw) << what.toStdString();
            EXPECT_EQ(a.key.id, b->key.id);
            EXPECT_EQ(a.key.date, b->key.date);
            // Each field compared through pointers to members; the names are spelled as the struct
            // spells them.
            for (auto field : {&store::StoredMessage::accountKey, &store::StoredMessage::senderName,
                               &store::StoredMessage::senderAddress, &store::StoredMessage::recieveName,
                               &store::StoredMessage::recieveAddress, &store::StoredMessage::subject,
                               &store::StoredMessage::dtype, &store::StoredMessage::ftype,
                               &store::StoredMessage::mailBody, &store::StoredMessage::fileName,
                               &store::StoredMessage::fileExt})
                EXPECT_EQ(a.*field, b->*field) << what.toStdString();
        }
    }
}

TEST(ParseAhead, HandsOverEachFileInTheListsOrderAndLeavesTheRestToTheCaller)
{
    test::IntakeEnv env;
    auto message = [](const char* subject) {
        return QByteArray("From: a@example.jp\nSubject: ") + subject + "\nDate: Mon, 9 Dec 2024 10:11:12 +0900\n\nbody\n";
    };
    const QString first = env.file(QStringLiteral("1.eml"), message("one"));
    const QString outlook = env.file(QStringLiteral("2.msg"), "not read here");
    const QString missing = QFileInfo(first).absolutePath() + QStringLiteral("/missing.eml");
    const QString pipe = QFileInfo(first).absolutePath() + QStringLiteral("/pipe.eml");
    // A FIFO under a mail name: opening it to read would block until a writer came, so ParseAhead
    // must not open it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString last = env.file(QStringLiteral("4.txt"), message("four"));

    // Files are handed over only in list order: the .msg item, the missing file and the pipe each
    // give nothing, and 4.txt is parsed even though its extension is not eml.
    ParseAhead ahead({first, outlook, missing, pipe, last});
    const std::optional<ParsedFile> one = ahead.take(first);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->path, QFileInfo(first).absoluteFilePath());
    EXPECT_TRUE(one->bytes == message("one"));
    EXPECT_EQ(one->message->subject(), QStringLiteral("one"));
    EXPECT_FALSE(ahead.take(outlook).has_value()); // an Outlook item is read by its own reader
    EXPECT_FALSE(ahead.take(missing).has_value()); // the caller meets the error itself
    EXPECT_FALSE(ahead.take(pipe).has_value());    // not a file: never opened (it would wait)
    EXPECT_FALSE(ahead.take(first).has_value());   // not the next file: nothing
    // Asking for first out of turn gave nothing but used up no entry, so last can still be taken.
    const std::optional<ParsedFile> four = ahead.take(last);
    ASSERT_TRUE(four.has_value());
    EXPECT_EQ(four->message->subject(), QStringLiteral("four"));
    EXPECT_FALSE(ahead.take(last).has_value()); // past the end

    // The reading of one file is not taken for another.
    HeadlessReadOptions options;
    // A parse made for another path is ignored: reading first still shows its own subject.
    options.parsed = *four;
    EXPECT_EQ(readMailFile(env.ctx, first, options).shown.edits[7], QStringLiteral("one"));

    // Stopped early, with files still to read: no hang.
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << first;
    // The object is destroyed while most of its 200 files are still unread, and that must not
    // block.
    ParseAhead early(many);
    EXPECT_TRUE(early.take(first).has_value());
}

TEST(LeanReader, NoWorkingFolderIsMadeForAMessageThatWritesNothing)
{
    const QByteArray cases[] = {
        "From: a@example.jp\nDate: Mon, 9 Dec 2024 10:11:12 +0900\n\nbody\n",
        "From: a@example.jp\nDate: Mon, 9 Dec 2024 10:11:12 +0900\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\nhi\n"
        "--b\nContent-Type: application/pdf; name=\"a.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERi0=\n--b--\n",
    };
    for (const QByteArray& raw : cases) {
        test::IntakeEnv env;
        // The folder is removed first, so any folder found afterwards must have been made by this
        // read.
        ASSERT_TRUE(QDir(env.ctx.workingFolder()).removeRecursively());
        const HeadlessReadResult read = readMailFile(env.ctx, env.file(QStringLiteral("m.eml"), raw));
        ASSERT_TRUE(read.readable);
        EXPECT_FALSE(QFileInfo::exists(env.ctx.workingFolder())) << raw.constData();
    }
}
