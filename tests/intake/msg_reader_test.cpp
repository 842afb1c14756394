// The Outlook item reader over item files of our own: strings by code page, the header tab
// rules, times, bodies (plain, HTML, HTML inside compressed RTF), attachments, embedded
// messages saved as files of their own, and files that are no Outlook items.
#include "IntakeTestEnv.h"
#include "GpgTestHome.h"
#include "MsgFixture.h"
#include "intake/HeadlessReader.h"
#include "intake/IntakeTexts.h"
#include "intake/ReaderSession.h"
#include "intake/msg/CompressedRtf.h"
#include "intake/msg/MsgItem.h"
#include "intake/msg/RtfHtml.h"

#include <QTimeZone>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;
using lark::test::msgObject;

namespace {

// Delivery time used across the time tests, fixed in UTC. It is 01:02:03 UTC and is expected back
// as 10:02:03, nine hours later, in the shown local time.
const QDateTime kDelivered(QDate(2024, 12, 9), QTime(1, 2, 3), Qt::UTC);

// Bundles one intake context, one display and a reader session over them. Each case builds a fresh
// one, so nothing read earlier can leak into the next case.
struct MsgEnv {
    test::IntakeEnv env;
    MessageDisplay display;
    // The session is built from env.ctx and display, so it has to be declared after both members;
    // members are constructed in declaration order.
    ReaderSession session{env.ctx, display};

    // A zero attachment delay lets the reader finish attachment handling within ReadMsgFile, so
    // the checks right after a read see the final display.
    MsgEnv() { session.msgReader.attachmentDelayMs = 0; }

    // Writes the item into the working folder (where the intake puts it) and reads it.
    bool read(const test::MsgObject& item, const QString& name = QStringLiteral("item.msg"))
    {
        // The item is saved where the intake puts dropped files. The reader is then called with
        // that same path, and awk_MessageFile is set to it first, as the intake would.
        const QString path = QDir(env.ctx.workingFolder()).filePath(name);
        EXPECT_TRUE(item.save(path));
        env.ctx.awk_MessageFile = path;
        return session.msgReader.ReadMsgFile(path);
    }
    // Tests count the edits from 1 while the display indexes from 0. So edit(8) is
    // display.edit(7), the index the headless reader's edits[7] uses further down.
    QString edit(int n) const { return display.edit(n - 1); }
};

// A compressed RTF stream of only literal bytes, with its end marker.
QByteArray lzfuOfLiterals(const QByteArray& text)
{
    // Builds a stream of literals only, so the decompressor is tested without a matching
    // compressor. Each group is a control byte followed by up to eight items, and a set control
    // bit marks a reference instead of a literal.
    QByteArray body;
    // The decompressor's dictionary starts filled with the 207-byte preset, so the first written
    // byte lands at 207. Positions wrap at 4096, the dictionary size.
    int pos = 207; // write position after the preset
    qsizetype i = 0;
    bool ended = false;
    while (!ended) {
        uchar control = 0;
        QByteArray run;
        for (int bit = 0; bit < 8; ++bit) {
            if (i < text.size()) {
                run.append(text[i++]);
                pos = (pos + 1) % 4096;
            } else {
                // Once the text runs out, a reference pointing at the current write position
                // serves as the end marker. For an 18-byte text, pos ends at 225 (0xE1), so the
                // bytes are 0x0E and 0x10. They sit in the third group at bit 2, giving control
                // byte 0x04.
                control |= uchar(1 << bit);
                run.append(char(pos >> 4));
                run.append(char((pos & 0x0F) << 4));
                ended = true;
                // When the text length is a multiple of eight, the loop runs one more group that
                // holds only the marker, with control byte 0x01.
                break;
            }
        }
        body.append(char(control));
        body.append(run);
    }
    QByteArray header(16, '\0');
    // The first header field counts the body plus the 12 header bytes that follow it: raw size,
    // type and CRC.
    qToLittleEndian<quint32>(quint32(body.size() + 12), header.data());
    qToLittleEndian<quint32>(quint32(text.size()), header.data() + 4);
    header.replace(8, 4, "LZFu");
    // The CRC covers only the body after the 16-byte header. That is why damage to any body byte
    // must make decompression fail.
    qToLittleEndian<quint32>(msg::compressedRtfCrc(body.constData(), body.size()), header.data() + 12);
    return header + body;
}

} // namespace

