// The display decryption the reader starts for armored OpenPGP text, with the real gpg and a
// throw-away key; the watchdog with a stand-in program that does not end by itself.
#include "GpgTestHome.h"
#include "IntakeTestEnv.h"
#include "intake/IntakeHandlers.h"
#include "intake/IntakeTexts.h"
#include "platform/Delay.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;

namespace {

const QString kSelf = QStringLiteral("reader@example.jp");
const QByteArray kJisHello("\x1b$B$3$s$K$A$O\x1b(B"); // こんにちは

// Armor with a "Charset" header line after its first line.
QByteArray withCharsetLine(const QByteArray& armored, const QByteArray& charset)
{
    // The armor header goes directly after the begin marker's newline. The insert position is the
    // marker's index plus its length: a marker at offset 0 is 28 bytes long, so "Charset: …" is
    // inserted at offset 28, ahead of the blank line that ends the armor headers.
    QByteArray a = armored;
    const QByteArray begin("-----BEGIN PGP MESSAGE-----\n");
    a.insert(a.indexOf(begin) + begin.size(), "Charset: " + charset + "\n");
    return a;
}

// The armored text sits between "Look:" and "bye" in the text part, and an "after.pdf" part
// follows it. The tests use that part's caption in display list 1 to tell whether reading went on
// past the armored part.
QByteArray inlineMessage(const QByteArray& armored, const QByteArray& charset = "us-ascii")
{
    return test::crlf("From: a@example.jp\nTo: reader@example.jp\nSubject: inline\n"
                      "Content-Type: multipart/mixed; boundary=b\n\n"
                      "--b\nContent-Type: text/plain; charset=" + charset + "\n\nLook:\n" + armored
                      + "\nbye\n--b\nContent-Type: application/pdf; name=\"after.pdf\"\n\n%PDF\n--b--\n");
}

// Processes events until done() or a generous limit (a child that never ends fails the test
// instead of hanging it).
template <typename Pred>
bool eventually(Pred done)
{
    // The loop polls every 20 ms, up to 60 seconds. The final done() is checked again after the
    // loop, so a condition that becomes true right at the deadline still counts as success.
    QDeadlineTimer limit(60000);
    while (!done() && !limit.hasExpired())
        platform::Delay(20);
    return done();
}

class GpgReader : public ::testing::Test {
protected:
    // One key home serves every test in the suite, and useForChildren makes the child gpg
    // processes use it.
    static void SetUpTestSuite()
    {
        s_home = new test::GpgHome(kSelf);
        s_home->useForChildren();
    }
    // The home is deleted and GNUPGHOME is unset, so no later child process looks in the removed
    // folder.
    static void TearDownTestSuite()
    {
        delete s_home;
        qunsetenv("GNUPGHOME");
    }

    // Each test starts with GPGPath set to the real gpg, and it can override this per case. With
    // attachmentDelayMs at 0, reading goes straight on to the attachment parts.
    void SetUp() override
    {
        env.ctx.params().setValue(QStringLiteral("GPGPath"), test::gpgProgram());
        handlers.reader().attachmentDelayMs = 0;
    }

    // The mail is written under the given name in the test folder. MessageFile is set to it before
    // ReadEmlFile runs.
    void read(const QByteArray& mail, const QString& name = QStringLiteral("inline.eml"))
    {
        const QString path = env.file(name, mail);
        env.ctx.MessageFile = path;
        handlers.reader().ReadEmlFile(path);
    }

