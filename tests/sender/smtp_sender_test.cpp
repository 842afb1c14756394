// SMTP sessions against a real server (aiosmtpd) on a loopback address: the TLS rule of each
// port seen on the wire, login, certificate and host checks, failures with their reasons, and
// the send run with its record copy.
#include "SenderTestSupport.h"
#include "platform/ScriptedDialogs.h"
#include "sender/SendRun.h"
#include "sender/SmtpSender.h"

using namespace lark;
using namespace lark::sender;
using test::SmtpPeer;

namespace {

// Builds the bytes of one message. The body has a line that is a single dot and a line that starts
// with two dots. A lone dot ends the DATA phase in SMTP, so the wire test at the end of the port
// loop can show that both lines arrive unchanged.
QByteArray simpleMessage(const QString& to)
{
    OutgoingMessage m;
    m.senderName = QStringLiteral("Sender");
    m.senderAddress = QStringLiteral("sender@example.jp");
    m.recipientAddress = to;
    m.subject = QStringLiteral("テスト");
    m.body = QStringLiteral("本文\n.\n.. two dots\n");
    auto built = buildOutgoingMessage(m);
    EXPECT_TRUE(built.ok());
    return built->bytes;
}

// Copies the peer's host, port and CA file, so the client trusts the peer's throw-away
// certificate. No user is set here, so no login is tried unless a test sets one.
SmtpServer serverFor(const SmtpPeer& peer)
{
    SmtpServer s;
    s.host = peer.host();
    s.port = peer.port();
    s.caFile = peer.caFile();
    return s;
}

// The default recipient matches the To of the message that simpleMessage builds. The failure test
// passes an address that the peer is set to refuse.
SmtpEnvelope envelope(const QString& to = QStringLiteral("rcpt@example.com"))
{
    return {QStringLiteral("sender@example.jp"), to};
}

} // namespace

// Port 25 requires STARTTLS, 465 is TLS from the start, 587 uses STARTTLS when offered, any
// other port stays in the clear even when the server offers STARTTLS.
TEST(SmtpSender, EachPortFollowsItsTlsRuleOnTheWire)
{
    // Sent is whether SendSmtpMessage must succeed. Starttls and tls are what the peer must have
    // recorded for the session: an upgrade mid-session, and an encrypted channel at the time of
    // delivery.
    struct Case {
        int port;
        const char* mode;
        bool sent;
        bool starttls;
        bool tls;
    };
    // Port 25 against a plain server must fail, because that port demands STARTTLS. Port 2525
    // against a STARTTLS server must deliver with both flags false.
    const Case cases[] = {
        {25, "starttls", true, true, true},
        {25, "plain", false, false, false},
        {465, "implicit", true, false, true},
        {587, "starttls", true, true, true},
        {587, "plain", true, false, false},
        {2525, "starttls", true, false, false},
    };
    for (const Case& c : cases) {
        // Labels every failure in the loop with the case, for example "587 plain".
        SCOPED_TRACE(std::to_string(c.port) + " " + c.mode);
        SmtpPeer::Options o;
        o.port = c.port;
        o.mode = QString::fromLatin1(c.mode);
        SmtpPeer peer(o);
        LARK_SKIP_IF_PORT_DENIED(peer);
        ASSERT_TRUE(peer.ready());
        const Status s = SendSmtpMessage(serverFor(peer), envelope(), simpleMessage(QStringLiteral("rcpt@example.com")));
        EXPECT_EQ(s.ok(), c.sent) << s.errorText().toStdString();
        const auto messages = peer.records();
        // A refused session must leave no record at all, so the count is 0 or 1.
        ASSERT_EQ(messages.size(), c.sent ? 1 : 0);
        if (!c.sent) {
            // The reason must name STARTTLS. The continue skips the record checks, which only
            // apply to a delivered message.
            EXPECT_TRUE(s.errorText().contains(QStringLiteral("STARTTLS"))) << s.errorText().toStdString();
            continue;
        }
        const QJsonObject m = messages[0];
        EXPECT_EQ(m["starttls"].toBool(), c.starttls);
        EXPECT_EQ(m["tls"].toBool(), c.tls);
        // Only TLS 1.2 and 1.3 are accepted here. The test on old TLS versions shows that a server
        // capped at 1.1 is refused.
        if (c.tls)
            EXPECT_TRUE(m["tls_version"].toString() == QStringLiteral("TLSv1.2") || m["tls_version"].toString() == QStringLiteral("TLSv1.3"));
        EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("sender@example.jp"));
        EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(), QVariantList{QStringLiteral("rcpt@example.com")});
        // The message arrives whole (lines starting with a dot included).
        const QByteArray data = m["data"].toString().toLatin1();
        // The decoded text has CRLF line ends and both dot lines intact. So dot-stuffing on the
        // way out and its removal by the server cancel out.
        EXPECT_EQ(test::decodeBytesWithPython(data)["parts"].toArray()[0].toObject()["text"].toString(),
                  QStringLiteral("本文\r\n.\r\n.. two dots\r\n"));
    }
}

