// The outgoing message: its structure, transfer encodings and encoded words, read back by
// Python's email package.
#include "SenderTestSupport.h"
#include "sender/OutgoingMessage.h"

#include <QRegularExpression>

using namespace lark;
using namespace lark::sender;

namespace {

// Returns the bytes up to and including the CR LF that ends the last header line; the +2 keeps
// that CR LF and drops the blank line after it.
QByteArray headerBlock(const QByteArray& mail)
{
    return mail.left(mail.indexOf("\r\n\r\n") + 2);
}

// The unfolded value of a top-level header as written.
QByteArray rawHeader(const QByteArray& mail, const QByteArray& name)
{
    QByteArray block = headerBlock(mail);
    // Continuation lines start with a blank, so joining them turns a folded header back into one
    // line.
    block.replace("\r\n ", " ");
    // Splitting on '\n' leaves each line's '\r', and trimmed() removes it along with the blank
    // after the colon.
    for (const QByteArray& line : block.split('\n'))
        if (line.startsWith(name + ":"))
            return line.mid(name.size() + 1).trimmed();
    // If no header has this name, the result is an empty array.
    return {};
}

// Python returns the decoded text with CR LF line ends, while the bodies set here use "\n", so the
// line ends are turned back before comparing.
QString expectedText(const QString& body)
{
    QString t = body;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

} // namespace

// The body fits both charsets, so each run keeps the charset it asked for and the text goes in one
// base64 part.
TEST(OutgoingMessage, TextOnlyIsOneBase64PartInTheChosenCharset)
{
    for (const char* charset : {kCharsetJis, kCharsetUtf8}) {
        OutgoingMessage m;
        m.senderName = QStringLiteral("山田 太郎");
        m.senderAddress = QStringLiteral("taro@example.jp");
        m.recipientAddress = QStringLiteral("hanako@example.com");
        m.subject = QStringLiteral("ご案内〜新製品のお知らせ（第２回）");
        m.body = QStringLiteral("花子 様\nいつもお世話になっております。\n山田です。\n");
        m.charset = QString::fromLatin1(charset);
        // The result is tested with ok() before its fields are read through ->.
        auto built = buildOutgoingMessage(m);
        ASSERT_TRUE(built.ok()) << built.errorText().toStdString();
        EXPECT_EQ(built->charset, QString::fromLatin1(charset));
        const QByteArray& mail = built->bytes;

        // Subject and sender name as "B" encoded words in the message's charset, words of at most
        // 75 characters; the recipient is the bare address.
        const QByteArray subject = rawHeader(mail, "Subject");
        EXPECT_TRUE(subject.startsWith("=?" + QByteArray(charset) + "?B?")) << subject.toStdString();
        for (const QByteArray& word : subject.split(' '))
            EXPECT_LE(word.size(), 66);
        EXPECT_TRUE(rawHeader(mail, "From").startsWith("=?" + QByteArray(charset) + "?B?"));
        EXPECT_EQ(rawHeader(mail, "To"), QByteArray("hanako@example.com"));
        // Every header byte must be 7-bit, so all non-ASCII text has to be inside encoded words.
        for (const QByteArray& line : headerBlock(mail).split('\n'))
            for (char c : line)
                EXPECT_LT(uchar(c), 0x80) << "8-bit byte in the header";

        // Python's email package parses the message and reports decoded headers, parts and any
        // defects it found.
        const QJsonObject py = test::decodeBytesWithPython(mail);
        EXPECT_EQ(py["subject"].toString(), m.subject);
        EXPECT_EQ(py["from_name"].toString(), m.senderName);
        EXPECT_EQ(py["from_address"].toString(), m.senderAddress);
        EXPECT_EQ(py["to"].toString(), m.recipientAddress);
        EXPECT_EQ(py["content_type"].toString(), QStringLiteral("text/plain"));
        EXPECT_FALSE(py["date"].toString().isEmpty());
        // The Message-ID carries the sender address's domain.
        EXPECT_TRUE(py["message_id"].toString().contains(QStringLiteral("@example.jp")));
        EXPECT_EQ(py["mime_version"].toString(), QStringLiteral("1.0"));
        const QJsonArray parts = py["parts"].toArray();
        ASSERT_EQ(parts.size(), 1);
        const QJsonObject text = parts[0].toObject();
        // Python reports the charset parameter in lower case.
        EXPECT_EQ(text["charset"].toString(), QString::fromLatin1(charset).toLower());
        EXPECT_EQ(text["transfer_encoding"].toString().toLower(), QStringLiteral("base64"));
        EXPECT_EQ(expectedText(text["text"].toString()), m.body);
        EXPECT_TRUE(py["defects"].toArray().isEmpty());
        // The base64 text carries CR LF line ends.
        const qsizetype bodyStart = mail.indexOf("\r\n\r\n") + 4;
        EXPECT_TRUE(QByteArray::fromBase64(mail.mid(bodyStart)).contains("\r\n"));
    }
}

TEST(OutgoingMessage, FilesMakeAMultipartWithTheTextFirstAndBase64Attachments)
{
    QTemporaryDir dir;
    // The long Japanese file name has to be carried in encoded words; data,1.bin has a comma
    // inside a parameter value.
    const QString pdf = dir.filePath(QStringLiteral("見積書（2026年度）とても長いファイル名の添付ファイルです.pdf"));
    const QString bin = dir.filePath(QStringLiteral("data,1.bin"));
    QByteArray pdfBytes("%PDF-1.4\n");
    pdfBytes += QByteArray(3000, '\x07');
    QByteArray binBytes;
    // The .bin holds every byte value 0–255 twice, so any byte the encoding changed would show.
    for (int i = 0; i < 512; ++i)
        binBytes += char(i & 0xFF);
    test::writeAll(pdf, pdfBytes);
    test::writeAll(bin, binBytes);

    for (const char* charset : {kCharsetJis, kCharsetUtf8}) {
        OutgoingMessage m;
        // The sender name contains a comma, which must still decode as one display name.
        m.senderName = QStringLiteral("Sales, Brennick");
        m.senderAddress = QStringLiteral("sales@example.jp");
        m.recipientAddress = QStringLiteral("client@example.com");
        m.subject = QStringLiteral("Quotation");
        // The "=" and the 100-character line need escaping and soft line breaks in
        // quoted-printable.
        m.body = QStringLiteral("お見積りを添付します。\n= equals sign and a long line ") + QString(100, QChar('x')) + QStringLiteral("\n");
        m.charset = QString::fromLatin1(charset);
        // A missing file between two real ones is listed in skippedFiles, and the other two are
        // still attached in order.
        m.attachmentPaths = {pdf, dir.filePath(QStringLiteral("missing.txt")), bin};
        auto built = buildOutgoingMessage(m);
        ASSERT_TRUE(built.ok());
        EXPECT_EQ(built->skippedFiles, QStringList{dir.filePath(QStringLiteral("missing.txt"))});

        const QJsonObject py = test::decodeBytesWithPython(built->bytes);
        EXPECT_EQ(py["content_type"].toString(), QStringLiteral("multipart/mixed"));
        EXPECT_EQ(py["preamble"].toString().trimmed(), QStringLiteral("This is a multi-part message in MIME format"));
        EXPECT_EQ(py["subject"].toString(), QStringLiteral("Quotation"));
        EXPECT_EQ(py["from_name"].toString(), QStringLiteral("Sales, Brennick"));
        const QJsonArray parts = py["parts"].toArray();
        // The text part comes first, then one part per attached file.
        ASSERT_EQ(parts.size(), 3);
        const QJsonObject text = parts[0].toObject();
        EXPECT_EQ(text["content_type"].toString(), QStringLiteral("text/plain"));
        EXPECT_EQ(text["charset"].toString(), QString::fromLatin1(charset).toLower());
        // With attachments the text part is quoted-printable, while a text-only message is base64.
        EXPECT_EQ(text["transfer_encoding"].toString().toLower(), QStringLiteral("quoted-printable"));
        EXPECT_EQ(expectedText(text["text"].toString()), m.body);

        const QList<QPair<QString, QByteArray>> files{{QStringLiteral("見積書（2026年度）とても長いファイル名の添付ファイルです.pdf"), pdfBytes},
                                                      {QStringLiteral("data,1.bin"), binBytes}};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject a = parts[i + 1].toObject();
            EXPECT_EQ(a["content_type"].toString(), QStringLiteral("application/octet-stream"));
            EXPECT_EQ(a["disposition"].toString(), QStringLiteral("attachment"));
            EXPECT_EQ(a["transfer_encoding"].toString().toLower(), QStringLiteral("base64"));
            EXPECT_EQ(a["filename"].toString(), files[i].first);
            // Python reports each attachment's decoded content as hex, which must match the
            // written bytes exactly.
            EXPECT_EQ(QByteArray::fromHex(a["hex"].toString().toLatin1()), files[i].second);
        }
        // The Japanese file name is an encoded word in the message's charset, in both parameters.
        QByteArray unfolded = built->bytes;
        // Both blank- and tab-started continuation lines are unfolded, so a parameter split across
        // lines can be found whole.
        unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
        // The prefix needs a quoted parameter value that opens with an encoded word in the
        // message's charset.
        const QByteArray encoded = "=\"=?" + QByteArray(charset) + "?B?";
        EXPECT_TRUE(unfolded.contains("filename" + encoded)) << built->bytes.left(2000).toStdString();
        EXPECT_TRUE(unfolded.contains("name" + encoded));
        // An ASCII name with a comma stays a plain quoted string.
        EXPECT_TRUE(unfolded.contains("filename=\"data,1.bin\""));
    }
}

