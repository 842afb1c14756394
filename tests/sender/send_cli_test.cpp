// larkspurctl send over a settings folder: the dry run writes one .eml per checked recipient
// plus the record copy, each read back by Python's email package; a real run against the SMTP
// peer; the run is not confirmed without --yes; a dead server fails with exit code 1.
#include "SenderTestSupport.h"

#include <QDir>

using namespace lark;
using test::SmtpPeer;

namespace {

// Outcome of one child process run, with both output streams decoded from UTF-8.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// Each test gets three fresh temporary folders. settings holds what the tool reads, runtime
// becomes the child's HOME and runtime base, and out receives dry-run output.
class SendCli : public ::testing::Test {
protected:
    QTemporaryDir settings, runtime, out;

    void SetUp() override
    {
        // Connection settings with CRLF line ends: the sender address and name, a subject ending
        // in a fullwidth tilde, SMTP on localhost:2525 and Mail_Encode=0.
        test::writeAll(settings.filePath(QStringLiteral("Larkspur.ini")),
                       "[Connection]\r\nMyMailAddress=taro@example.jp\r\nFromName=山田太郎\r\nMyMailSubject=ご案内～\r\n"
                       "SMTP_Host=localhost\r\nSMTP_Port=2525\r\nMail_Encode=0\r\n"
                       "[ADCondition]\r\nADRS0=1\r\nADRS1=0\r\nADRS2=1\r\nADRS3=1\r\n");
        // Four address lines behind a UTF-8 byte order mark. The dry-run expectations show the
        // second line is never sent, the third is sent, and the fourth, with a space before ">U",
        // is skipped for having no address.
        test::writeAll(settings.filePath(QStringLiteral("$MailAddressList.txt")),
                       "\xEF\xBB\xBF花子様 <hanako@example.com>\r\noff@example.com\r\n\"Bob\" <bob@example.com>>U\r\n"
                       "\"X\" <x@example.com> >U\r\n");
        // The body file has an .rtf name but holds plain UTF-8 text, so it takes the load path for
        // text that is not RTF.
        test::writeAll(settings.filePath(QStringLiteral("$MailBody.rtf")),
                       "[$ToName] 様\nいつもお世話になっております。[$FrmName]です。\n");
    }

    // Every run gets the settings folder, the send command and "--interval 0" before the test's
    // own arguments, with a private environment so no real user files are touched.
    CliRun send(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HOME"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.start(test::binDir() + QStringLiteral("/larkspurctl"),
                QStringList{QStringLiteral("--settings"), settings.path(), QStringLiteral("send"), QStringLiteral("--interval"),
                            QStringLiteral("0")} + args);
        // A run longer than 180 seconds records a failure, but whatever the process produced is
        // still returned.
        EXPECT_TRUE(p.waitForFinished(180000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

} // namespace

TEST_F(SendCli, DryRunWritesEachMessageAndTheRecordCopy)
{
    const QString dir = out.filePath(QStringLiteral("run"));
    // The output folder does not exist beforehand, so the tool must create it.
    const CliRun r = send({QStringLiteral("--dry-run"), dir});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Tab-separated lines, each starting with the outcome. A skipped line carries the entry's
    // original text and the reason, and the record copy comes last with its own tag.
    EXPECT_EQ(r.out, QStringLiteral("sent\thanako@example.com\nsent\tbob@example.com\n"
                                    "skipped\t\"X\" <x@example.com> >U\tアドレスがありません\n"
                                    "sent\ttaro@example.jp\trecord copy\n"));
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    // The skipped entry gets neither a file nor a number, so the record copy is numbered 003.
    ASSERT_EQ(files, (QStringList{QStringLiteral("001-hanako@example.com.eml"), QStringLiteral("002-bob@example.com.eml"),
                                  QStringLiteral("003-taro@example.jp.eml")}));
    struct Expect {
        QString to, firstLine, charset;
    };
    const Expect expect[] = {
        {QStringLiteral("hanako@example.com"), QStringLiteral("花子様 "), QStringLiteral("iso-2022-jp")},
        {QStringLiteral("bob@example.com"), QStringLiteral("Bob 様"), QStringLiteral("utf-8")},
        // The record copy takes the charset the last parsed entry left: the skipped ">U" entry.
        {QStringLiteral("taro@example.jp"), QStringLiteral("山田太郎 様"), QStringLiteral("utf-8")},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject py = test::decodeWithPython(QDir(dir).filePath(files[i]));
        EXPECT_EQ(py["to"].toString(), expect[i].to);
        EXPECT_EQ(py["subject"].toString(), QStringLiteral("ご案内〜")); // FULLWIDTH TILDE normalised
        EXPECT_EQ(py["from_name"].toString(), QStringLiteral("山田太郎"));
        EXPECT_EQ(py["from_address"].toString(), QStringLiteral("taro@example.jp"));
        const QJsonObject text = py["parts"].toArray()[0].toObject();
        EXPECT_EQ(text["charset"].toString(), expect[i].charset);
        // The decoded body keeps CRLF line ends, so it is split on those.
        const QStringList lines = text["text"].toString().split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], expect[i].firstLine);
        // [$FrmName] is replaced by the FromName setting in every message, the record copy
        // included.
        EXPECT_EQ(lines[1], QStringLiteral("いつもお世話になっております。山田太郎です。"));
    }
    // The settings folder is left as it was.
    EXPECT_FALSE(QFile::exists(settings.filePath(QStringLiteral("$SMTPPass_Code"))));
}

TEST_F(SendCli, SendsThroughTheServerOnlyWhenConfirmed)
{
    // The peer listens on 2525, the port both the settings file and the --smtp argument name.
    SmtpPeer::Options o;
    o.port = 2525;
    SmtpPeer peer(o);
    ASSERT_TRUE(peer.ready());
    const QString smtp = peer.host() + QStringLiteral(":2525");

    // Without --yes the run exits with 1, names the missing flag on stderr and sends nothing to
    // the peer.
    const CliRun unconfirmed = send({QStringLiteral("--smtp"), smtp});
    EXPECT_EQ(unconfirmed.exitCode, 1);
    EXPECT_TRUE(unconfirmed.err.contains(QStringLiteral("--yes")));
    EXPECT_TRUE(peer.records().isEmpty());

    const CliRun sent = send({QStringLiteral("--smtp"), smtp, QStringLiteral("--yes")});
    ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    const auto messages = peer.records();
    // The two recipients plus the record copy, in the same order as the dry run.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0]["rcpt_tos"].toArray()[0].toString(), QStringLiteral("hanako@example.com"));
    EXPECT_EQ(messages[2]["rcpt_tos"].toArray()[0].toString(), QStringLiteral("taro@example.jp"));
}

TEST_F(SendCli, ADeadServerFailsWithItsReason)
{
    // No peer was started at this address, so all three messages fail, the record copy included.
    // The summary on stderr counts 0 sent and 3 failed, and the exit code is 1.
    const CliRun r = send({QStringLiteral("--smtp"), test::randomLoopback() + QStringLiteral(":2528"), QStringLiteral("--yes")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("failed\thanako@example.com\t"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("failed\ttaro@example.jp\trecord copy: ")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("送信 0 件、失敗 3 件")));
}