TEST(SmtpSender, LogsInWhenAUserIsSet)
{
    SmtpPeer::Options o;
    o.port = 587;
    o.mode = QStringLiteral("starttls");
    // The peer accepts user "taro" with a password that holds a comma and non-ASCII characters.
    // The login must carry both through unchanged.
    o.auth = QStringLiteral("taro:s3cret,パス");
    SmtpPeer peer(o);
    LARK_SKIP_IF_PORT_DENIED(peer);
    ASSERT_TRUE(peer.ready());

    SmtpServer server = serverFor(peer);
    server.user = QStringLiteral("taro");
    server.password = QStringLiteral("s3cret,パス");
    const Status ok = SendSmtpMessage(server, envelope(), simpleMessage(QStringLiteral("rcpt@example.com")));
    ASSERT_TRUE(ok.ok()) << ok.errorText().toStdString();
    ASSERT_EQ(peer.records().size(), 1);
    EXPECT_EQ(peer.records()[0]["auth_login"].toString(), QStringLiteral("taro"));
    EXPECT_TRUE(peer.records()[0]["starttls"].toBool()); // the login went over TLS

    // With a wrong password the send must fail, and the reason must mention the login. The record
    // count stays 1, so nothing was delivered.
    server.password = QStringLiteral("wrong");
    const Status denied = SendSmtpMessage(server, envelope(), simpleMessage(QStringLiteral("rcpt@example.com")));
    EXPECT_FALSE(denied.ok());
    EXPECT_TRUE(denied.errorText().contains(QStringLiteral("ログイン"))) << denied.errorText().toStdString();
    EXPECT_EQ(peer.records().size(), 1);

    // Without a user no login is tried.
    server.user.clear();
    // With the user cleared, the same server accepts the message without a login.
    const Status anonymous = SendSmtpMessage(server, envelope(), simpleMessage(QStringLiteral("rcpt@example.com")));
    EXPECT_TRUE(anonymous.ok()) << anonymous.errorText().toStdString();
    // Two login records: one from the first send and one from the refused send. The third send,
    // which has no user, added none.
    EXPECT_EQ(peer.records("auth").size(), 2);
}

