// Decrypt and show, decrypt and save and the second-level save on the attachment lists, with
// the real gpg and a throw-away key: the window's handlers on a display without widgets.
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

// The key whose home the gpg runs use, so mail encrypted to it can be decrypted.
const QString kSelf = QStringLiteral("me@example.jp");
// A key kept in a home of its own, so mail encrypted to it cannot be decrypted by the runs.
const QString kOther = QStringLiteral("someone.else@example.jp");

// "こんにちは" and "テスト" as ISO-2022-JP.
const QByteArray kJisHello("\x1b$B$3$s$K$A$O\x1b(B");
const QByteArray kJisTest("\x1b$B%F%9%H\x1b(B");

// Bytes that any text conversion would change.
QByteArray binaryBytes()
{
    // The length 10 is given so the literal is taken exactly as written.
    QByteArray b("%PDF-1.4\r\n", 10);
    // Every byte value once, so any conversion of line ends or characters would show in the saved
    // file.
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    // The explicit length 9 keeps the zero byte and the bytes after it, where the literal would
    // otherwise end at the zero.
    b.append("\r\n\xff\xfe\x00 end", 9);
    return b;
}

// Base64 wrapped at 76 characters per line, the MIME limit, each line ended with "\n": 300 bytes
// give 400 characters, five full lines and one of 20.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\n";
    return out;
}

// A PGP/MIME message: the version part and the encrypted part "encrypted.asc".
QByteArray pgpMimeMessage(const QByteArray& armored)
{
    // The outer message with the version part and the encrypted part "encrypted.asc"; crlf() turns
    // every line end, inside the armored text too, into CR LF.
    return test::crlf("From: Sender <sender@example.jp>\nTo: me@example.jp\nSubject: secret\n"
                      "Date: Mon, 9 Dec 2024 10:11:12 +0900\nMIME-Version: 1.0\n"
                      "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=\"outer\"\n\n"
                      "--outer\nContent-Type: application/pgp-encrypted\n"
                      "Content-Description: PGP/MIME version identification\n\nVersion: 1\n\n"
                      "--outer\nContent-Type: application/octet-stream; name=\"encrypted.asc\"\n"
                      "Content-Description: OpenPGP encrypted message\n"
                      "Content-Disposition: inline; filename=\"encrypted.asc\"\n\n"
                      + armored + "\n--outer--\n");
}

// The message inside: JIS text, a binary attachment and the signature part.
QByteArray innerMessage()
{
    // JIS text, a base64 PDF of binaryBytes() and a signature part whose filename
    // "OpenPGP_signature" differs from its name parameter; the tests expect the filename as its
    // caption.
    return test::crlf("Content-Type: multipart/mixed; boundary=\"inner\"; protected-headers=\"v1\"\n"
                      "Subject: secret\n\n"
                      "--inner\nContent-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n"
                      + kJisHello + "\nsecond line\n"
                      "--inner\nContent-Type: application/pdf; name=\"report.pdf\"\n"
                      "Content-Disposition: attachment; filename=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\n"
                      + base64Lines(binaryBytes())
                      + "--inner\nContent-Type: application/pgp-signature; name=\"OpenPGP_signature.asc\"\n"
                        "Content-Disposition: attachment; filename=\"OpenPGP_signature\"\n\n"
                        "-----BEGIN PGP SIGNATURE-----\n\niHUEARYKAB0WIQ\n-----END PGP SIGNATURE-----\n"
                        "--inner--\n");
}

