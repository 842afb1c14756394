// larkspurctl show --json over the real-world sample mails (every file ends, as a JSON object
// or with a reason), decoded Japanese header values of known samples, and a message encrypted
// to a throw-away key shown decrypted through --gpg.
#include "GpgTestHome.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// Stays at finished false and exit code -1 until the run has been waited on.
struct ShowRun {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Every test gets its own settings folder, passed with --settings and also used to hold written
// mails, and its own runtime folder.
class ShowCli : public ::testing::Test {
protected:
    QTemporaryDir settings;
    QTemporaryDir runtime;
    QString path; // PATH of the run when set

    void SetUp() override
    {
        // XDG_RUNTIME_DIR is expected to be reachable only by its owner, so the folder is narrowed
        // to owner permissions before any run.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starts larkspurctl with --settings, then show, then args. TZ is fixed to Asia/Tokyo so dates
    // come out the same on any machine. GNUPGHOME and PATH replace the inherited values only when
    // given; everything else comes from the system environment.
    ShowRun show(const QStringList& args, const QString& gnupgHome = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        if (!gnupgHome.isEmpty())
            env.insert(QStringLiteral("GNUPGHOME"), gnupgHome);
        if (!path.isEmpty())
            env.insert(QStringLiteral("PATH"), path);
        p.setProcessEnvironment(env);
        p.start(test::binDir() + QStringLiteral("/larkspurctl"),
                QStringList{QStringLiteral("--settings"), settings.path(), QStringLiteral("show")} + args);
        ShowRun r;
        r.finished = p.waitForFinished(60000); // a hang fails the file, not the whole run
        if (!r.finished) {
            // After a kill, the process is waited on once more, so its exit status and output can
            // still be read below.
            p.kill();
            p.waitForFinished();
        }
        // A run that had to be killed ends abnormally and so also counts as crashed.
        r.crashed = p.exitStatus() != QProcess::NormalExit;
        r.exitCode = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // When stdout is not a JSON object, parse sets why to the parser's error and returns an empty
    // object. Otherwise it appends one note to why for each missing or mistyped key and still
    // returns the object, so callers judge by why being empty. html may be text or null, and
    // mdattype must be a number.
    static QJsonObject parse(const ShowRun& r, QString* why)
    {
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &e);
        if (e.error != QJsonParseError::NoError || !doc.isObject()) {
            *why = e.errorString();
            return {};
        }
        const QJsonObject o = doc.object();
        for (const char* key : {"file", "message_id", "message_date", "account_key", "sender_name", "sender_address",
                                "recieve_name", "recieve_address", "message_subject", "body"})
            if (!o.value(QLatin1String(key)).isString())
                *why += QStringLiteral("no text %1; ").arg(QLatin1String(key));
        if (!o.value(QLatin1String("mdattype")).isDouble())
            *why += QStringLiteral("no number mdattype; ");
        if (!o.value(QLatin1String("html")).isString() && !o.value(QLatin1String("html")).isNull())
            *why += QStringLiteral("html neither text nor null; ");
        for (const char* key : {"attachments", "attachments2", "messages"})
            if (!o.value(QLatin1String(key)).isArray())
                *why += QStringLiteral("no list %1; ").arg(QLatin1String(key));
        return o;
    }
};

} // namespace

// Every file in the corpus is run, in name order, except the .json, .md and .tsv files kept beside
// the samples.
TEST_F(ShowCli, EverySampleMailEndsWithAnObjectOrAReason)
{
    const QDir corpus(test::corpusDir() + QStringLiteral("/eml"));
    if (!corpus.exists())
        GTEST_SKIP() << "no sample corpus";
    QStringList files;
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name))
        if (!name.endsWith(QLatin1String(".json")) && !name.endsWith(QLatin1String(".md"))
            && !name.endsWith(QLatin1String(".tsv")))
            files << corpus.filePath(name);
    // A corpus of 400 files or fewer fails here instead of passing on a partial set.
    ASSERT_GT(files.size(), 400);

    QStringList refused;
    for (const QString& file : files) {
        const ShowRun r = show({file, QStringLiteral("--json")});
        const std::string name = QFileInfo(file).fileName().toStdString();
        // These assertions end the test at the first file that hangs or crashes, so later files
        // are not run.
        ASSERT_TRUE(r.finished) << name << " did not end";
        ASSERT_FALSE(r.crashed) << name << ": " << r.err.toStdString();
        // Exit code 1 is a refusal and must come with the prefixed reason on stderr and nothing on
        // stdout. Any exit code other than 0 or 1 fails the test.
        if (r.exitCode == 1) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("larkspurctl: show: "))) << name;
            EXPECT_TRUE(r.out.isEmpty()) << name;
            refused << QFileInfo(file).fileName();
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err.toStdString();
        QString why;
        const QJsonObject o = parse(r, &why);
        EXPECT_TRUE(why.isEmpty()) << name << ": " << why.toStdString();
        // The object names the very path that was passed.
        EXPECT_EQ(o.value(QLatin1String("file")).toString(), file) << name;
    }
    // Only files that are no mail at all are refused (a digest's preamble, a text file, a
    // message whose first line is broken).
    EXPECT_LE(refused.size(), 5) << refused.join(QLatin1Char(' ')).toStdString();
}