TEST(SmtpSender, CertificatesAreVerifiedUnlessSwitchedOff)
{
    SmtpPeer::Options o;
    o.port = 465;
    o.mode = QStringLiteral("implicit");
    SmtpPeer peer(o);
    LARK_SKIP_IF_PORT_DENIED(peer);
    ASSERT_TRUE(peer.ready());

    // The throw-away certificate is not in the system's trust store.
    SmtpServer untrusted = serverFor(peer);
    // With the CA file cleared, the peer's certificate can only be checked against the system
    // store, which does not hold it.
    untrusted.caFile.clear();
    const Status refused = SendSmtpMessage(untrusted, envelope(), simpleMessage(QStringLiteral("rcpt@example.com")));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.errorText().contains(QStringLiteral("証明書"))) << refused.errorText().toStdString();
    // The reason names SMTP_VerifyCert, the setting that turns the check off. The next step uses
    // that switch.
    EXPECT_TRUE(refused.errorText().contains(QStringLiteral("SMTP_VerifyCert")));
    EXPECT_TRUE(peer.records().isEmpty());

    // The same untrusted certificate is accepted once verifyCert is false, and the message is
    // delivered.
    untrusted.verifyCert = false;
    EXPECT_TRUE(SendSmtpMessage(untrusted, envelope(), simpleMessage(QStringLiteral("rcpt@example.com"))).ok());
    EXPECT_EQ(peer.records().size(), 1);

    // A trusted certificate for another host is refused too.
    SmtpPeer::Options other = o;
    other.certSan = QStringLiteral("DNS:mail.other.example");
    SmtpPeer wrongHost(other);
    LARK_SKIP_IF_PORT_DENIED(wrongHost);
    ASSERT_TRUE(wrongHost.ready());
    const Status mismatch = SendSmtpMessage(serverFor(wrongHost), envelope(), simpleMessage(QStringLiteral("rcpt@example.com")));
    EXPECT_FALSE(mismatch.ok());
    EXPECT_TRUE(mismatch.errorText().contains(QStringLiteral("証明書"))) << mismatch.errorText().toStdString();
}

TEST(SmtpSender, OldTlsVersionsAreRefused)
{
    SmtpPeer::Options o;
    o.port = 465;
    o.mode = QStringLiteral("implicit");
    // The peer offers TLS 1.1 at most. Certificate checks are off, so the failure can only come
    // from the version rule.
    o.maxTls = QStringLiteral("1.1");
    SmtpPeer peer(o);
    LARK_SKIP_IF_PORT_DENIED(peer);
    ASSERT_TRUE(peer.ready());
    SmtpServer server = serverFor(peer);
    server.verifyCert = false;
    const Status s = SendSmtpMessage(server, envelope(), simpleMessage(QStringLiteral("rcpt@example.com")));
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.errorText().contains(QStringLiteral("TLS"))) << s.errorText().toStdString();
    EXPECT_TRUE(peer.records().isEmpty());
}

TEST(SmtpSender, FailuresCarryAClearReason)
{
    SmtpServer dead;
    // A random loopback address with nothing listening on port 2526, so the connection itself is
    // refused.
    dead.host = test::randomLoopback();
    dead.port = QStringLiteral("2526");
    const Status refused = SendSmtpMessage(dead, envelope(), simpleMessage(QStringLiteral("a@example.com")));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.errorText().contains(QStringLiteral("接続できません"))) << refused.errorText().toStdString();
    // The reason names the host and port it tried, as "host:2526".
    EXPECT_TRUE(refused.errorText().contains(dead.host + QStringLiteral(":2526")));

    // Four bad port values: letters, empty, above 65535, and digits with trailing text. Each must
    // fail with a reason that names the SMTP Port setting.
    for (const char* port : {"abc", "", "70000", "25x"}) {
        SmtpServer bad = dead;
        bad.port = QString::fromLatin1(port);
        const Status s = SendSmtpMessage(bad, envelope(), simpleMessage(QStringLiteral("a@example.com")));
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.errorText().contains(QStringLiteral("SMTP Port"))) << port;
    }

    SmtpPeer::Options o;
    // The peer refuses this one recipient. The failure text must carry the server's 550 reply
    // code.
    o.reject = {QStringLiteral("nobody@example.com")};
    SmtpPeer peer(o);
    LARK_SKIP_IF_PORT_DENIED(peer);
    ASSERT_TRUE(peer.ready());
    const Status rejected = SendSmtpMessage(serverFor(peer), envelope(QStringLiteral("nobody@example.com")),
                                            simpleMessage(QStringLiteral("nobody@example.com")));
    EXPECT_FALSE(rejected.ok());
    EXPECT_TRUE(rejected.errorText().contains(QStringLiteral("550"))) << rejected.errorText().toStdString();
}