// The two gpg homes with their keys are made once for the suite and shared by every test; each
// test gets a fresh environment and handlers.
class GpgActions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_self = new test::GpgHome(kSelf);
        s_other = new test::GpgHome(kOther);
        // The gpg runs started by the handlers use s_self's home.
        s_self->useForChildren();
    }
    static void TearDownTestSuite()
    {
        delete s_self;
        delete s_other;
        // GNUPGHOME is unset after the homes are gone, so later suites do not inherit it.
        qunsetenv("GNUPGHOME");
    }

    void SetUp() override
    {
        // IntakeEnv fills every parameter with kDummyData, so each test points GPGPath at the real
        // gpg before anything runs.
        env.ctx.params().setValue(QStringLiteral("GPGPath"), test::gpgProgram());
        // The reader does not wait before listing attachments.
        handlers.reader().attachmentDelayMs = 0;
    }

    // Shows the mail file as the intake would and selects the first-level entry named caption.
    void show(const QByteArray& mail, const QString& caption = QStringLiteral("encrypted.asc"))
    {
        const QString path = env.file(QStringLiteral("mail.eml"), mail);
        env.ctx.MessageFile = path;
        handlers.reader().ReadEmlFile(path);
        // A caption missing from the first list makes indexOf return -1; the ASSERT then leaves
        // this helper only, and the test goes on with nothing selected.
        const int index = int(display().captions(1).indexOf(caption));
        ASSERT_GE(index, 0) << caption.toStdString();
        handlers.attachments().ListView1SelectItem(index);
        // Dialogs from reading and selecting are dropped, so each test sees only those of its
        // action.
        env.dialogs.clear();
    }
    void select2(const QString& caption)
    {
        const int index = int(display().captions(2).indexOf(caption));
        ASSERT_GE(index, 0) << caption.toStdString();
        display().setCurrentPage(MsgPage::Attachments2);
        handlers.attachments().ListView2SelectItem(index);
    }
    MessageDisplay& display() { return handlers.display(); }
    QString out(const QString& name) const { return QDir(env.dir.path()).filePath(name); }
    // Nothing of a run is left in the working folder (the mail file lies elsewhere).
    QStringList leftovers() const { return env.workingFiles(); }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite.
    static test::GpgHome* s_self;
    static test::GpgHome* s_other;
    test::IntakeEnv env;
    IntakeHandlers handlers{env.ctx};
};

test::GpgHome* GpgActions::s_self = nullptr;
test::GpgHome* GpgActions::s_other = nullptr;

} // namespace