TEST(CompressedRtf, PresetLiteralsReferencesAndDamage)
{
    // The preset size must match the start position 207 that lzfuOfLiterals assumes.
    EXPECT_EQ(msg::compressedRtfPreset().size(), 207);

    const QByteArray rtf = "{\\rtf1\\ansi hello}";
    const QByteArray packed = lzfuOfLiterals(rtf);
    ASSERT_TRUE(msg::decompressRtf(packed).has_value());
    EXPECT_EQ(*msg::decompressRtf(packed), rtf);

    // A reference into the preset: offset 0, length 6 gives "{\rtf1".
    QByteArray body;
    // Control bit 0 makes the next two bytes a reference. The first 12 bits are the dictionary
    // offset and the last 4 bits are the length minus 2, so 0x00 0x04 means offset 0 with length
    // 6.
    body.append(char(0x01));
    body.append(char(0x00));
    body.append(char(0x04)); // offset 0, length 4 + 2
    body.append("X", 1);
    body.append(char(0x0D)); // end marker at position 213 (0x0D5)
    body.append(char(0x50));
    // The control byte is rewritten once all items are known: bit 0 is the preset reference, bit 1
    // the literal X, and bit 2 the end reference.
    body[0] = char(0x05);    // bits 0 and 2 are references
    QByteArray header(16, '\0');
    qToLittleEndian<quint32>(quint32(body.size() + 12), header.data());
    // The declared raw size of 7 equals the length of the expected output "{\rtf1X".
    qToLittleEndian<quint32>(7, header.data() + 4);
    header.replace(8, 4, "LZFu");
    qToLittleEndian<quint32>(msg::compressedRtfCrc(body.constData(), body.size()), header.data() + 12);
    ASSERT_TRUE(msg::decompressRtf(header + body).has_value());
    EXPECT_EQ(*msg::decompressRtf(header + body), QByteArray("{\\rtf1X"));

    // Damage: a changed byte fails the CRC; short, unknown type, uncompressed form.
    QByteArray bad = packed;
    // Byte 20 is the fifth body byte, after the 16-byte header. Flipping one bit there leaves the
    // stored CRC stale.
    bad[20] = char(bad[20] ^ 0x20);
    EXPECT_FALSE(msg::decompressRtf(bad).has_value());
    // Ten bytes do not even hold the 16-byte header.
    EXPECT_FALSE(msg::decompressRtf(packed.left(10)).has_value());
    QByteArray unknown = packed;
    unknown.replace(8, 4, "ABCD");
    EXPECT_FALSE(msg::decompressRtf(unknown).has_value());
    // The uncompressed form carries the same 16-byte header with type MELA, and its data follows
    // verbatim. It must come back unchanged even though the CRC field is left zero.
    QByteArray mela(16, '\0');
    qToLittleEndian<quint32>(quint32(12 + rtf.size()), mela.data());
    qToLittleEndian<quint32>(quint32(rtf.size()), mela.data() + 4);
    mela.replace(8, 4, "MELA");
    EXPECT_EQ(msg::decompressRtf(mela + rtf).value_or(QByteArray()), rtf);
    // A declared raw size beyond the data: the output stops there.
    QByteArray shortRaw = packed;
    // A raw size of 5 against the 18 literal bytes shows that the declared size caps the output.
    qToLittleEndian<quint32>(5, shortRaw.data() + 4);
    EXPECT_EQ(msg::decompressRtf(shortRaw).value_or(QByteArray()), rtf.left(5));
    // A huge declared raw size is refused before anything is allocated.
    QByteArray huge = packed;
    // A raw size near 4 GiB must be refused up front, not allocated.
    qToLittleEndian<quint32>(0xFFFFFFF0u, huge.data() + 4);
    EXPECT_FALSE(msg::decompressRtf(huge).has_value());
}