// The send run of the button "SMTP 送信" against a real server: three checked recipients, an
// unchecked one, one with ">U" while ISO-2022-JP is chosen, two files, and the record copy.
TEST(SmtpSendRun, SendsEachCheckedRecipientAndTheRecordCopy)
{
    SmtpPeer::Options o;
    o.port = 587;
    o.mode = QStringLiteral("starttls");
    o.auth = QStringLiteral("taro:pw");
    SmtpPeer peer(o);
    LARK_SKIP_IF_PORT_DENIED(peer);
    ASSERT_TRUE(peer.ready());

    QTemporaryDir dir;
    const QString fileA = dir.filePath(QStringLiteral("案内.pdf"));
    const QString fileB = dir.filePath(QStringLiteral("list.csv"));
    test::writeAll(fileA, "%PDF-1.4 test");
    test::writeAll(fileB, "a,b\r\n1,2\r\n");

    SendRunInput in;
    // Fields per entry: the text as written, the bare address, the name, a charset, and whether
    // the entry is checked. The second entry is unchecked. Bob's ">U" shows up as "UTF-8" in the
    // fourth field.
    in.entries = {
        {QStringLiteral("\"花子\" <hanako@example.com>"), QStringLiteral("hanako@example.com"), QStringLiteral("花子"), {}, true},
        {QStringLiteral("skip@example.com"), QStringLiteral("skip@example.com"), {}, {}, false},
        {QStringLiteral("Bob <bob@example.com>>U"), QStringLiteral("bob@example.com"), QStringLiteral("Bob"), QStringLiteral("UTF-8"), true},
        {QStringLiteral("carol@example.com"), QStringLiteral("carol@example.com"), {}, {}, true},
    };
    // The sender entry is unchecked, yet the record copy still goes to this address. Report.sent
    // counts 4: three recipients and the copy.
    in.sender = {QStringLiteral("taro@example.jp"), QStringLiteral("taro@example.jp"), {}, {}, false};
    in.senderName = QStringLiteral("山田太郎");
    in.templateText = QStringLiteral("[$ToName] 様\nご案内です。");
    in.subject = QStringLiteral("新製品のご案内");
    // The chosen default charset. Per the comment in the loop below, it is ISO-2022-JP; only Bob's
    // entry overrides it.
    in.defaultCharset = QString::fromLatin1(kCharsetJis);
    in.attachmentPaths = {fileA, fileB};

    QList<int> waits;
    QStringList statuses;
    SendRunHooks hooks;
    // Replaces the placeholder with the name, or with the address when the name is empty. So
    // carol's body starts with her address.
    hooks.mergeBody = [](const MergeRequest& r) {
        QString t = r.templateText;
        return t.replace(QStringLiteral("[$ToName]"), r.toName.isEmpty() ? r.toAddress : r.toName);
    };
    // Collects the requested pauses without waiting, so the order and lengths can be compared
    // afterwards.
    hooks.wait = [&](int ms) { waits << ms; };
    hooks.status = [&](const QString& s) { statuses << s; };
    SmtpServer server = serverFor(peer);
    server.user = QStringLiteral("taro");
    server.password = QStringLiteral("pw");
    // The delivery hook is built from the server settings, so every message logs in as taro.
    hooks.deliverSmtp = smtpDelivery(server);
    platform::ScriptedDialogs dialogs;
    SendRun run(in, hooks, dialogs);
    const SendReport report = run.runSmtp();

    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.sent, 4);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(dialogs.texts(), (QStringList{texts::smtpQuestion, texts::allSent}));
    // Seven pauses: the pair 5000, 500 repeats three times, once per checked recipient, and the
    // list ends with a single 500.
    EXPECT_EQ(waits, (QList<int>{5000, 500, 5000, 500, 5000, 500, 500}));
    // The counter counts all four entries, so the unchecked second one leaves a gap: 1/4, 3/4,
    // 4/4. The record copy gets no status of its own, only the final one.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("メール送信中(1/4) TO:花子"), QStringLiteral("メール送信中(3/4) TO:Bob"),
                                     QStringLiteral("メール送信中(4/4) TO:carol@example.com"), texts::sendingFinished}));

    const auto messages = peer.records();
    ASSERT_EQ(messages.size(), 4);
    const QStringList rcpts{QStringLiteral("hanako@example.com"), QStringLiteral("bob@example.com"),
                            QStringLiteral("carol@example.com"), QStringLiteral("taro@example.jp")};
    const QStringList names{QStringLiteral("花子"), QStringLiteral("Bob"), QStringLiteral("carol@example.com"), QStringLiteral("山田太郎")};
    QSet<int> sessions;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject m = messages[i];
        // The session id from the peer's record. The distinct-count check after the loop relies on
        // it.
        sessions.insert(m["session"].toInt());
        EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(), QVariantList{rcpts[i]});
        EXPECT_EQ(m["auth_login"].toString(), QStringLiteral("taro"));
        const QByteArray data = m["data"].toString().toLatin1();
        const QJsonObject py = test::decodeBytesWithPython(data);
        EXPECT_EQ(py["subject"].toString(), in.subject);
        EXPECT_EQ(py["from_name"].toString(), in.senderName);
        EXPECT_EQ(py["to"].toString(), rcpts[i]);
        const QJsonArray parts = py["parts"].toArray();
        ASSERT_EQ(parts.size(), 3);
        // ">U" sends Bob's message in UTF-8; the record copy keeps the charset of the last parse
        // (carol's entry, without a symbol: the chosen ISO-2022-JP).
        const QString charset = i == 1 ? QStringLiteral("utf-8") : QStringLiteral("iso-2022-jp");
        EXPECT_EQ(parts[0].toObject()["charset"].toString(), charset);
        // The Subject is an encoded word in the same charset as the body: UTF-8 for Bob,
        // ISO-2022-JP for the rest.
        EXPECT_TRUE(data.contains(i == 1 ? "Subject: =?UTF-8?B?" : "Subject: =?ISO-2022-JP?B?"));
        // CRLF is turned back into LF before comparing with the merged template.
        EXPECT_EQ(parts[0].toObject()["text"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  names[i] + QStringLiteral(" 様\nご案内です。"));
        // Both files are attached in the given order, and the non-ASCII file name decodes back to
        // itself.
        EXPECT_EQ(parts[1].toObject()["filename"].toString(), QStringLiteral("案内.pdf"));
        EXPECT_EQ(parts[2].toObject()["filename"].toString(), QStringLiteral("list.csv"));
    }
    EXPECT_EQ(sessions.size(), 4); // one session per message
}