    // A program standing in for gpg: records its arguments, waits until the test releases it,
    // then writes text to the file after "--output".
    QString standIn(const QByteArray& text)
    {
        // The script's name contains a blank, so the program path handed to the runner has a space
        // in it.
        const QString script = QDir(env.dir.path()).filePath(QStringLiteral("fake gpg"));
        // The script writes each argument on its own line to args.txt, then polls for the release
        // file every 0.05 s, at most 1200 times. It then writes text to "$2", which is the output
        // path because the runner passes "--output <path>" first. Text is used as a printf format,
        // so callers write "\\n" to get a newline.
        test::writeAll(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsFile().toLocal8Bit() + "'\n"
                                   "n=0\nwhile [ ! -e '" + releaseFile().toLocal8Bit()
                                   + "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
                                     "printf '" + text + "' > \"$2\"\n");
        // The script must be executable for it to be started as the gpg program.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    QString argsFile() const { return QDir(env.dir.path()).filePath(QStringLiteral("args.txt")); }
    QString releaseFile() const { return QDir(env.dir.path()).filePath(QStringLiteral("release")); }
    void release() const { test::writeAll(releaseFile(), "go"); }

    // env is declared before handlers, so env.ctx exists when handlers is built from it.
    static test::GpgHome* s_home;
    test::IntakeEnv env;
    IntakeHandlers handlers{env.ctx};
};

test::GpgHome* GpgReader::s_home = nullptr;

} // namespace

// Each case checks the same things. There is exactly one completion dialog, and the editor holds
// the decrypted text. MDatType is 3 and JISFlg is set only for the ISO-2022-JP input. Only the
// inline cases list after.pdf. The output name has the form Dcr_*.txt and no working files are
// left. The third case also gives a padded GPGPath through a folder with a blank in its name.
TEST_F(GpgReader, ArmoredTextIsShownDecrypted)
{
    // A GPGPath with blanks and surrounding white space reaches gpg unquoted and whole.
    const QString spaced = QDir(env.dir.path()).filePath(QStringLiteral("Gnu PG/bin"));
    QDir().mkpath(spaced);
    // A symlink named gpg inside the blank-named folder stands for the real program.
    QFile::link(test::gpgProgram(), spaced + QStringLiteral("/gpg"));

    const QByteArray utf8 = QStringLiteral("暗号の本文\n二行目").toUtf8();
    struct Case {
        const char* what;
        QByteArray file;
        QString gpgPath;
        QString editor;
        bool jis;
        QStringList attachments;
    };
    const Case cases[] = {
        {"UTF-8 text part", inlineMessage(s_home->encrypt(utf8)), test::gpgProgram(),
         QStringLiteral("暗号の本文\n二行目"), false, {QStringLiteral("after.pdf")}},
        {"ISO-2022-JP text part", inlineMessage(withCharsetLine(s_home->encrypt(kJisHello), "ISO-2022-JP")),
         test::gpgProgram(), QStringLiteral("こんにちは"), true, {QStringLiteral("after.pdf")}},
        {"armored file", withCharsetLine(s_home->encrypt(kJisHello), "iso-2022-jp"),
         QStringLiteral("  ") + spaced + QStringLiteral("/gpg "), QStringLiteral("こんにちは"), true, {}},
    };
    // The same env and handlers are reused across cases. Clearing the dialogs first means each
    // comparison sees only that case's dialogs.
    for (const Case& c : cases) {
        env.dialogs.clear();
        env.ctx.params().setValue(QStringLiteral("GPGPath"), c.gpgPath);
        read(c.file);
        EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("復号完了")}) << c.what;
        EXPECT_EQ(handlers.display().editorText(), c.editor) << c.what;
        EXPECT_EQ(env.ctx.MDatType, 3) << c.what;
        EXPECT_EQ(env.ctx.JISFlg, c.jis) << c.what;
        EXPECT_EQ(handlers.display().captions(1), c.attachments) << c.what;
        EXPECT_EQ(env.ctx.status(2), QStringLiteral("メッセージを表示しました")) << c.what;
        EXPECT_TRUE(QFileInfo(env.ctx.DcrMLItemFileStr).fileName().startsWith(QStringLiteral("Dcr_"))) << c.what;
        EXPECT_TRUE(env.ctx.DcrMLItemFileStr.endsWith(QStringLiteral(".txt"))) << c.what;
        EXPECT_TRUE(env.workingFiles().isEmpty()) << c.what << env.workingFiles().join(QLatin1Char(' ')).toStdString();
        // What the store operation records is the decrypted text.
        EXPECT_EQ(handlers.shownMessage().editorText, c.editor) << c.what;
    }
}