TEST(RtfHtml, TagsTextSuppressedRtfAndCodePages)
{
    // HTML encapsulated in RTF. HTML tag groups are kept verbatim, text outside \htmlrtf is kept,
    // and \htmlrtf regions are dropped, including the \par and "rtf only" inside one. The
    // \*\mhtmltag group is dropped too, so only the cid: image remains.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\deff0{\\fonttbl{\\f0 Arial;}}"
                           "{\\*\\htmltag19 <html>}{\\*\\htmltag34 <body>}\\htmlrtf {\\htmlrtf0 "
                           "{\\*\\htmltag84 <b>}Caf\\'e9 \\u26085?\\htmlrtf \\par rtf only\\htmlrtf0 "
                           "{\\*\\htmltag92 </b>}{\\*\\mhtmltag84 <img src=\"x\">}{\\*\\htmltag84 <img src=\"cid:a\">}"
                           "\\{x\\}}\\htmlrtf0 {\\*\\htmltag27 </body></html>}}";
    const std::optional<QString> html = msg::htmlFromRtf(rtf);
    ASSERT_TRUE(html.has_value());
    EXPECT_EQ(*html, QStringLiteral("<html><body><b>Café 日</b><img src=\"cid:a\">{x}</body></html>"));

    // Shift_JIS bytes under \ansicpg932.
    const QByteArray sjis = "{\\rtf1\\ansi\\ansicpg932\\fromhtml1 {\\*\\htmltag0 <p>}\\'93\\'fa\\'96\\'7b"
                            "{\\*\\htmltag0 </p>}}";
    // Two \'xx escapes form one double-byte character, so the bytes must be gathered before
    // decoding with the document code page.
    EXPECT_EQ(msg::htmlFromRtf(sjis).value_or(QString()), QStringLiteral("<p>日本</p>"));
    // RTF that carries no HTML.
    EXPECT_FALSE(msg::htmlFromRtf("{\\rtf1\\ansi hello\\par}").has_value());
    // Without \fromhtml1, and also with \fromtext, the reader reports no HTML, so the caller keeps
    // another body.
    EXPECT_FALSE(msg::htmlFromRtf("{\\rtf1\\ansi\\fromtext hello}").has_value());
    // Deep nesting, unbalanced groups and a cut-off escape end without harm.
    const QByteArray deep = "{\\rtf1\\fromhtml1 " + QByteArray(200000, '{') + "x" + QByteArray(10, '}') + "\\'4";
    EXPECT_EQ(msg::htmlFromRtf(deep).value_or(QString()), QStringLiteral("x"));
}

