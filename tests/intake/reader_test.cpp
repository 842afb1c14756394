// ReadEmlFile over small messages of our own: the header tab, the body forms, the attachment
// list and the finish step.
#include "IntakeTestEnv.h"
#include "intake/ReaderSession.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;

namespace {

// Each test, and each table row, builds a fresh Reader, so edits, flags and parameters left by one
// message never reach the next one.
struct Reader {
    test::IntakeEnv env;
    MessageDisplay display;
    // session is built from env.ctx and display, so it has to stay declared after both: members
    // are initialized in declaration order.
    ReaderSession session{env.ctx, display};

    // attachmentDelayMs is zeroed before any read, so every case runs with no delay of that kind.
    Reader() { session.reader.attachmentDelayMs = 0; }

    // Messages in this file are written with \n line ends. test::crlf converts them before the
    // text is stored under name in the environment, and ReadEmlFile then reads that stored file by
    // path.
    void read(const QByteArray& message, const QString& name = QStringLiteral("m.eml"))
    {
        session.reader.ReadEmlFile(env.file(name, test::crlf(message)));
    }
    // n counts from 1, as Edit1 .. Edit8 do in the cases, while display.edit takes an index from
    // 0: edit(6) reads display.edit(5).
    QString edit(int n) const { return display.edit(n - 1); }
};

// One row of the header table. The test puts a fixed Content-Type and body after headers, and what
// names the row in a failure message.
struct HeaderCase {
    const char* what;
    const char* headers; // header lines, "\n" separated
    int edit;            // 1 .. 8
    const char* expected;
};

// The rows show what each edit holds: 1 the Message-Id with outer blanks trimmed, 2 the date as
// yyyy/MM/dd HH:mm:ss, 3 X-Account-Key, 4 and 5 the sender's name and address, 6 and 7 the first
// recipient's name and address, 8 the subject. A Date of 01:11:12 +0000 is expected as 10:11:12, a
// shift of nine hours. The X-Apparently-To fallback keeps its clock time of 10:11:12 even with
// +0000.
const HeaderCase kHeaderCases[] = {
    {"Message-Id as written", "Message-Id: <a.1@example.jp>", 1, "<a.1@example.jp>"},
    {"Message-ID spelling", "Message-ID:   <b.2@example.jp>  ", 1, "<b.2@example.jp>"},
    {"message-id spelling", "message-id: <c.3@example.jp>", 1, "<c.3@example.jp>"},
    {"no Message-Id", "Subject: x", 1, ""},
    {"Date in local time", "Date: Mon, 9 Dec 2024 10:11:12 +0900", 2, "2024/12/09 10:11:12"},
    {"Date converted from UTC", "Date: Mon, 9 Dec 2024 01:11:12 +0000", 2, "2024/12/09 10:11:12"},
    {"X-Apparently-To fallback, no zone shift",
     "X-Apparently-To: me@example.jp; Mon, 9 Dec 2024 10:11:12 +0000", 2, "2024/12/09 10:11:12"},
    {"X-Apparently-To unreadable", "X-Apparently-To: me@example.jp; someday", 2, ""},
    {"neither Date nor X-Apparently-To", "Subject: x", 2, ""},
    {"X-Account-Key", "X-Account-Key: account3", 3, "account3"},
    {"sender name in single quotes", "From: 'Taro Yamada' <taro@example.jp>", 4, "Taro Yamada"},
    {"sender name in full-width brackets", "From: \"＜山田太郎＞\" <taro@example.jp>", 4, "山田太郎"},
    {"single quote at the start only", "From: \"'Taro\" <taro@example.jp>", 4, "'Taro"},
    {"encoded sender name", "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro@example.jp>", 4, "山田太郎"},
    {"sender address", "From: Taro <taro@example.jp>", 5, "taro@example.jp"},
    {"To name, one UTF-8 word", "To: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <hanako@example.jp>", 6, "山田太郎"},
    {"To name, quoted UTF-8 word", "To: \"=?utf-8?B?5bGx55Sw5aSq6YOO?=\" <hanako@example.jp>", 6, "山田太郎"},
    {"To name, two adjacent words split inside a character",
     "To: =?UTF-8?B?5bGx55Sw5aSq?= =?UTF-8?B?6YOO?= <hanako@example.jp>", 6, "山田太郎"},
    {"To name, ISO-2022-JP word", "To: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <hanako@example.jp>", 6, "山田"},
    {"To name, folded over two lines",
     "To: =?UTF-8?B?5bGx55Sw?=\n =?UTF-8?B?5aSq6YOO?= <hanako@example.jp>", 6, "山田太郎"},
    {"To name, plain quoted", "To: \"Hanako Sato\" <hanako@example.jp>", 6, "Hanako Sato"},
    {"To address", "To: Hanako <hanako@example.jp>", 7, "hanako@example.jp"},
    {"two recipients: the first", "To: A One <a@example.jp>, B Two <b@example.jp>", 6, "A One"},
    {"two recipients: the first address", "To: A One <a@example.jp>, B Two <b@example.jp>", 7, "a@example.jp"},
    {"bare To address", "To: someone@example.jp", 7, "someone@example.jp"},
    {"bare To address, no account", "To: someone@example.jp", 6, ""},
    {"X-Apparently-To with tokens missing", "X-Apparently-To: me@example.jp; 9 Dec", 2, ""},
    {"From without a name", "From: <taro@example.jp>", 4, ""},
    {"To name, single quotes inside double quotes", "To: \"'Hanako'\" <hanako@example.jp>", 6, "Hanako"},
    {"decoded subject", "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", 8, "テスト"},
    {"JIS subject with a circled number", "Subject: =?iso-2022-jp?B?GyRCJUYlOSVILSEbKEI=?=", 8, "テスト①"},
    {"JIS words between plain text, folded",
     "Subject: Re: =?iso-2022-jp?B?GyRCJUYlOSVIGyhC?=\n =?iso-2022-jp?B?GyRCLSEbKEI=?= (2)", 8, "Re: テスト① (2)"},
    {"raw JIS subject", "Subject: \x1b$B%F%9%H\x1b(B", 8, "テスト"},
};

} // namespace