// No charset is set here, so the header is built with the default charset.
TEST(OutgoingMessage, LongSubjectsAreFoldedBetweenWholeEncodedWords)
{
    OutgoingMessage m;
    m.senderAddress = QStringLiteral("a@example.jp");
    m.recipientAddress = QStringLiteral("b@example.jp");
    // The subject has 60 あ, an ASCII run and 40 漢, far longer than one encoded word can carry.
    m.subject = QString(60, QChar(0x3042)) + QStringLiteral(" mixed ASCII ") + QString(40, QChar(0x6F22));
    m.body = QStringLiteral("x");
    auto built = buildOutgoingMessage(m);
    ASSERT_TRUE(built.ok());
    // Each line still holds the '\r' left by the split, so the 76-byte limit allows 75 visible
    // characters.
    for (const QByteArray& line : headerBlock(built->bytes).split('\n'))
        EXPECT_LE(line.size(), 76) << line.toStdString();
    EXPECT_EQ(test::decodeBytesWithPython(built->bytes)["subject"].toString(), m.subject);
    // Every word is a whole ISO-2022-JP text of its own (it ends back in ASCII).
    for (const QByteArray& word : rawHeader(built->bytes, "Subject").split(' ')) {
        // The encoded-word wrapping is stripped before the base64 is decoded. Each word must end
        // with ESC ( B, so no word leaves the shift state open for the next.
        const QByteArray payload = QByteArray::fromBase64(word.mid(15, word.size() - 17));
        EXPECT_TRUE(payload.endsWith("\x1B(B")) << word.toStdString();
    }
}

