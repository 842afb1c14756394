// larkspurctl merge over an RTF template and two recipients (one with an honorific, one with
// ">J") and an entry whose address is empty; the JSON and the text face, and a blank template.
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

// The exit code stays -1 if the process never reports one; stdout and stderr are decoded as UTF-8.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// Each test gets its own settings folder for --settings, runtime folder for XDG_RUNTIME_DIR, and
// folder for template files, all removed when the fixture ends.
class MergeCli : public ::testing::Test {
protected:
    QTemporaryDir settings, runtime, files;

    // Runs "larkspurctl --settings <dir> merge" with the given arguments and waits up to 120
    // seconds. A timeout is recorded as a failure, but the partial result is still returned.
    CliRun merge(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        p.setProcessEnvironment(env);
        p.start(test::binDir() + QStringLiteral("/larkspurctl"),
                QStringList{QStringLiteral("--settings"), settings.path(), QStringLiteral("merge")} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Writes the bytes under the given name in the files folder and returns the full path for
    // --template.
    QString file(const char* name, const QByteArray& data)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        test::writeAll(path, data);
        return path;
    }
};

// 「[$ToName] 様」, 「いつもお世話になっております。[$FrmName]です。」 with a bold word, as RTF.
const QByteArray kTemplateRtf =
    "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 Meiryo UI;}}"
    "\\f0\\fs18 [$ToName] \\u27096?\\par "
    "\\u12356?\\u12388?\\u12418?{\\b \\u12362?\\u19990?\\u35441?}\\u12395?\\u12394?\\u12387?\\u12390?"
    "\\u12362?\\u12426?\\u12414?\\u12377?\\u12290?[$FrmName]\\u12391?\\u12377?\\u12290?\\u65374?\\par}";

} // namespace