// All rows share one assertion. They are told apart only by the text streamed after it.
TEST(ReaderHeaderTab, FillsEditsByTheRules)
{
    for (const HeaderCase& c : kHeaderCases) {
        Reader r;
        // The Content-Type and body come after the case's lines. A folded header's continuation
        // line therefore stays next to the line it continues.
        r.read(QByteArray(c.headers) + "\nContent-Type: text/plain\n\nbody\n");
        EXPECT_EQ(r.edit(c.edit), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(ReaderHeaderTab, BareToAddressTakesTheNameOfTheMatchingAccount)
{
    Reader r;
    // MailAccountN parameters hold "name <address>" strings, numbered from 1.
    r.env.ctx.params().setValue(QStringLiteral("MailAccount1"), QStringLiteral("仕事 <work@example.jp>"));
    r.env.ctx.params().setValue(QStringLiteral("MailAccount2"), QStringLiteral("自分 <ME@Example.jp>"));
    r.env.ctx.params().setValue(QStringLiteral("MailAccount3"), QStringLiteral("二番目 <me@example.jp>"));
    r.read("To: me@example.jp\nSubject: x\n\nbody\n");
    EXPECT_EQ(r.edit(6), QStringLiteral("自分"));
    EXPECT_EQ(r.edit(7), QStringLiteral("me@example.jp"));
}

// Edit6 takes an account's name when the To field has no real name, either because the address is
// bare or because the name is itself an address. With no matching account, a bare address gives an
// empty name, but an address used as the name is kept. A real name is never replaced, even when
// its address belongs to an account.
TEST(ReaderHeaderTab, ReceiverNameFromTheOwnAccounts)
{
    const QStringList accounts{QStringLiteral("仕事 <work@example.jp>"), QStringLiteral("自分 <ME@Example.jp>")};
    struct Case {
        const char* what;
        const char* to;
        const char* name; // Edit6
    };
    const Case cases[] = {
        {"bare address of an account", "To: me@example.jp", "自分"},
        {"bare address of no account", "To: other@example.jp", ""},
        {"the address given as the name", "To: \"work@example.jp\" <work@example.jp>", "仕事"},
        {"an address as the name, no account", "To: \"x@example.jp\" <x@example.jp>", "x@example.jp"},
        {"a name of its own is kept", "To: Boss <me@example.jp>", "Boss"},
    };
    for (const Case& c : cases) {
        Reader r;
        // Set again on every row because each row's fresh Reader starts with its own parameters.
        for (int i = 0; i < accounts.size(); ++i)
            r.env.ctx.params().setValue(QStringLiteral("MailAccount%1").arg(i + 1), accounts[i]);
        r.read(QByteArray(c.to) + "\nSubject: x\n\nbody\n");
        EXPECT_EQ(r.edit(6), QString::fromUtf8(c.name)) << c.what;
    }
}

// The alternative carries a JIS plain part and then a UTF-8 HTML part. The editor gets the decoded
// plain text and the HTML view gets the HTML part. With the HTML part last, MDatType is expected
// to be 2.
TEST(ReaderBody, PlainThenHtmlShowsBothAndTheLastTextPartDecides)
{
    Reader r;
    r.env.ctx.params().setValue(QStringLiteral("ZOOM"), QStringLiteral("125"));
    r.read("From: a@example.jp\nSubject: alt\nMIME-Version: 1.0\n"
           "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
           "--b1\nContent-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n"
           "\x1b$B$3$s$K$A$O\x1b(B\nsecond line\n"
           "--b1\nContent-Type: text/html; charset=UTF-8\n\n<p>\xe3\x81\x93\xe3\x82\x93</p>\n--b1--\n");
    // The line end before a MIME boundary belongs to the delimiter, so the expected text ends
    // after "second line" with no line end.
    EXPECT_EQ(r.display.editorText(), QStringLiteral("こんにちは\nsecond line"));
    ASSERT_TRUE(r.display.hasHtml());
    EXPECT_EQ(r.display.html().trimmed(), QStringLiteral("<p>こん</p>"));
    // ZOOM is a percentage: 125 gives a factor of 1.25.
    EXPECT_DOUBLE_EQ(r.display.zoomFactor(), 1.25);
    EXPECT_TRUE(r.display.tabVisible(MsgPage::Html));
    EXPECT_TRUE(r.env.ctx.actions().enabled(QStringLiteral("Zoom_IncMgn")));
    // MDatType values seen in these tests are 0 for attachments alone, 1 for a message without
    // Content-Type and 2 once HTML is shown.
    EXPECT_EQ(r.env.ctx.MDatType, 2);
    EXPECT_TRUE(r.env.ctx.actions().enabled(QStringLiteral("DBUpdate")));
    EXPECT_EQ(r.env.ctx.status(2), QStringLiteral("メッセージを表示しました"));
}

// When ZOOM holds no number, the reader is expected to fall back to 70 percent. It writes ZOOM=70
// and ZoomFixed=1 back to the parameters and sets ZoomFixedFlg.
TEST(ReaderBody, ZoomDummyDataBecomesSeventyPercent)
{
    Reader r; // every parameter is "Dummy Data"
    r.read("Subject: h\nContent-Type: text/html; charset=us-ascii\n\n<b>x</b>\n");
    EXPECT_DOUBLE_EQ(r.display.zoomFactor(), 0.70);
    EXPECT_EQ(r.env.ctx.params().value(QStringLiteral("ZOOM")), QStringLiteral("70"));
    EXPECT_EQ(r.env.ctx.params().value(QStringLiteral("ZoomFixed")), QStringLiteral("1"));
    EXPECT_TRUE(r.env.ctx.ZoomFixedFlg);
    EXPECT_EQ(r.env.ctx.MDatType, 2);
}

// Each part gets its caption by a different rule. The first takes name= from Content-Type and the
// second takes filename= from Content-Disposition. The part with no name at all is listed as
// ver.dat. The last one takes its Content-Description with / replaced by _ and .dat added.
TEST(ReaderBody, AttachmentsOnlyListsThemWithNamesByTheRules)
{
    Reader r;
    r.read("Subject: files\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
           "--b\nContent-Type: application/pdf; name=\"Report.PDF\"\nContent-Transfer-Encoding: base64\n\n"
           "JVBERi0=\n"
           "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"README\"\n\n"
           "read me\n"
           "--b\nContent-Type: application/octet-stream\n\nnameless\n"
           "--b\nContent-Type: application/pgp-encrypted\nContent-Description: PGP/MIME version identification\n\n"
           "Version: 1\n--b--\n");
    EXPECT_EQ(r.display.captions(1), (QStringList{QStringLiteral("Report.PDF"), QStringLiteral("README"),
                                                  QStringLiteral("ver.dat"),
                                                  QStringLiteral("PGP_MIME version identification.dat")}));
    const auto details = r.display.fileDetails(1);
    ASSERT_TRUE(details);
    // Extensions are upper-cased: .PDF keeps its letters and every .dat caption becomes .DAT.
    EXPECT_EQ(details->extensions(),
              (QStringList{QStringLiteral(".PDF"), QStringLiteral(".DAT"), QStringLiteral(".DAT"), QStringLiteral(".DAT")}));
    EXPECT_EQ(details->images().size(), 4);
    // One image per entry, and each entry points at the image at its own position.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.display.entries(1)[i].imageIndex, i);
    EXPECT_EQ(r.env.ctx.MDatType, 0);
    EXPECT_TRUE(r.display.editorText().isEmpty());
    EXPECT_TRUE(r.display.tabVisible(MsgPage::Attachments1));
    // The base64 first part is stored decoded, as the bytes given here.
    EXPECT_EQ(r.display.IdMessage1->parts()[0].content, QByteArray("%PDF-"));
    EXPECT_TRUE(r.env.ctx.actions().enabled(QStringLiteral("OpenWith")));
}

// With no Content-Type, everything after the blank line is shown as text, and MDatType is 1.
TEST(ReaderBody, MessageWithoutContentTypeShowsItsText)
{
    Reader r;
    r.read("From: a@example.jp\nSubject: old style\n\nfirst line\nsecond line\n");
    EXPECT_EQ(r.display.editorText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(r.env.ctx.MDatType, 1);
}

// Shift_JIS is expected to include the circled number and windows-1252 the euro sign at 0x80. An
// unknown charset leaves plain ASCII as it is, and UTF-8 bytes labelled us-ascii are still read as
// UTF-8.
TEST(ReaderBody, PlainTextCharsetsAreDecoded)
{
    struct Case {
        const char* charset;
        QByteArray body;
        const char* expected;
    };
    const Case cases[] = {
        {"Shift_JIS", QByteArray("\x83\x65\x83\x58\x83\x67\x87\x40"), "テスト①"},
        {"EUC-KR", QByteArray("\xc7\xd1\xb1\xdb"), "한글"},
        {"windows-1252", QByteArray("caf\xe9 \x80"), "café €"},
        {"x-no-such-charset", QByteArray("plain"), "plain"},
        {"us-ascii", QByteArray("\xe6\x97\xa5\xe6\x9c\xac"), "日本"}, // mislabelled UTF-8
    };
    for (const Case& c : cases) {
        Reader r;
        r.read(QByteArray("Subject: c\nContent-Type: text/plain; charset=") + c.charset + "\n\n" + c.body + "\n");
        EXPECT_EQ(r.display.editorText(), QString::fromUtf8(c.expected)) << c.charset;
    }
}

// The message has both HTML and an image attachment, so the tabs, list and zoom action are all
// filled before ClearMsgDisp has to undo them.
TEST(ReaderBody, ClearMsgDispEmptiesEverything)
{
    Reader r;
    r.read("Message-Id: <x@y>\nSubject: s\nContent-Type: multipart/mixed; boundary=b\n\n"
           "--b\nContent-Type: text/html\n\n<i>h</i>\n--b\nContent-Type: image/png; name=a.png\n\nPNG\n--b--\n");
    // MessageSave and TnefFlg are set by hand, so the test shows that ClearMsgDisp resets them,
    // not merely that reading left them unset.
    r.env.ctx.actions().enable(QStringLiteral("MessageSave"));
    r.env.ctx.TnefFlg = true;
    r.session.reader.ClearMsgDisp();
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(r.edit(i).isEmpty()) << i;
    EXPECT_FALSE(r.display.hasHtml());
    EXPECT_EQ(r.display.count(1), 0);
    EXPECT_FALSE(r.display.tabVisible(MsgPage::Html));
    EXPECT_FALSE(r.display.tabVisible(MsgPage::Attachments1));
    EXPECT_FALSE(r.env.ctx.actions().enabled(QStringLiteral("Zoom_IncMgn")));
    EXPECT_FALSE(r.env.ctx.actions().enabled(QStringLiteral("MessageSave")));
    EXPECT_FALSE(r.env.ctx.TnefFlg);
    EXPECT_TRUE(r.display.Memo1.isEmpty());
}

// With pmode at 0x0001, DBUpdate stays disabled while the status still reports the message as
// shown.
TEST(ReaderBody, MessageFromTheArchiveDoesNotEnableStoring)
{
    Reader r;
    r.env.ctx.pmode = 0x0001;
    r.read("Subject: s\n\nbody\n");
    EXPECT_FALSE(r.env.ctx.actions().enabled(QStringLiteral("DBUpdate")));
    EXPECT_EQ(r.env.ctx.status(2), QStringLiteral("メッセージを表示しました"));
}

// Memo1 holds the file's lines: two headers, the blank line and two body lines make 5, with no
// empty entry after the final line end. Memo2 drops as many leading lines as there are header
// lines, two here.
TEST(ReaderBody, MemoCopiesHoldTheFileAndItsLinesAfterTheHeaderCount)
{
    Reader r;
    r.read("Subject: s\nFrom: a@b\n\nline1\nline2\n");
    EXPECT_EQ(r.display.Memo1.size(), 5);
    EXPECT_EQ(r.display.Memo2, r.display.Memo1.mid(2));
}

TEST(ReaderArmor, MissingGpgPathStopsTheReadingWithTheVariantsText)
{
    struct Case {
        const char* what;
        QByteArray file;
        const char* message;
        bool jis;
    };
    const Case cases[] = {
        {"text part", "Subject: p\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\n"
                      "before\n-----BEGIN PGP MESSAGE-----\nCharset: ISO-2022-JP\n\nhQEMA\n-----END PGP MESSAGE-----\n--b--\n",
         "GPG2.exeのパス設定をしてください", true},
        {"armored file", "-----BEGIN PGP MESSAGE-----\nVersion: x\n\nhQEMA\n-----END PGP MESSAGE-----\n",
         "GPG.exeのパス設定をしてください", false},
    };
    // An empty directory stands as PATH for the loop below, so no gpg program can be found there.
    const QTemporaryDir emptyPath;
    const test::PathGuard path(emptyPath.path()); // no gpg on the PATH either
    for (const Case& c : cases) {
        Reader r;
        r.read(c.file);
        EXPECT_EQ(r.env.dialogs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
        EXPECT_EQ(r.env.ctx.JISFlg, c.jis) << c.what;
        // The finish step did not run: the status tells why the armored text is shown as it is.
        EXPECT_EQ(r.env.ctx.status(2), QString::fromUtf8(c.message)) << c.what;
        EXPECT_TRUE(r.display.editorText().contains(QStringLiteral("hQEMA"))) << c.what;
        // The stopped decryption leaves no working files behind.
        EXPECT_TRUE(r.env.workingFiles().isEmpty()) << c.what;
    }
}

// One Reader serves both reads. A missing file sets lastLoadError yet raises no dialog and still
// reports the message as shown. A file with no header loads without error but is not taken as mail
// data, and the editor stays empty.
TEST(ReaderFile, UnreadableOrHeaderlessFilesGoOnQuietly)
{
    Reader r;
    r.session.reader.ReadEmlFile(QDir(r.env.dir.path()).filePath(QStringLiteral("missing.eml")));
    EXPECT_FALSE(r.session.reader.lastLoadError().isEmpty());
    EXPECT_TRUE(r.env.dialogs.texts().isEmpty());
    EXPECT_EQ(r.env.ctx.status(2), QStringLiteral("メッセージを表示しました"));

    r.read("just some words\nwithout any header\n", QStringLiteral("plain.eml"));
    EXPECT_TRUE(r.session.reader.lastLoadError().isEmpty());
    EXPECT_FALSE(r.session.reader.lastWasMailData());
    EXPECT_TRUE(r.display.editorText().isEmpty());
}