// With no usable GPGPath and no gpg on PATH, each case shows its own message in a dialog and in
// status panel 2. The armored text stays in the editor, MDatType stays 1, the after.pdf part is
// not listed, and DBUpdate stays disabled.
TEST_F(GpgReader, NoGpgAnywhereShowsTheArmoredTextAndStopsBeforeTheRemainingParts)
{
    const QByteArray armored = s_home->encrypt("text");
    const QTemporaryDir emptyPath;
    // PATH names only an empty temporary folder.
    const test::PathGuard path(emptyPath.path()); // no gpg on the PATH either
    struct Case {
        const char* what;
        QByteArray file;
        QString message;
    };
    const Case cases[] = {
        {"text part", inlineMessage(armored), QStringLiteral("GPG2.exeのパス設定をしてください")},
        {"armored file", armored, QStringLiteral("GPG.exeのパス設定をしてください")},
    };
    for (const Case& c : cases) {
        // Both kDummyData and the empty string count as an unset GPGPath.
        for (const QString& setting : {shell::kDummyData, QString()}) {
            env.dialogs.clear();
            env.ctx.actions().disable(QStringLiteral("DBUpdate"));
            env.ctx.params().setValue(QStringLiteral("GPGPath"), setting);
            read(c.file);
            EXPECT_EQ(env.dialogs.texts(), QStringList{c.message}) << c.what;
            EXPECT_TRUE(handlers.display().editorText().contains(QStringLiteral("-----BEGIN PGP MESSAGE-----")))
                << c.what;
            EXPECT_EQ(env.ctx.status(2), c.message) << c.what;
            EXPECT_EQ(env.ctx.MDatType, 1) << c.what; // the reading stopped before its finish
            EXPECT_TRUE(handlers.display().captions(1).isEmpty()) << c.what; // the part after it is not examined
            EXPECT_FALSE(env.ctx.actions().enabled(QStringLiteral("DBUpdate"))) << c.what;
            EXPECT_TRUE(env.workingFiles().isEmpty()) << c.what;
        }
    }
    // After the loop the last run was the armored file with an empty setting, so the editor starts
    // with the begin marker itself.
    EXPECT_TRUE(handlers.display().editorText().startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----\n")));
}

// With GPGPath unset, the gpg found on PATH is used, and usableGpgPath reports the linked file. An
// explicit path that names no file gives the path-setting error instead.
TEST_F(GpgReader, GpgPathNotSetUsesGpgOnThePath)
{
    const QByteArray armored = s_home->encrypt("from the path");
    const QTemporaryDir bin;
    QFile::link(test::gpgProgram(), bin.path() + QStringLiteral("/gpg"));
    const test::PathGuard path(bin.path());
    for (const QString& setting : {shell::kDummyData, QString()}) {
        env.dialogs.clear();
        env.ctx.params().setValue(QStringLiteral("GPGPath"), setting);
        read(inlineMessage(armored));
        EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("復号完了")});
        EXPECT_EQ(handlers.display().editorText(), QStringLiteral("from the path"));
        EXPECT_EQ(env.ctx.MDatType, 3);
        EXPECT_EQ(handlers.gpg().usableGpgPath(), bin.path() + QStringLiteral("/gpg"));
    }
    // A GPGPath that is set but names no file is not replaced by the one on the PATH.
    env.dialogs.clear();
    env.ctx.params().setValue(QStringLiteral("GPGPath"), QStringLiteral("/nowhere/gpg.exe"));
    read(inlineMessage(armored));
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("GPG2.exeのパス設定をしてください")});
}

// Decryption fails here for lack of a secret key or because the data is damaged. In both cases the
// armored text is shown and status panel 2 holds the failure prefix followed by a reason. Reading
// still completes with MDatType 3 and the following parts listed.
TEST_F(GpgReader, ArmoredTextThatCannotBeDecryptedIsShownAsItIs)
{
    // This message is encrypted for a second identity whose secret key the suite's home does not
    // hold.
    test::GpgHome other(QStringLiteral("someone.else@example.jp"));
    const QByteArray forOther = other.encrypt("not for me");
    const QByteArray damaged("-----BEGIN PGP MESSAGE-----\n\nhQEMAzzzz\n-----END PGP MESSAGE-----\n");
    struct Case {
        const char* what;
        QByteArray file;
        QString armorLine; // a line of the armored text the view shows
        QStringList attachments;
    };
    const Case cases[] = {
        {"text part, no secret key", inlineMessage(forOther), QStringLiteral("Look:"), {QStringLiteral("after.pdf")}},
        {"text part, damaged data", inlineMessage(damaged), QStringLiteral("hQEMAzzzz"), {QStringLiteral("after.pdf")}},
        {"armored file, no secret key", forOther, QStringLiteral("-----END PGP MESSAGE-----"), {}},
    };
    for (const Case& c : cases) {
        env.dialogs.clear();
        read(c.file);
        const QString shown = handlers.display().editorText();
        EXPECT_TRUE(shown.contains(QStringLiteral("-----BEGIN PGP MESSAGE-----"))) << c.what;
        EXPECT_TRUE(shown.contains(c.armorLine)) << c.what;
        EXPECT_TRUE(env.ctx.status(2).startsWith(QStringLiteral("復号できませんでした："))) << c.what;
        EXPECT_GT(env.ctx.status(2).size(), QStringLiteral("復号できませんでした：").size()) << c.what;
        EXPECT_EQ(env.ctx.MDatType, 3) << c.what;
        EXPECT_EQ(handlers.display().captions(1), c.attachments) << c.what;
        EXPECT_EQ(handlers.shownMessage().editorText, shown) << c.what; // what a store records
        EXPECT_TRUE(env.workingFiles().isEmpty()) << c.what;
    }
}

// A single-part text/plain body is shown as it is, with no dialog and MDatType 1, even though an
// armored block is present.
TEST_F(GpgReader, SinglePartTextWithAnArmoredBlockIsShownAsItIs)
{
    const QByteArray armored = s_home->encrypt("secret");
    read(test::crlf("Subject: one\nContent-Type: text/plain\n\nHi\n" + armored));
    EXPECT_TRUE(env.dialogs.texts().isEmpty()); // no decryption ran
    EXPECT_TRUE(handlers.display().editorText().startsWith(QStringLiteral("Hi\n-----BEGIN PGP MESSAGE-----")));
    EXPECT_EQ(env.ctx.MDatType, 1);
    EXPECT_EQ(env.ctx.status(2), QStringLiteral("メッセージを表示しました"));
}