// A double-click on "encrypted.asc" decrypts the PGP/MIME part and shows the inner message.
TEST_F(GpgActions, DoubleClickShowsTheDecryptedMessageAndItsAttachmentsSaveUnchanged)
{
    show(pgpMimeMessage(s_self->encrypt(innerMessage())));
    EXPECT_EQ(display().captions(1),
              (QStringList{QStringLiteral("PGP_MIME version identification.dat"), QStringLiteral("encrypted.asc")}));
    EXPECT_TRUE(env.ctx.actions().enabled(QStringLiteral("DecryptGpg")));
    // Open-with is off while the encrypted entry is selected.
    EXPECT_FALSE(env.ctx.actions().enabled(QStringLiteral("OpenWith")));

    // The gpg status text is cleared by the end of the run, so every text panel 2 shows on the way
    // is collected.
    QStringList statusSeen;
    QObject::connect(&env.ctx, &shell::AppContext::statusChanged, &env.ctx,
            [&](int panel, const QString& text) { if (panel == 2) statusSeen << text; });
    handlers.attachments().ListView1DblClick();

    // The only dialog is the completion message.
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("復号完了")});
    EXPECT_TRUE(statusSeen.contains(texts::kGpgStatusAscii));
    EXPECT_TRUE(env.ctx.status(2).isEmpty());
    // The JIS text is converted, CR LF becomes "\n" and the final line end is dropped.
    EXPECT_EQ(display().editorText(), QStringLiteral("こんにちは\nsecond line"));
    // The inner parts form the second list; the signature is listed under its filename parameter.
    EXPECT_EQ(display().captions(2), (QStringList{QStringLiteral("report.pdf"), QStringLiteral("OpenPGP_signature")}));
    EXPECT_TRUE(display().tabVisible(MsgPage::Attachments2));
    EXPECT_EQ(display().currentPage(), MsgPage::Attachments2);
    ASSERT_TRUE(display().fileDetails(2));
    // The signature, whose name has no extension, is reported as "DAT".
    EXPECT_EQ(display().fileDetails(2)->extensions(), (QStringList{QStringLiteral(".PDF"), QStringLiteral("DAT")}));
    EXPECT_EQ(display().entries(2)[1].imageIndex, 1);
    // The context keeps the paths of the encrypted file and of the decrypted text in the working
    // folder, yet the next check finds both files gone.
    EXPECT_EQ(env.ctx.MLItemFileStr, QDir(env.ctx.workingFolder()).filePath(QStringLiteral("encrypted.asc")));
    EXPECT_EQ(env.ctx.DcrMLItemFileStr, QDir(env.ctx.workingFolder()).filePath(QStringLiteral("Dcr_encrypted.txt")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();

    // Saving a second-level entry writes the part's bytes as they were.
    select2(QStringLiteral("report.pdf"));
    env.dialogs.saveAnswers << out(QStringLiteral("saved.pdf"));
    env.ctx.actions().execute(QStringLiteral("SavetoDisk"));
    EXPECT_EQ(env.dialogs.shown.last().options.fileName, QStringLiteral("report.pdf"));
    // The saved file equals binaryBytes() byte for byte, so the base64 part was decoded with no
    // text conversion.
    EXPECT_EQ(test::readAll(out(QStringLiteral("saved.pdf"))), binaryBytes());
}

TEST_F(GpgActions, PgpMimePartsWithoutNamesAreListedSoTheyCanBeDecrypted)
{
    // A PGP/MIME message whose two parts carry neither names nor descriptions (as notmuch, mutt
    // and others send them).
    const QByteArray bare = test::crlf(
        "From: a@example.jp\nTo: me@example.jp\nSubject: bare\nMIME-Version: 1.0\n"
        "Content-Type: multipart/encrypted; boundary=\"=-=-=\"; protocol=\"application/pgp-encrypted\"\n\n"
        "--=-=-=\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n\n"
        "--=-=-=\nContent-Type: application/octet-stream\n\n"
        + s_self->encrypt("Content-Type: text/plain; charset=utf-8\n\n" + QStringLiteral("秘密の本文").toUtf8())
        + "--=-=-=--\n");
    show(bare);
    // Without names the parts get "version.txt" and "encrypted.asc" as captions.
    EXPECT_EQ(display().captions(1), (QStringList{QStringLiteral("version.txt"), QStringLiteral("encrypted.asc")}));
    EXPECT_TRUE(env.ctx.actions().enabled(QStringLiteral("DecryptGpg")));
    // Both decrypt actions are on for the encrypted entry.
    EXPECT_TRUE(env.ctx.actions().enabled(QStringLiteral("SaveToDiskDGpg")));
    EXPECT_FALSE(env.ctx.actions().enabled(QStringLiteral("OpenWith")));
    // The first-level page is made current before the toolbar action runs.
    display().setCurrentPage(MsgPage::Attachments1);
    env.ctx.actions().execute(QStringLiteral("DecryptGpg"));
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("復号完了")});
    // The decrypted part without a transfer encoding is shown as its UTF-8 text.
    EXPECT_EQ(display().editorText(), QStringLiteral("秘密の本文"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();

    // The version part opens as the text it is.
    handlers.attachments().ListView1SelectItem(0);
    EXPECT_TRUE(env.ctx.actions().enabled(QStringLiteral("OpenWith")));
    EXPECT_FALSE(env.ctx.actions().enabled(QStringLiteral("DecryptGpg")));

    // The same with the real samples and their test key.
    const QString corpus = test::corpusDir() + QStringLiteral("/pgp");
    // The corpus is optional; without it the test is skipped, and the checks above still count.
    if (!QFileInfo::exists(corpus + QStringLiteral("/notmuch_openpgp4-secret-key.asc")))
        GTEST_SKIP() << "sample corpus not found";
    // The samples' secret key is imported into s_self's home, the one the runs use.
    s_self->run({QStringLiteral("--batch"), QStringLiteral("--import"),
                 corpus + QStringLiteral("/notmuch_openpgp4-secret-key.asc")});
    struct Sample {
        const char* file;
        const char* textStart; // empty: gpg cannot decrypt it (the key is not among the test keys)
    };
    const Sample samples[] = {
        {"notmuch_crypto_basic-encrypted.eml", "The password is \"abcd1234!\", please do not tell anyone."},
        {"notmuch_crypto_encrypted-signed.eml", "My father was the keeper of the Eddystone Light"},
        {"notmuch_crypto_simple-encrypted.eml", ""},
    };
    // show() clears the dialogs each time, so each sample's checks see only its own boxes.
    for (const Sample& sample : samples) {
        show(test::readAll(corpus + QLatin1Char('/') + QLatin1String(sample.file)));
        EXPECT_EQ(display().captions(1), (QStringList{QStringLiteral("version.txt"), QStringLiteral("encrypted.asc")}))
            << sample.file;
        handlers.attachments().ListView1DblClick();
        if (*sample.textStart) {
            EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("復号完了")}) << sample.file;
            EXPECT_TRUE(display().editorText().startsWith(QString::fromUtf8(sample.textStart)))
                << sample.file << ": " << display().editorText().left(80).toStdString();
        } else {
            // A failed decrypt shows one box beginning with the failure text and leaves the editor
            // empty.
            ASSERT_EQ(env.dialogs.texts().size(), 1) << sample.file;
            EXPECT_TRUE(env.dialogs.texts()[0].startsWith(texts::kDecryptFailed)) << sample.file;
            EXPECT_TRUE(display().editorText().isEmpty()) << sample.file;
        }
        // A failed run leaves no working files either.
        EXPECT_TRUE(leftovers().isEmpty()) << sample.file;
    }
}