TEST(MsgReader, StringsInEveryCodePage)
{
    // Each case writes the same 8-bit bytes as subject, sender name and body. The code page
    // decides how the bytes are decoded, and the internet code page is used when no other is
    // given.
    struct Case {
        const char* what;
        // This value goes into 0x3FFD, which is skipped when it is 0. internetCpid goes into
        // 0x3FDE in the same way.
        int codePage;      // 0: none
        int internetCpid;  // 0: none
        QByteArray subject;
        const char* expected;
    };
    // The "50220" rows show that this code page decodes both plain double-byte bytes and
    // escape-switched text. The last two rows fall back to windows-1252 when no code page is set
    // and when a declared UTF-8 value is not valid UTF-8.
    const Case cases[] = {
        {"cp932", 932, 0, QByteArray("\x93\xfa\x96\x7b\x8c\xea"), "日本語"},
        {"50220 with CP932 bytes", 50220, 0, QByteArray("\x93\xfa\x96\x7b\x8c\xea"), "日本語"},
        {"50220 with JIS escapes", 50220, 0, QByteArray("\x1b$BF|K\\8l\x1b(B"), "日本語"},
        {"internet code page 932 only", 0, 932, QByteArray("\x83\x65\x83\x58\x83\x67"), "テスト"},
        {"cyrillic 1251", 1251, 0, QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"), "Привет"},
        {"chinese 936", 936, 0, QByteArray("\xd6\xd0\xce\xc4"), "中文"},
        {"no code page: windows-1252", 0, 0, QByteArray("caf\xe9"), "café"},
        {"declared UTF-8 that is none", 0, 65001, QByteArray("caf\xe9"), "café"},
    };
    for (const Case& c : cases) {
        MsgEnv e;
        auto item = msgObject();
        // The body gets a CRLF and a second line, so the editor must split it into two lines and
        // decode both with the code page.
        item->string8(0x0037, c.subject).string8(0x0C1A, c.subject).string8(0x1000, c.subject + "\r\nline 2");
        if (c.codePage)
            item->longValue(0x3FFD, c.codePage);
        if (c.internetCpid)
            item->longValue(0x3FDE, c.internetCpid);
        ASSERT_TRUE(e.read(*item)) << c.what;
        // Edit 8 shows the subject 0x0037 and edit 4 the sender name 0x0C1A. Both must decode the
        // same way as the body.
        EXPECT_EQ(e.edit(8), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(e.edit(4), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(e.display.editorLines(), QStringList({QString::fromUtf8(c.expected), QStringLiteral("line 2")}))
            << c.what;
    }
    // Unicode values, also when a Unicode tag is asked for an 8-bit value and the other way round.
    MsgEnv e;
    auto item = msgObject();
    // The subject is stored in Unicode and the message id in 8-bit form. This covers both
    // directions of the type mismatch below.
    item->unicode(0x0037, QStringLiteral("件名です")).string8(0x1035, "<id@example.jp>");
    ASSERT_TRUE(e.read(*item));
    EXPECT_EQ(e.edit(8), QStringLiteral("件名です"));
    // property() takes a hex tag string with a type suffix. The answer does not depend on whether
    // the suffix names the Unicode type (001f) or the 8-bit one (001E), and the hex digits work in
    // either case. An unparsable name gives an empty string.
    EXPECT_EQ(e.session.msgReader.LMItem->property(QStringLiteral("0x1035001f")), QStringLiteral("<id@example.jp>"));
    EXPECT_EQ(e.session.msgReader.LMItem->property(QStringLiteral("0x0037001E")), QStringLiteral("件名です"));
    EXPECT_EQ(e.session.msgReader.LMItem->property(QStringLiteral("bogus")), QString());
}

TEST(MsgReader, HeaderTabRules)
{
    struct Case {
        const char* what;
        const char* senderName;
        const char* receivedByName;
        const char* receivedByEmail;
        int edit;
        const char* expected;
    };
    // Edit 4 is the sender, edit 6 the receiver name and edit 7 the receiver address. The sender
    // value loses angle brackets, full-width brackets or quotes. Exchange-style receiver paths are
    // never shown as they are.
    const Case cases[] = {
        {"sender in angle brackets", "Taro <taro@example.jp>", "", "", 4, "taro@example.jp"},
        {"sender in full-width brackets", "＜山田太郎＞", "", "", 4, "山田太郎"},
        {"quoted sender", "\"Taro Yamada\"", "", "", 4, "Taro Yamada"},
        {"plain sender", "Taro Yamada", "", "", 4, "Taro Yamada"},
        {"receiver quoted inside brackets", "", "<\"Hanako\">", "", 6, "Hanako"},
        {"receiver address as given", "", "Hanako", "hanako@example.jp", 7, "hanako@example.jp"},
        {"Exchange receiver from the Outlook account", "", "Hanako Sato",
         "/O=FIRST ORGANIZATION/OU=EXCHANGE ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=HSATO", 7, "hanako@corp.example"},
        {"Exchange receiver without a name", "", "", "/o=First Organization/cn=x", 7, ""},
        {"Exchange receiver, no matching account", "", "Jiro",
         "/O=FIRST ORGANIZATION/OU=EXCHANGE/CN=J", 7, ""},
    };
    for (const Case& c : cases) {
        MsgEnv e;
        // The accounts are set before reading, because the receiver lookup happens during
        // ReadMsgFile.
        e.env.ctx.params().setValue(QStringLiteral("MailAccount1"), QStringLiteral("HanakoSato <hanako@home.example>"));
        e.env.ctx.params().setValue(QStringLiteral("MailAccount2"),
                                    QStringLiteral("HanakoSato Outlook <hanako@corp.example>"));
        auto item = msgObject();
        item->unicode(0x0037, QStringLiteral("s"));
        if (*c.senderName)
            item->unicode(0x0C1A, QString::fromUtf8(c.senderName));
        if (*c.receivedByName)
            item->unicode(0x0040, QString::fromUtf8(c.receivedByName));
        if (*c.receivedByEmail)
            item->unicode(0x0076, QString::fromUtf8(c.receivedByEmail));
        ASSERT_TRUE(e.read(*item)) << c.what;
        EXPECT_EQ(e.edit(c.edit), QString::fromUtf8(c.expected)) << c.what;
        // Edit 3 is never filled from these fields, whatever the sender or receiver values are.
        EXPECT_EQ(e.edit(3), QString()) << c.what;
    }
}

TEST(MsgReader, SenderAddressTimesAndMissingFields)
{
    {
        // Exchange sender: the SMTP address property; delivery time in local time (Tokyo).
        MsgEnv e;
        auto item = msgObject();
        // Address type EX marks the 0x0C1F value as an Exchange path, so edit 5 must show the SMTP
        // value from 0x5D01 instead. The transport headers in 0x007D fill Memo1 line by line.
        item->unicode(0x0C1F, QStringLiteral("/O=CORP/OU=EXCHANGE/CN=TARO"))
            .unicode(0x0C1E, QStringLiteral("EX"))
            .unicode(0x5D01, QStringLiteral("taro@corp.example"))
            .unicode(0x1035, QStringLiteral("<m1@corp.example>"))
            .unicode(0x007D, QStringLiteral("Received: from x\r\nSubject: s\r\n"))
            .time(0x0E06, kDelivered)
            .time(0x0039, kDelivered.addSecs(-60));
        ASSERT_TRUE(e.read(*item));
        EXPECT_EQ(e.edit(5), QStringLiteral("taro@corp.example"));
        EXPECT_EQ(e.edit(2), QStringLiteral("2024/12/09 10:02:03"));
        EXPECT_EQ(e.edit(1), QStringLiteral("<m1@corp.example>"));
        // The headers end in CRLF, and no empty third line may follow from that.
        EXPECT_EQ(e.display.Memo1, QStringList({QStringLiteral("Received: from x"), QStringLiteral("Subject: s")}));
        EXPECT_EQ(e.env.ctx.status(2), texts::kMessageShown);
        // A successful read sets status 2 to the shown text and enables DBUpdate. The
        // unreadable-file test checks the reverse.
        EXPECT_TRUE(e.env.ctx.actions().enabled(QStringLiteral("DBUpdate")));
    }
    {
        // A draft: no transport headers, no message id, no delivery time: submit time, then
        // creation time; the other fields stay empty.
        MsgEnv e;
        auto item = msgObject();
        // The creation time is a day earlier than the submit time, yet the submit time is shown.
        // The second item has only a creation time, and that is used.
        item->unicode(0x0037, QStringLiteral("draft")).time(0x0039, kDelivered).time(0x3007, kDelivered.addDays(-1));
        ASSERT_TRUE(e.read(*item));
        EXPECT_EQ(e.edit(2), QStringLiteral("2024/12/09 10:02:03"));
        for (int n : {1, 3, 4, 5, 6, 7})
            EXPECT_EQ(e.edit(n), QString()) << n;
        EXPECT_TRUE(e.display.Memo1.isEmpty());
        MsgEnv f;
        auto created = msgObject();
        created->unicode(0x0037, QStringLiteral("draft")).time(0x3007, kDelivered);
        ASSERT_TRUE(f.read(*created));
        EXPECT_EQ(f.edit(2), QStringLiteral("2024/12/09 10:02:03"));
    }
    {
        // Only the sent-on-behalf values: they stand for the sender.
        MsgEnv e;
        auto item = msgObject();
        // Only sent-on-behalf values are set, 0x0042 for the name and 0x0065 for the address. They
        // fill the sender edits 4 and 5.
        item->unicode(0x0042, QStringLiteral("Behalf Name")).unicode(0x0065, QStringLiteral("behalf@example.jp"));
        ASSERT_TRUE(e.read(*item));
        EXPECT_EQ(e.edit(4), QStringLiteral("Behalf Name"));
        EXPECT_EQ(e.edit(5), QStringLiteral("behalf@example.jp"));
    }
}

TEST(MsgReader, BodiesByAttachmentCount)
{
    {
        // No attachments, plain only: MDatType 1, the tab "HTML" shown but empty.
        MsgEnv e;
        auto item = msgObject();
        item->unicode(0x1000, QStringLiteral("plain text\r\nline 2"));
        ASSERT_TRUE(e.read(*item));
        // MDatType records the body kind the reader chose: 1 for plain text and 2 for HTML. The
        // PGP test adds 3.
        EXPECT_EQ(e.env.ctx.MDatType, 1);
        EXPECT_FALSE(e.display.hasHtml());
        EXPECT_EQ(e.display.editorLines(), QStringList({QStringLiteral("plain text"), QStringLiteral("line 2")}));
    }
    {
        // PR_HTML as bytes in the internet code page.
        MsgEnv e;
        auto item = msgObject();
        // PR_HTML is given as bytes, so it is decoded with the internet code page 932 from 0x3FDE,
        // and the HTML page becomes current.
        item->unicode(0x1000, QStringLiteral("text")).binary(0x1013, QByteArray("<p>\x93\xfa\x96\x7b</p>")).longValue(0x3FDE, 932);
        ASSERT_TRUE(e.read(*item));
        EXPECT_EQ(e.env.ctx.MDatType, 2);
        EXPECT_EQ(e.display.html(), QStringLiteral("<p>日本</p>"));
        EXPECT_EQ(e.display.currentPage(), MsgPage::Html);
    }
    {
        // Only compressed RTF with encapsulated HTML; RTF without HTML leaves the plain body.
        MsgEnv e;
        auto item = msgObject();
        item->unicode(0x1000, QStringLiteral("text"))
            .binary(0x1009, lzfuOfLiterals("{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag0 <i>}x{\\*\\htmltag0 </i>}}"));
        ASSERT_TRUE(e.read(*item));
        EXPECT_EQ(e.env.ctx.MDatType, 2);
        EXPECT_EQ(e.display.html(), QStringLiteral("<i>x</i>"));
        MsgEnv f;
        auto plain = msgObject();
        // RTF that decompresses but carries no HTML leaves MDatType at 1 and shows no HTML.
        plain->unicode(0x1000, QStringLiteral("text")).binary(0x1009, lzfuOfLiterals("{\\rtf1\\ansi text\\par}"));
        ASSERT_TRUE(f.read(*plain));
        EXPECT_EQ(f.env.ctx.MDatType, 1);
        EXPECT_FALSE(f.display.hasHtml());
    }
    {
        // With attachments: MDatType 1, the plain body, the HTML with its cid: image served from
        // the item's own attachment; every named attachment listed.
        MsgEnv e;
        auto image = msgObject();
        // Attach method 1 means data stored as bytes. 0x3707 is the long file name, 0x3703 the
        // extension, 0x3712 the content id, 0x370E the MIME type and 0x3701 the data.
        image->longValue(0x3705, 1)
            .unicode(0x3707, QStringLiteral("画像.png"))
            .unicode(0x3703, QStringLiteral(".png"))
            .unicode(0x3712, QStringLiteral("img1@x"))
            .unicode(0x370E, QStringLiteral("image/png"))
            .binary(0x3701, QByteArray("\x89PNG data"));
        auto shortName = msgObject();
        // Only the short name 0x3704 is set, so the caption falls back to it.
        shortName->longValue(0x3705, 1).unicode(0x3704, QStringLiteral("REPORT~1.TXT")).binary(0x3701, "r");
        auto nameless = msgObject();
        // With no name at all, this attachment is left out of the captions list.
        nameless->longValue(0x3705, 1).binary(0x3701, "n");
        auto spoofed = msgObject(); // a right-to-left override and a folder part in the name
        spoofed->longValue(0x3705, 1).unicode(0x3707, QStringLiteral("../evil\u202Etxt.exe")).binary(0x3701, "x");
        auto item = msgObject();
        item->unicode(0x1000, QStringLiteral("see image"))
            .unicode(0x1013, QStringLiteral("<img src=\"cid:img1@x\">"))
            .attachment(image)
            .attachment(shortName)
            .attachment(nameless)
            .attachment(spoofed);
        ASSERT_TRUE(e.read(*item));
        // With attachments present, MDatType stays 1 and the plain body fills the editor, yet the
        // HTML is still loaded. The attachments page becomes current.
        EXPECT_EQ(e.env.ctx.MDatType, 1);
        EXPECT_EQ(e.display.editorText(), QStringLiteral("see image"));
        EXPECT_EQ(e.display.html(), QStringLiteral("<img src=\"cid:img1@x\">"));
        EXPECT_EQ(e.display.captions(1), QStringList({QStringLiteral("画像.png"), QStringLiteral("REPORT~1.TXT"),
                                                   QStringLiteral("eviltxt.exe")}));
        EXPECT_EQ(e.display.currentPage(), MsgPage::Attachments1);
        EXPECT_TRUE(e.display.tabVisible(MsgPage::Attachments1));
        // The lookup key carries the "cid:" prefix while the stored content id does not. The MIME
        // parts built for the display answer to the cid: form.
        const MimePart* part = e.display.IdMessage1->findByContentId(QStringLiteral("cid:img1@x"));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->content, QByteArray("\x89PNG data"));
        EXPECT_EQ(part->contentType, QStringLiteral("image/png"));

        // Saving by caption writes the bytes.
        const QString out = QDir(e.env.dir.path()).filePath(QStringLiteral("saved.png"));
        // Attachments are found by their shown caption, and an unknown caption makes
        // saveAttachment return false.
        EXPECT_TRUE(e.session.msgReader.saveAttachment(QStringLiteral("画像.png"), out));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("\x89PNG data"));
        EXPECT_FALSE(e.session.msgReader.saveAttachment(QStringLiteral("missing.txt"), out));
    }
}

TEST(MsgReader, EmbeddedMessageIsListedAndSavedAsItsOwnItem)
{
    MsgEnv e;
    auto inner = msgObject();
    inner->unicode(0x0037, QStringLiteral("内側のメール"))
        .unicode(0x1000, QStringLiteral("inner body"))
        .unicode(0x0C1A, QStringLiteral("Inner Sender"))
        .attachment([] {
            auto a = msgObject();
            a->longValue(0x3705, 1).unicode(0x3707, QStringLiteral("deep.txt")).binary(0x3701, "deep");
            return a;
        }());
    auto attached = msgObject();
    // Attach method 5 marks an embedded message. Its display name from 0x3001 gets ".msg" added to
    // form the caption.
    attached->longValue(0x3705, 5).unicode(0x3001, QStringLiteral("内側のメール")).embedded(inner);
    auto outer = msgObject();
    outer->unicode(0x0037, QStringLiteral("outer")).unicode(0x1000, QStringLiteral("outer body")).attachment(attached);
    ASSERT_TRUE(e.read(*outer));
    EXPECT_EQ(e.display.captions(1), QStringList({QStringLiteral("内側のメール.msg")}));
    EXPECT_EQ(e.display.editorText(), QStringLiteral("outer body"));

    const QString saved = QDir(e.env.dir.path()).filePath(QStringLiteral("inner.msg"));
    // The embedded message is written as a standalone item. Reopening it checks that subject, body
    // and its own nested attachment, data included, are carried over.
    ASSERT_TRUE(e.session.msgReader.saveAttachment(QStringLiteral("内側のメール.msg"), saved));
    Result<std::shared_ptr<msg::MsgItem>> reopened = msg::MsgItem::openFile(saved);
    ASSERT_TRUE(reopened.ok()) << reopened.errorText().toStdString();
    EXPECT_EQ((*reopened)->subject(), QStringLiteral("内側のメール"));
    EXPECT_EQ((*reopened)->body(), QStringLiteral("inner body"));
    ASSERT_EQ((*reopened)->attachmentCount(), 1);
    EXPECT_EQ((*reopened)->attachment(1).displayName(), QStringLiteral("deep.txt"));
    EXPECT_EQ((*reopened)->attachment(1).data(), QByteArray("deep"));

    // The headless reader (larkspurctl show) reads the saved item too.
    test::IntakeEnv other;
    // A second, separate environment reads the saved file without a display. Its 0-based edits[7]
    // and edits[3] match edits 8 and 4 of the interactive reader.
    const HeadlessReadResult shown = readMailFile(other.ctx, saved);
    ASSERT_TRUE(shown.readable) << shown.error.toStdString();
    EXPECT_EQ(shown.shown.edits[7], QStringLiteral("内側のメール"));
    EXPECT_EQ(shown.shown.edits[3], QStringLiteral("Inner Sender"));
    EXPECT_EQ(shown.attachments, QStringList({QStringLiteral("deep.txt")}));
}

TEST(MsgReader, UnreadableFilesShowNothing)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // A compound file without message properties: an empty storage.
    QTemporaryDir dir;
    const QString emptyCompound = dir.filePath(QStringLiteral("empty.msg"));
    // An item with no properties is saved to get a valid compound file to damage.
    ASSERT_TRUE(test::MsgObject().save(emptyCompound));
    QFile f(emptyCompound);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray compound = f.readAll();
    // Remove the property stream's name so no property is left.
    compound.replace(QByteArray("_\0_\0p\0r\0o\0p", 12), QByteArray("_\0_\0q\0r\0o\0p", 12));
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"text file", QByteArray("From: a@example.jp\r\nSubject: x\r\n\r\nbody\r\n")},
        {"truncated compound file header", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(100, '\0')},
        {"compound file without properties", compound},
    };
    for (const Case& c : cases) {
        MsgEnv e;
        // Something shown before must not survive.
        auto previous = msgObject();
        // A readable item is read first, so the checks show that a failed read clears the previous
        // edits and LMItem.
        previous->unicode(0x0037, QStringLiteral("previous")).unicode(0x1035, QStringLiteral("<p@x>"));
        ASSERT_TRUE(e.read(*previous, QStringLiteral("previous.msg")));
        // DBUpdate is disabled and old dialogs are cleared after the good read. Then only what the
        // failed read does is measured: exactly one kDropUnreadable dialog, and DBUpdate not
        // re-enabled.
        e.env.ctx.actions().disable(QStringLiteral("DBUpdate"));
        e.env.dialogs.clear();
        const QString path = QDir(e.env.ctx.workingFolder()).filePath(QStringLiteral("broken.msg"));
        ASSERT_TRUE(writeFileBytes(path, c.bytes).ok());
        EXPECT_FALSE(e.session.msgReader.ReadMsgFile(path)) << c.what;
        EXPECT_EQ(e.env.dialogs.texts(), QStringList({texts::kDropUnreadable})) << c.what;
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(e.edit(n), QString()) << c.what << n;
        EXPECT_FALSE(e.env.ctx.actions().enabled(QStringLiteral("DBUpdate"))) << c.what;
        EXPECT_EQ(e.session.msgReader.LMItem, nullptr);
    }
}