TEST_F(GpgReader, WatchdogEndsTheWaitOnceAndTheLateEndStillShowsTheText)
{
    env.ctx.params().setValue(QStringLiteral("GPGPath"), standIn("late text\\n"));
    handlers.gpg().watchdogIntervalMs = 50;
    env.dialogs.onShow = [this](const platform::ScriptedDialogs::Shown& s) {
        // A modal box processes events: the watchdog must not fire a second time meanwhile.
        if (s.text == texts::kWatchdog)
            platform::Delay(300);
    };
    read(inlineMessage("-----BEGIN PGP MESSAGE-----\n\nhQEMA\n-----END PGP MESSAGE-----"));

    EXPECT_EQ(env.dialogs.texts(), (QStringList{texts::kWatchdog, QStringLiteral("復号完了")}));
    EXPECT_EQ(env.ctx.MDatType, 3);
    EXPECT_EQ(handlers.display().captions(1), QStringList{QStringLiteral("after.pdf")});
    EXPECT_EQ(handlers.gpg().runner1inline()->running(), 1);
    const QString input = env.ctx.MLItemFileStr, output = env.ctx.DcrMLItemFileStr;
    EXPECT_TRUE(QFileInfo::exists(input));

    release();
    ASSERT_TRUE(eventually([&] { return handlers.gpg().runner1inline()->running() == 0; }));
    EXPECT_EQ(handlers.display().editorText(), QStringLiteral("late text"));
    EXPECT_EQ(env.dialogs.texts().size(), 2); // the late end shows nothing more
    EXPECT_FALSE(QFileInfo::exists(input));
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(env.ctx.TerminateState);
    // The program got the argument list of a decryption.
    EXPECT_EQ(test::readAll(argsFile()),
              ("--output\n" + output + "\n--quiet\n--decrypt\n" + input + "\n").toUtf8());
}

TEST_F(GpgReader, WatchdogFiringInsideTheSaveDialogOfTheEndHandler)
{
    env.ctx.params().setValue(QStringLiteral("GPGPath"), standIn("Content-Type: text/plain\\n\\nscripted text\\n"));
    release(); // the stand-in ends at once, well within the watchdog interval
    handlers.gpg().watchdogIntervalMs = 1000;
    read(test::crlf("Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n"
                    "--b\nContent-Type: application/octet-stream; name=\"m.asc\"\n\n"
                    "-----BEGIN PGP MESSAGE-----\n\nhQEMA\n-----END PGP MESSAGE-----\n--b--\n"));
    handlers.attachments().ListView1SelectItem(0);
    handlers.display().setCurrentPage(MsgPage::Attachments1);
    env.dialogs.clear();
    const QString saved = QDir(env.dir.path()).filePath(QStringLiteral("saved.txt"));
    env.dialogs.saveAnswers << saved;
    env.dialogs.onShow = [](const platform::ScriptedDialogs::Shown& s) {
        if (s.kind == platform::ScriptedDialogs::Kind::SaveFile)
            platform::Delay(1500); // the user takes longer than the watchdog interval
    };
    env.ctx.actions().execute(QStringLiteral("SaveToDiskDGpg"));
    ASSERT_EQ(env.dialogs.shown.size(), 3);
    EXPECT_EQ(env.dialogs.shown[0].kind, platform::ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(env.dialogs.texts(), (QStringList{texts::kWatchdog, QStringLiteral("復号完了")}));
    EXPECT_EQ(test::readAll(saved), QByteArray("scripted text\n"));
    EXPECT_TRUE(env.workingFiles().isEmpty());
}

// The session and display are destroyed while the child is still waiting. After release, 200 ms of
// event processing must add no dialog beyond the two shown during reading.
TEST_F(GpgReader, ReaderGoneBeforeTheLateEnd)
{
    env.ctx.params().setValue(QStringLiteral("GPGPath"), standIn("late\\n"));
    {
        MessageDisplay display;
        ReaderSession session(env.ctx, display);
        session.reader.attachmentDelayMs = 0;
        session.gpg.watchdogIntervalMs = 50;
        const QString path = env.file(QStringLiteral("gone.eml"),
                                      inlineMessage("-----BEGIN PGP MESSAGE-----\n\nhQEMA\n-----END PGP MESSAGE-----"));
        session.reader.ReadEmlFile(path);
        EXPECT_EQ(session.gpg.runner1inline()->running(), 1);
    } // the child is ended with its runner; no end handler runs on the destroyed display
    release();
    platform::Delay(200);
    EXPECT_EQ(env.dialogs.texts(), (QStringList{texts::kWatchdog, QStringLiteral("復号完了")}));
}