// "SaveToDiskDGpg" with the first-level page current decrypts and asks where to save the text.
TEST_F(GpgActions, DecryptAndSaveWritesTheTextAsUtf8AndListsTheAttachments)
{
    show(pgpMimeMessage(s_self->encrypt(innerMessage())));
    display().setCurrentPage(MsgPage::Attachments1);
    env.dialogs.saveAnswers << out(QStringLiteral("text.txt"));
    env.ctx.actions().execute(QStringLiteral("SaveToDiskDGpg"));

    ASSERT_EQ(env.dialogs.shown.size(), 2);
    EXPECT_EQ(env.dialogs.shown[0].kind, platform::ScriptedDialogs::Kind::SaveFile);
    // The proposed name is the part's name with ".asc" replaced by ".txt".
    EXPECT_EQ(env.dialogs.shown[0].options.fileName, QStringLiteral("encrypted.txt"));
    EXPECT_EQ(env.dialogs.shown[0].options.defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(env.dialogs.shown[1].text, QStringLiteral("復号完了"));
    // The saved file is UTF-8 with "\n" line ends and keeps the final line end the editor drops.
    EXPECT_EQ(test::readAll(out(QStringLiteral("text.txt"))), QByteArray("こんにちは\nsecond line\n"));
    // The inner attachments are listed even though the text was saved rather than shown.
    EXPECT_EQ(display().captions(2), (QStringList{QStringLiteral("report.pdf"), QStringLiteral("OpenPGP_signature")}));
    EXPECT_TRUE(display().editorText().isEmpty()); // the save end shows nothing
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();

    // A cancelled save dialog writes nothing.
    QFile::remove(out(QStringLiteral("text.txt")));
    env.dialogs.clear();
    // No save answer is queued, so the dialog is cancelled; the completion box still appears but
    // no file is written.
    env.ctx.actions().execute(QStringLiteral("SaveToDiskD1Gpg"));
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("復号完了")});
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("text.txt"))));
}

// "notes.asc" holds plain text, not armored data.
TEST_F(GpgActions, EntryThatIsNotArmoredShowsItsHeaderTextAndIsDeleted)
{
    const QByteArray mail = test::crlf(
        "From: a@example.jp\nSubject: plain\nContent-Type: multipart/mixed; boundary=b\n\n"
        "--b\nContent-Type: text/plain\n\nsee attachment\n"
        "--b\nContent-Type: application/octet-stream; name=\"notes.asc\"\n\n"
        "Hello,\nthis is not encrypted.\n\nSecond paragraph.\n--b--\n");
    // show() reads the mail afresh for each action, so both start from the same state.
    for (const char* action : {"DecryptGpgA1", "SaveToDiskD1Gpg"}) {
        show(mail, QStringLiteral("notes.asc"));
        display().setCurrentPage(MsgPage::Attachments1);
        env.ctx.actions().execute(QString::fromLatin1(action));
        // The first box shows the entry's text up to its first blank line, the second says it is
        // no GPG data.
        EXPECT_EQ(env.dialogs.texts(), (QStringList{QStringLiteral("Hello,\nthis is not encrypted."),
                                                    QStringLiteral("このデータはGPG暗号化データではありません")}))
            << action;
        // The working folder is empty again and no second list is built.
        EXPECT_TRUE(leftovers().isEmpty()) << action;
        EXPECT_EQ(display().count(2), 0) << action;
    }
}