TEST(SmtpSendRun, ADeadServerCountsEveryMessageAsFailed)
{
    SendRunInput in;
    in.entries = {{QStringLiteral("a@example.com"), QStringLiteral("a@example.com"), {}, {}, true}};
    in.sender = {QStringLiteral("me@example.jp"), QStringLiteral("me@example.jp"), {}, {}, false};
    in.templateText = QStringLiteral("body");
    in.subject = QStringLiteral("s");
    SmtpServer dead;
    dead.host = test::randomLoopback();
    dead.port = QStringLiteral("2527");
    SendRunHooks hooks;
    // Routes every message to the dead address. The third argument of the hook is not used here.
    hooks.deliverSmtp = [&](const SmtpEnvelope& env, const BuiltMessage& m, int) {
        return SendSmtpMessage(dead, env, m.bytes);
    };
    QStringList statuses;
    hooks.status = [&](const QString& s) { statuses << s; };
    platform::ScriptedDialogs dialogs;
    const SendReport report = SendRun(in, hooks, dialogs).runSmtp();
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(report.failed, 2); // the recipient and the record copy
    // The first failure is prefixed with the recipient's address and a colon, followed by the
    // reason.
    EXPECT_TRUE(report.firstFailure.startsWith(QStringLiteral("a@example.com: ")));
    EXPECT_TRUE(report.firstFailure.contains(QStringLiteral("接続できません")));
    // Two dialogs: the opening question and a summary. The summary is not the all-sent text; it
    // gives the counts and the reason.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_NE(dialogs.texts().last(), texts::allSent);
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("送信 0 件、失敗 2 件")));
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("接続できません")));
    EXPECT_TRUE(statuses.last().contains(QStringLiteral("失敗 2 件")));
}