// The emoji and ① are outside ISO-2022-JP, so the whole message, the ASCII-safe subject included,
// switches to UTF-8.
TEST(OutgoingMessage, TextsIso2022JpCannotCarryAreSentInUtf8)
{
    OutgoingMessage m;
    m.senderName = QStringLiteral("Taro");
    m.senderAddress = QStringLiteral("a@example.jp");
    m.recipientAddress = QStringLiteral("b@example.jp");
    m.subject = QStringLiteral("お知らせ");
    m.body = QStringLiteral("絵文字 \U0001F600 と ①");
    m.charset = QString::fromLatin1(kCharsetJis);
    auto built = buildOutgoingMessage(m);
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built->charset, QString::fromLatin1(kCharsetUtf8));
    const QJsonObject py = test::decodeBytesWithPython(built->bytes);
    EXPECT_EQ(py["parts"].toArray()[0].toObject()["text"].toString(), m.body);
    EXPECT_EQ(py["subject"].toString(), m.subject);
    EXPECT_TRUE(rawHeader(built->bytes, "Subject").startsWith("=?UTF-8?B?"));
}

TEST(OutgoingMessage, EncodeHeaderTextLeavesPlainAsciiAlone)
{
    // Pure printable ASCII is returned as it is, even when the charset is ISO-2022-JP.
    EXPECT_EQ(encodeHeaderText(QStringLiteral("Plain subject 123"), QStringLiteral("ISO-2022-JP")),
              QByteArray("Plain subject 123"));
    // A tab is enough to make the text an encoded word.
    const QByteArray tab = encodeHeaderText(QStringLiteral("tab\there"), QStringLiteral("UTF-8"));
    EXPECT_TRUE(tab.startsWith("=?UTF-8?B?"));
    // mid(10, size − 12) drops the 10-byte "=?UTF-8?B?" and the 2-byte "?=", leaving only the
    // base64 text.
    EXPECT_EQ(QByteArray::fromBase64(tab.mid(10, tab.size() - 12)), QByteArray("tab\there"));
}