// Decrypted output of one part in four shapes, and how the text shown is cut from each.
TEST_F(GpgActions, SinglePartOutputIsSplitAtTheDelimiterLines)
{
    const QByteArray payload = QStringLiteral("復号された本文\n二行目").toUtf8();
    struct Case {
        const char* what;
        QByteArray decrypted;
        QString shown;
    };
    // The first two cases show the decoded payload of the base64 section, with or without headers
    // around it; the third has no "base64" in its section, so the whole body after the headers is
    // shown, delimiter lines included; the fourth shows its body alone.
    const Case cases[] = {
        {"base64 section in a message body",
         "Content-Type: text/plain; charset=UTF-8\n\nintro\n--=-=\nContent-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: base64\n\n" + base64Lines(payload) + "--=-=--\n",
         QStringLiteral("復号された本文\n二行目")},
        {"base64 section in data without headers",
         "--=-=abc\ncontent-transfer-encoding: base64\n\n" + base64Lines(payload) + "--=-=abc--\ntrailer\n",
         QStringLiteral("復号された本文\n二行目")},
        {"section without the word base64: the whole body",
         "Content-Type: text/plain; charset=UTF-8\n\nintro\n--=-=\nplain section\n--=-=--\nend\n",
         QStringLiteral("intro\n--=-=\nplain section\n--=-=--\nend")},
        {"no delimiter line: the whole body", "Content-Type: text/plain\n\nonly text\n",
         QStringLiteral("only text")},
    };
    for (const Case& c : cases) {
        show(pgpMimeMessage(s_self->encrypt(c.decrypted)));
        handlers.attachments().ListView1DblClick();
        EXPECT_EQ(display().editorText(), c.shown) << c.what;
        EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("復号完了")}) << c.what;
        // After every case the parameter "DLMTDStr1" holds "--=-=".
        EXPECT_EQ(env.ctx.params().value(QStringLiteral("DLMTDStr1")), QStringLiteral("--=-=")) << c.what;
    }
}

// Mail encrypted to the other key, which the runs' home cannot decrypt.
TEST_F(GpgActions, MessageForAnotherKeyLeavesNothingAndDoesNotClaimSuccess)
{
    const QByteArray mail = pgpMimeMessage(s_other->encrypt(innerMessage()));
    for (const char* action : {"DecryptGpgA1", "SaveToDiskD1Gpg"}) {
        show(mail);
        display().setCurrentPage(MsgPage::Attachments1);
        env.ctx.actions().execute(QString::fromLatin1(action));
        const QStringList shown = env.dialogs.texts();
        // Exactly one box: the failure text, never the completion message.
        ASSERT_EQ(shown.size(), 1) << action;
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("復号できませんでした"))) << action;
        EXPECT_FALSE(shown.contains(QStringLiteral("復号完了"))) << action;
        EXPECT_TRUE(display().editorText().isEmpty()) << action;
        EXPECT_EQ(display().count(2), 0) << action;
        EXPECT_TRUE(leftovers().isEmpty()) << action;
        // No status text is left behind.
        EXPECT_TRUE(env.ctx.status(2).isEmpty()) << action;
    }
}