// Only the one compared key matters here, so parse's notes in why are not checked.
TEST_F(ShowCli, JapaneseHeaderValuesOfKnownSamplesComeOutDecoded)
{
    const QDir corpus(test::corpusDir() + QStringLiteral("/eml"));
    if (!corpus.exists())
        GTEST_SKIP() << "no sample corpus";
    struct Case {
        const char* file;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"jpmobile_pc-mail-single.eml", "message_subject",
         "タイトルの長いメールの場合の対処を実装するためのテストケースとしてのメールに含まれている件名であるサブジェクト部分"},
        {"jpmobile_iphone-circled-numbers-in-jis.eml", "message_subject", "テスト①"},
        {"jpmobile_iphone-cp932.eml", "message_subject", "Re: 【NKSC】test"},
        {"mailgem_multi_charset_japanese.eml", "message_subject", "まみむめも"},
        {"mailgem_multi_charset_japanese.eml", "recieve_name", "みける"},
        {"msgreader_UTF-8_Test.eml", "sender_name", "設備予約systemシステム"},
        {"jpmobile_docomo-jis.eml", "body", "テスト本文\n"},
        // As Python's email package reads them: an encoded word folded inside its text, words
        // each padded on their own, the first of two Subject fields, CR-only lines, a header
        // block that begins with a blank.
        {"milter_headers_subject_folded-mime-incomplete.eml", "message_subject", "テストメール"},
        {"mailgem_error_emails_bad_subject.eml", "message_subject", "MySurvey.com:  You have a survey waiting!  91123105"},
        {"milter_headers_subject_2-subjects.eml", "message_subject", "test1"},
        {"sisimai_lhost-ezweb-01_cr.eml", "message_subject", "Mail System Error - Returned Mail"},
        {"sisimai_lhost-ezweb-01_cr.eml", "sender_address", "Postmaster@ezweb.ne.jp"},
        {"enmime_lowq_bad-header-start.raw", "message_subject", "plain text"},
        {"enmime_lowq_bad-header-start.raw", "sender_address", "james@makita.skynet"},
    };
    for (const Case& c : cases) {
        const ShowRun r = show({corpus.filePath(QLatin1String(c.file)), QStringLiteral("--json")});
        // A sample missing from the corpus exits nonzero, and this assertion ends the test there.
        ASSERT_EQ(r.exitCode, 0) << c.file << ": " << r.err.toStdString();
        QString why;
        const QJsonObject o = parse(r, &why);
        EXPECT_EQ(o.value(QLatin1String(c.key)).toString(), QString::fromUtf8(c.value)) << c.file << " " << c.key;
    }
}

// The body is encrypted to the throw-away key of home, and the mail is written with CRLF line ends
// into the settings folder. The first run passes the test gpg program and the home as GNUPGHOME.
TEST_F(ShowCli, EncryptedMessageIsShownDecryptedWithTheGivenGpg)
{
    test::GpgHome home(QStringLiteral("show@example.jp"));
    const QString mail = settings.filePath(QStringLiteral("secret.eml"));
    test::writeAll(mail, "From: a@example.jp\r\nSubject: =?UTF-8?B?5pqX5Y+3?=\r\n"
                         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                             + home.encrypt(QStringLiteral("平文です").toUtf8()) + "\r\n--b--\r\n");

    const ShowRun r = show({mail, QStringLiteral("--json"), QStringLiteral("--gpg"), test::gpgProgram()}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString why;
    const QJsonObject o = parse(r, &why);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(o.value(QLatin1String("message_subject")).toString(), QStringLiteral("暗号"));
    EXPECT_EQ(o.value(QLatin1String("body")).toString(), QStringLiteral("平文です"));
    // 3 is the mdattype expected for a decrypted message.
    EXPECT_EQ(o.value(QLatin1String("mdattype")).toInt(), 3);
    EXPECT_EQ(o.value(QLatin1String("messages")).toArray(), QJsonArray{QStringLiteral("復号完了")});

    // Without a usable gpg (none given, none on the PATH) the reading stops with the reader's
    // message, shows the armored text as it is, and still exits 0.
    const QTemporaryDir emptyPath;
    // The fixture's path applies to every later show call in this test, so it is set only after
    // the decrypting run.
    path = emptyPath.path();
    const ShowRun none = show({mail, QStringLiteral("--json"), QStringLiteral("--gpg"), QString()}, home.path());
    ASSERT_EQ(none.exitCode, 0) << none.err.toStdString();
    const QJsonObject n = parse(none, &why);
    EXPECT_EQ(n.value(QLatin1String("messages")).toArray(), QJsonArray{QStringLiteral("GPG2.exeのパス設定をしてください")});
    EXPECT_TRUE(n.value(QLatin1String("body")).toString().startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")));
}

// Four inputs are each refused with exit code 1, the prefixed reason and empty stdout: a missing
// file, an existing folder, a .msg file and a text with no header. A run without arguments is a
// usage error, with exit code 2.
TEST_F(ShowCli, FilesThatCannotBeShownExitWithAReason)
{
    const QString folder = settings.path();
    const QString msg = settings.filePath(QStringLiteral("item.msg"));
    test::writeAll(msg, "not read here");
    const QString text = settings.filePath(QStringLiteral("words.txt"));
    test::writeAll(text, "just words\nno header\n");
    for (const QString& file : {settings.filePath(QStringLiteral("missing.eml")), folder, msg, text}) {
        const ShowRun r = show({file, QStringLiteral("--json")});
        EXPECT_EQ(r.exitCode, 1) << file.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("larkspurctl: show: "))) << file.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << file.toStdString();
    }
    const ShowRun usage = show({});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("usage"))) << usage.err.toStdString();
}