TEST(MsgReader, PgpMimeItemIsShownDecryptedWithRealGpg)
{
    test::GpgHome home(QStringLiteral("msg-reader@example.jp"));
    // gpg child processes are pointed at this throwaway home, whose key encrypts the inner
    // message.
    home.useForChildren();
    // The inner MIME carries a base64 UTF-8 body and one attachment. After decryption they must
    // appear as the editor text and in the second captions list.
    const QByteArray inner = test::crlf("Content-Type: multipart/mixed; boundary=\"in\"\n\n"
                                        "--in\nContent-Type: text/plain; charset=UTF-8\n"
                                        "Content-Transfer-Encoding: base64\n\n"
                                        + QStringLiteral("秘密の本文です").toUtf8().toBase64()
                                        + "\n--in\nContent-Type: text/plain; name=\"secret.txt\"\n"
                                          "Content-Disposition: attachment; filename=\"secret.txt\"\n\n"
                                          "hidden\n--in--\n");
    const QByteArray armored = home.encrypt(inner);
    ASSERT_TRUE(armored.startsWith("-----BEGIN PGP MESSAGE-----"));

    auto version = msgObject();
    // These three attachments stand in for the usual PGP/MIME layout as stored in an item: the
    // version part, the armored ciphertext, and an unrelated public key in an .asc file.
    version->longValue(0x3705, 1)
        .unicode(0x3001, QStringLiteral("PGPMIME version identification"))
        .unicode(0x370E, QStringLiteral("application/pgp-encrypted"))
        .binary(0x3701, "Version: 1\r\n");
    auto encrypted = msgObject();
    encrypted->longValue(0x3705, 1)
        .unicode(0x3707, QStringLiteral("encrypted.asc"))
        .unicode(0x3703, QStringLiteral(".asc"))
        .binary(0x3701, armored);
    auto key = msgObject(); // an ".asc" that is no encrypted message stays an attachment
    key->longValue(0x3705, 1)
        .unicode(0x3707, QStringLiteral("key.asc"))
        .unicode(0x3703, QStringLiteral(".asc"))
        .binary(0x3701, "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n");
    auto item = msgObject();
    item->unicode(0x0037, QStringLiteral("暗号化"))
        .unicode(0x1035, QStringLiteral("<pgp@example.jp>"))
        .unicode(0x1000, QStringLiteral("This is an OpenPGP/MIME encrypted message (RFC 4880 and 3156)"))
        .unicode(0x007D, QStringLiteral("Subject: x\r\nContent-Type: multipart/encrypted;\r\n"
                                        "\tprotocol=\"application/pgp-encrypted\"; boundary=\"b\"\r\n"))
        .attachment(version)
        .attachment(encrypted)
        .attachment(key);

    MsgEnv e;
    e.env.ctx.params().setValue(QStringLiteral("GPGPath"), test::gpgProgram());
    ASSERT_TRUE(e.read(*item));
    // MDatType 3 is the decrypted case. encrypted.asc is consumed and drops from the first list,
    // while the version part and key.asc stay there. The decrypted attachment is listed on the
    // second attachments page.
    EXPECT_EQ(e.env.ctx.MDatType, 3);
    EXPECT_EQ(e.display.editorText(), QStringLiteral("秘密の本文です"));
    EXPECT_EQ(e.display.captions(1),
              (QStringList{QStringLiteral("PGPMIME version identification"), QStringLiteral("key.asc")}));
    EXPECT_EQ(e.display.captions(2), QStringList{QStringLiteral("secret.txt")});
    EXPECT_TRUE(e.env.dialogs.texts().contains(texts::kDecryptDone));
    EXPECT_EQ(e.edit(8), QStringLiteral("暗号化"));

    // Without a usable gpg (GPGPath not set, none on the PATH) the item is still shown, with its
    // own text.
    const test::PathGuard noGpg(QString{});
    MsgEnv f;
    ASSERT_TRUE(f.read(*item));
    EXPECT_EQ(f.env.ctx.MDatType, 3);
    EXPECT_TRUE(f.display.editorText().startsWith(QStringLiteral("This is an OpenPGP/MIME")));
    EXPECT_TRUE(f.env.dialogs.texts().contains(texts::kGpgPathNotSet));
}