// The inner message holds an encrypted binary entry carried in base64, an armored text entry with
// an upper-case extension and a PDF that is not encrypted.
TEST_F(GpgActions, SecondLevelSaveDecryptsTheEntryAndOffersTheDecryptedFile)
{
    const QByteArray memo = test::crlf("Content-Type: text/plain; charset=ISO-2022-JP\n\n" + kJisTest + " memo\n");
    const QByteArray inner = test::crlf(
        "Content-Type: multipart/mixed; boundary=\"in\"\n\n"
        "--in\nContent-Type: text/plain; charset=UTF-8\n\nouter text\n"
        "--in\nContent-Type: application/octet-stream; name=\"report.pdf.gpg\"\nContent-Transfer-Encoding: base64\n\n"
        + base64Lines(s_self->encrypt(binaryBytes(), false))
        + "--in\nContent-Type: application/octet-stream; name=\"memo.ASC\"\n\n" + s_self->encrypt(memo)
        + "\n--in\nContent-Type: application/pdf; name=\"plain.pdf\"\n\n%PDF-1.4 plain\n--in--\n");
    show(pgpMimeMessage(s_self->encrypt(inner)));
    handlers.attachments().ListView1DblClick();
    ASSERT_EQ(display().captions(2), (QStringList{QStringLiteral("report.pdf.gpg"), QStringLiteral("memo.ASC"),
                                                  QStringLiteral("plain.pdf")}));
    // A copy of the message behind the second list, to show later that the save leaves it as it
    // was.
    const auto listBacking = display().IdMessage1A;

    // An armored text entry: its text as UTF-8, then the decrypted data as gpg wrote it.
    env.dialogs.clear();
    select2(QStringLiteral("memo.ASC"));
    // Two save dialogs are answered: first the text as UTF-8, then the decrypted data.
    env.dialogs.saveAnswers << out(QStringLiteral("memo.txt")) << out(QStringLiteral("memo.raw"));
    QStringList statusSeen;
    QObject::connect(&env.ctx, &shell::AppContext::statusChanged, &env.ctx,
            [&](int panel, const QString& text) { if (panel == 2) statusSeen << text; });
    env.ctx.actions().execute(QStringLiteral("SaveToDiskDGpg"));
    ASSERT_EQ(env.dialogs.shown.size(), 3);
    EXPECT_EQ(env.dialogs.shown[0].options.fileName, QStringLiteral("memo.txt"));
    // The second dialog proposes the name without ".ASC".
    EXPECT_EQ(env.dialogs.shown[1].options.fileName, QStringLiteral("memo"));
    EXPECT_EQ(env.dialogs.shown[2].text, QStringLiteral("復号完了"));
    // The JIS text becomes UTF-8 with "\n" line ends.
    EXPECT_EQ(test::readAll(out(QStringLiteral("memo.txt"))), QByteArray("テスト memo\n"));
    // The raw file is the memo exactly, its CR LF line ends kept.
    EXPECT_EQ(test::readAll(out(QStringLiteral("memo.raw"))), memo);
    // On this path panel 2 ends with "保存完了", and gpg's status text is the full-width one, where
    // the double-click shows the ASCII one.
    EXPECT_EQ(env.ctx.status(2), QStringLiteral("保存完了"));
    EXPECT_TRUE(statusSeen.contains(texts::kGpgStatusFullWidth));
    // The list and the message behind it are unchanged.
    EXPECT_EQ(display().count(2), 3);
    EXPECT_EQ(display().IdMessage1A, listBacking);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();

    // A binary entry: the text save is declined, the decrypted file is copied byte for byte.
    env.dialogs.clear();
    select2(QStringLiteral("report.pdf.gpg"));
    // std::nullopt declines the text save; the second dialog then proposes the name with ".gpg"
    // removed.
    env.dialogs.saveAnswers << std::nullopt << out(QStringLiteral("report.pdf"));
    env.ctx.actions().execute(QStringLiteral("SaveToDiskDGpg"));
    ASSERT_EQ(env.dialogs.shown.size(), 3);
    EXPECT_EQ(env.dialogs.shown[0].options.fileName, QStringLiteral("report.pdf.txt"));
    EXPECT_EQ(env.dialogs.shown[1].options.fileName, QStringLiteral("report.pdf"));
    // The decrypted binary reaches the file unchanged.
    EXPECT_EQ(test::readAll(out(QStringLiteral("report.pdf"))), binaryBytes());

    // A copy that cannot be written says why.
    env.dialogs.clear();
    // The text save is declined again, and the copy goes to a folder that does not exist.
    env.dialogs.saveAnswers << std::nullopt << out(QStringLiteral("no/such/folder/report.pdf"));
    env.ctx.actions().execute(QStringLiteral("SaveToDiskD2Gpg"));
    ASSERT_EQ(env.dialogs.texts().size(), 2);
    // The first box names the failed copy and must carry more text after its prefix, the reason.
    EXPECT_TRUE(env.dialogs.texts()[0].startsWith(QStringLiteral("Error executing copyFile ")));
    EXPECT_GT(env.dialogs.texts()[0].size(), QStringLiteral("Error executing copyFile ").size());
    EXPECT_TRUE(leftovers().isEmpty());

    // An entry that is not encrypted.
    env.dialogs.clear();
    // plain.pdf is not encrypted, so the save refuses it.
    select2(QStringLiteral("plain.pdf"));
    env.ctx.actions().execute(QStringLiteral("SaveToDiskDGpg"));
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("暗号化ファイルではありません")});
}