// Three recipients go through one run. The first has 様 in its name, the second has only an address
// with >J, and the third has >U as a token of its own, which empties its address.
TEST_F(MergeCli, TwoRecipientsAsTheSenderSendsThem)
{
    const QString templ = file("body.rtf", kTemplateRtf);
    const CliRun r = merge({QStringLiteral("--template"), templ, QStringLiteral("--to"), QStringLiteral("山田様 <yamada@example.jp>"),
                         QStringLiteral("--to"), QStringLiteral("<suzuki@example.jp>>J"), QStringLiteral("--to"),
                         QStringLiteral("\"X\" <x@example.jp> >U"), QStringLiteral("--from"),
                         QStringLiteral("\"Me\" <me@example.jp>"), QStringLiteral("--from-name"), QStringLiteral("SNDR"),
                         QStringLiteral("--subject"), QStringLiteral("ご案内～𠮟"), QStringLiteral("--json")});
    // The child's stderr is shown when the exit code is not 0.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray arr = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // There is one JSON object per --to, in the order the entries were given.
    ASSERT_EQ(arr.size(), 3);

    const QString second = QStringLiteral("いつもお世話になっております。SNDRです。〜");
    const QJsonObject a = arr[0].toObject();
    EXPECT_EQ(a[QStringLiteral("entry")].toString(), QStringLiteral("山田様 <yamada@example.jp>"));
    EXPECT_EQ(a[QStringLiteral("address")].toString(), QStringLiteral("yamada@example.jp"));
    EXPECT_EQ(a[QStringLiteral("name")].toString(), QStringLiteral("山田様"));
    EXPECT_EQ(a[QStringLiteral("charset")].toString(), QString());
    // The subject's ～ and 𠮟 are normalised in the same way as the body.
    EXPECT_EQ(a[QStringLiteral("subject")].toString(), QStringLiteral("ご案内〜叱"));
    // Because the name already ends in 様, the template's 様 after the placeholder is dropped and
    // the blank before it stays.
    EXPECT_EQ(a[QStringLiteral("body")].toString(), QStringLiteral("山田様 \n") + second);
    EXPECT_FALSE(a[QStringLiteral("skipped")].toBool());

    const QJsonObject b = arr[1].toObject();
    EXPECT_EQ(b[QStringLiteral("address")].toString(), QStringLiteral("suzuki@example.jp"));
    EXPECT_EQ(b[QStringLiteral("name")].toString(), QString());
    EXPECT_EQ(b[QStringLiteral("charset")].toString(), QStringLiteral("ISO-2022-JP"));
    // With no name, the address fills [$ToName] and the template's 様 stays.
    EXPECT_EQ(b[QStringLiteral("body")].toString(), QStringLiteral("suzuki@example.jp 様\n") + second);

    const QJsonObject c = arr[2].toObject();
    // The skipped entry still reports its parsed address and charset, but it has no body or
    // subject (JSON null).
    EXPECT_TRUE(c[QStringLiteral("skipped")].toBool());
    EXPECT_EQ(c[QStringLiteral("address")].toString(), QString());
    EXPECT_EQ(c[QStringLiteral("charset")].toString(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(c[QStringLiteral("body")].isNull());
    EXPECT_TRUE(c[QStringLiteral("subject")].isNull());

    // The text face says the same.
    const CliRun t = merge({QStringLiteral("--template"), templ, QStringLiteral("--to"), QStringLiteral("<suzuki@example.jp>>J"),
                         QStringLiteral("--to"), QStringLiteral("<x@example.jp> >U"), QStringLiteral("--from-name"),
                         QStringLiteral("SNDR")});
    ASSERT_EQ(t.exitCode, 0);
    EXPECT_TRUE(t.out.contains(QStringLiteral("Charset: ISO-2022-JP\n"))) << t.out.toStdString();
    EXPECT_TRUE(t.out.contains(QStringLiteral("suzuki@example.jp 様\n") + second));
    EXPECT_TRUE(t.out.contains(QStringLiteral("Skipped: the address is empty")));
}

TEST_F(MergeCli, PlainTextTemplateSavedSenderFieldsAndBadCalls)
{
    // The sender fields the window saved stand in for missing options.
    test::writeAll(QDir(settings.path()).filePath(QStringLiteral("Larkspur.ini")),
                   "[Connection]\r\nMyMailAddress=<saved@example.jp>\r\nFromName=SAVED\r\nMyMailSubject=件名～\r\n");
    // No --from, --from-name or --subject is given, so the saved values fill them. [$FrmAddress]
    // gets the bare address out of the saved angle-bracket entry.
    const CliRun saved = merge({QStringLiteral("--template"), file("s.txt", "[$FrmName] [$FrmAddress]"), QStringLiteral("--to"),
                                QStringLiteral("a@example.jp"), QStringLiteral("--json")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const QJsonObject s = QJsonDocument::fromJson(saved.out.toUtf8()).array()[0].toObject();
    EXPECT_EQ(s[QStringLiteral("body")].toString(), QStringLiteral("SAVED saved@example.jp"));
    // The saved subject is normalised like one given on the command line.
    EXPECT_EQ(s[QStringLiteral("subject")].toString(), QStringLiteral("件名〜"));

    // The template mixes a lower-case placeholder with CR LF line ends.
    const QString plain = file("body.txt", "[$toname] さん\r\n[$FrmAddress]\r\n");
    const CliRun r = merge({QStringLiteral("--template"), plain, QStringLiteral("--to"), QStringLiteral("太郎くん <t@example.jp>"),
                         QStringLiteral("--from"), QStringLiteral("<me@example.jp>>U"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The CR LF line ends come out as "\n". The name ends in くん, so the window's さん is dropped.
    // The >U on --from does not reach [$FrmAddress].
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array()[0].toObject()[QStringLiteral("body")].toString(),
              QStringLiteral("太郎くん \nme@example.jp\n"));

    // A missing --to gives exit code 2.
    EXPECT_EQ(merge({QStringLiteral("--template"), file("blank.txt", " \r\n")}).exitCode, 2); // no --to
    const CliRun blank = merge({QStringLiteral("--template"), file("blank2.txt", " \r\n"), QStringLiteral("--to"), QStringLiteral("a@b")});
    // A template of only blanks gives exit code 1 and the Japanese error about the missing message
    // body on stderr.
    EXPECT_EQ(blank.exitCode, 1);
    EXPECT_TRUE(blank.err.contains(QStringLiteral("メッセージ本文がありません")));
    // A template file that does not exist also gives exit code 1.
    EXPECT_EQ(merge({QStringLiteral("--template"), files.filePath(QStringLiteral("none.rtf")), QStringLiteral("--to"),
                     QStringLiteral("a@b")})
                  .exitCode,
              1);
}
