// Hostile messages: names that would spoof the attachment lists or lead out of the working
// folder, control characters in the header fields that become the message key.
#include "IntakeTestEnv.h"
#include "intake/NameCleaning.h"
#include "intake/ReaderSession.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;

namespace {

struct Reader {
    test::IntakeEnv env;
    MessageDisplay display;
    ReaderSession session{env.ctx, display};

    Reader() { session.reader.attachmentDelayMs = 0; }

    void read(const QByteArray& message)
    {
        session.reader.ReadEmlFile(env.file(QStringLiteral("m.eml"), test::crlf(message)));
    }
};

QByteArray attachment(const QByteArray& dispositionName)
{
    return "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; " + dispositionName
           + "\n\nbytes\n";
}

} // namespace

TEST(NameCleaning, AttachmentNamesLoseSpoofingCharactersAndFolders)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("evil\u202Etxt.exe"), QStringLiteral("eviltxt.exe")},
        {QStringLiteral("a\u2066b\u2069\u200F.pdf"), QStringLiteral("ab.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Users\\x\\report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("tab\there\x01.txt"), QStringLiteral("tabhere.txt")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("\u202E"), QString()},
        {QStringLiteral("日本語.txt"), QStringLiteral("日本語.txt")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cleanAttachmentName(in), out) << in.toStdString();
    // Working names drop the direction characters too.
    EXPECT_EQ(safeWorkingName(QStringLiteral("evil\u202Etxt.exe")), QStringLiteral("eviltxt.exe"));
}

TEST(NameCleaning, BothListsShowCleanedCaptions)
{
    Reader r;
    r.read("Subject: names\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
           + attachment("filename*=UTF-8''evil%E2%80%AEtxt.exe") + attachment("filename=\"../../x.sh\"")
           + attachment("filename*=UTF-8''%E2%80%AE") + "--b\nContent-Type: application/octet-stream\n"
           "Content-Description: a/b\x1b[31m\n\nx\n--b--\n");
    EXPECT_EQ(r.display.captions(1), (QStringList{QStringLiteral("eviltxt.exe"), QStringLiteral("x.sh"),
                                                  QStringLiteral("ver.dat"), QStringLiteral("a_b[31m.dat")}));
    // Each caption still finds its part.
    for (const ListEntry& e : r.display.entries(1))
        EXPECT_NE(findAttachmentByCaption(r.display.IdMessage1.get(), e.caption), nullptr) << e.caption.toStdString();
    // The raw name stays in the file's text on the page "Data".
    EXPECT_TRUE(r.display.Memo1.join(QLatin1Char('\n')).contains(QStringLiteral("evil%E2%80%AEtxt.exe")));

    // The second list takes its names from a decrypted message's parts, parsed the same way.
    const auto decrypted = MimeMessage::fromBytes(test::crlf(
        "Content-Type: multipart/mixed; boundary=\"b\"\n\n" + attachment("filename=\"in\xe2\x80\xaegpj.exe\"") + "--b--\n"));
    ASSERT_EQ(decrypted->parts().size(), 1);
    EXPECT_EQ(decrypted->parts()[0].fileName, QStringLiteral("ingpj.exe"));
}

TEST(HeaderControls, KeyFieldsAndEditsLoseControlCharacters)
{
    Reader r;
    static const char raw[] = "Message-Id: <a\0b\x01" "c@example.jp>\nDate: Mon, 9 Dec 2024 10:11:12 +0900\n"
                             "From: \"Ta\x1b]0;x\x07ro\" <taro@example.jp>\nTo: Hanako\x7f <hanako@example.jp>\n"
                             "X-Account-Key: acc\x1b[2J" "1\nSubject: =?UTF-8?Q?a=01b=09c=1B?=\n\nbody\n";
    r.read(QByteArray(raw, sizeof raw - 1)); // with its NUL
    EXPECT_EQ(r.display.edit(0), QStringLiteral("<abc@example.jp>"));
    EXPECT_EQ(r.display.edit(2), QStringLiteral("acc[2J1"));
    EXPECT_EQ(r.display.edit(3), QStringLiteral("Ta]0;xro"));
    EXPECT_EQ(r.display.edit(5), QStringLiteral("Hanako"));
    EXPECT_EQ(r.display.edit(7), QStringLiteral("ab c"));
    for (const QString& e : r.display.edits())
        for (QChar c : e)
            EXPECT_NE(c.category(), QChar::Other_Control) << e.toStdString();
    // The same rule for what a user types into an edit.
    r.display.setEdit(0, QStringLiteral("<x\ny@z>"));
    EXPECT_EQ(r.display.edit(0), QStringLiteral("<xy@z>"));
}

TEST(HeaderLimits, HugeHeadersAreReadUpToTheLimitWithANote)
{
    // 100,000 fields are read; the ones after them are dropped, the body is kept.
    QByteArray many = "Subject: kept\r\n";
    many.reserve(100001 * 12);
    for (int i = 0; i < 100000; ++i)
        many += "X-F: " + QByteArray::number(i) + "\r\n";
    many += "Message-ID: <late@example.jp>\r\nContent-Type: text/plain\r\n\r\nthe body\r\n";
    const auto m = MimeMessage::fromBytes(many);
    EXPECT_TRUE(m->isMessage());
    EXPECT_EQ(m->headerCount(), 100000);
    EXPECT_EQ(m->subject(), QStringLiteral("kept"));
    EXPECT_FALSE(m->hasHeader(QStringLiteral("Message-ID")));
    EXPECT_EQ(m->bodyText().trimmed(), QStringLiteral("the body"));
    ASSERT_EQ(m->readingNotes().size(), 1);

    // 16 MB of header: read up to the last whole field within it.
    QByteArray big = "Subject: big\r\n";
    for (int i = 0; i < 20; ++i)
        big += "X-Big: " + QByteArray(1024 * 1024, 'a') + "\r\n";
    big += "\r\nbody\r\n";
    const auto b = MimeMessage::fromBytes(big);
    EXPECT_EQ(b->headerCount(), 16); // the subject and 15 whole fields of 1 MB
    EXPECT_EQ(b->subject(), QStringLiteral("big"));
    EXPECT_EQ(b->readingNotes(), QStringList{QStringLiteral("ヘッダーが大きすぎるため先頭の 16 MB のみ読みました")});

    // The reader says so in status panel 2; a usual message has no note.
    Reader r;
    r.read(many);
    EXPECT_EQ(r.env.ctx.status(2), QStringLiteral("メッセージを表示しました（ヘッダーが多すぎるため先頭の 100000 項目のみ読みました）"))
        << r.env.ctx.status(2).toStdString();
    EXPECT_EQ(r.display.edit(7), QStringLiteral("kept"));
    r.read("Subject: small\n\nbody\n");
    EXPECT_EQ(r.env.ctx.status(2), QStringLiteral("メッセージを表示しました"));
}