// Each unusable GPGPath, for each of the three actions, must stop at the request to set the path
// without starting gpg.
TEST_F(GpgActions, UnusableGpgPathStartsNothing)
{
    const QByteArray inner = test::crlf("Content-Type: multipart/mixed; boundary=\"in\"\n\n"
                                        "--in\nContent-Type: text/plain\n\ntext\n"
                                        "--in\nContent-Type: application/octet-stream; name=\"x.gpg\"\n\nGPGDATA\n--in--\n");
    const QByteArray mail = pgpMimeMessage(s_self->encrypt(inner));
    const QString folder = env.dir.path();
    const QTemporaryDir emptyPath;
    const test::PathGuard path(emptyPath.path()); // no gpg to fall back on for an unset GPGPath
    // The values: the dummy, empty, blanks only, a file that does not exist, and a folder.
    for (const QString& value : {shell::kDummyData, QString(), QStringLiteral("   "), folder + QStringLiteral("/none/gpg"),
                                 folder}) {
        for (const char* action : {"DecryptGpgA1", "SaveToDiskD1Gpg", "SaveToDiskD2Gpg"}) {
            // The real gpg is set first so that show and the double-click can build the second
            // list with "x.gpg".
            env.ctx.params().setValue(QStringLiteral("GPGPath"), test::gpgProgram());
            show(mail);
            handlers.attachments().ListView1DblClick();
            // One second-level entry proves the decrypt with the real gpg worked.
            ASSERT_EQ(display().count(2), 1);
            display().setCurrentPage(MsgPage::Attachments1);
            if (QByteArray(action) == "SaveToDiskD2Gpg")
                select2(QStringLiteral("x.gpg"));
            env.dialogs.clear();
            // Status panel 2 is cleared so the check below sees only this action.
            env.ctx.setStatus(2, QString());
            // Only now is the unusable path put in place, just before the action.
            env.ctx.params().setValue(QStringLiteral("GPGPath"), value);
            env.ctx.actions().execute(QString::fromLatin1(action));
            const std::string what = value.toStdString() + " / " + action;
            EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("GPG.exeのパス設定をしてください")}) << what;
            EXPECT_TRUE(env.ctx.status(2).isEmpty()) << what; // no run-and-wait
            EXPECT_TRUE(leftovers().isEmpty()) << what;
            // None of the three runners has a gpg process running afterwards.
            for (GpgProcessRunner* r : {handlers.gpg().runner3(), handlers.gpg().runner4(), handlers.gpg().runner2inline()})
                EXPECT_EQ(r->running(), 0) << what;
        }
    }
}

// An attachment with this untitled name counts as already decrypted: the double-click only sets
// the status, with no box and no working file.
TEST_F(GpgActions, UntitledAttachmentCountsAsDecrypted)
{
    show(test::crlf("Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n"
                    "--b\nContent-Type: application/octet-stream; name=\"無題の添付ファイル 00001.asc\"\n\nx\n--b--\n"),
         QStringLiteral("無題の添付ファイル 00001.asc"));
    handlers.attachments().ListView1DblClick();
    EXPECT_EQ(env.ctx.status(2), QStringLiteral("復号済みです"));
    EXPECT_TRUE(env.dialogs.texts().isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}
