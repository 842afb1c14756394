// The send sub-tabs inside the whole main window: the controls and their settings, the password
// box with its file, the mailer choice rules, and "SMTP 送信" against the SMTP peer.
#include "Composition.h"
#include "SenderTestSupport.h"

#include "platform/ScriptedDialogs.h"
#include "sender/SendController.h"
#include "sender/SenderState.h"
#include "sender/ui/SendPages.h"
#include "sender/ui/SenderUi.h"
#include "shell/AppContext.h"
#include "shell/ui/TFrmLarksp.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace lark;
using test::SmtpPeer;

namespace {

// Builds the whole main window over a temporary settings folder, with scripted dialogs. open() can
// run again after closeWindow() to restart over the same folder.
class SendPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        open();
    }
    void TearDown() override { closeWindow(); }

    void open()
    {
        ctx = std::make_unique<shell::AppContext>();
        // The dialogs are set before the window is built, so every message box the window raises
        // is recorded instead of shown.
        ctx->setDialogs(&dialogs);
        ctx->setProgramFolder(QCoreApplication::applicationDirPath());
        window = std::make_unique<shell::TFrmLarksp>(*ctx, shell::StartOptions{}, dir.path());
        // The sender view, the pages and the controller exist only after this call, so the lookups
        // must come after it.
        app::createSubsystems(*window);
        window->resize(1100, 760);
        window->show();
        view = window->findChild<sender::ui::SenderView*>();
        pages = window->findChild<sender::ui::SendPages*>(QStringLiteral("SendPages"));
        controller = window->findChild<sender::SendController*>(QStringLiteral("SendController"));
        ASSERT_TRUE(view && pages && controller);
        // Replaced with a no-op, so any wait the controller asks for through this hook costs no
        // time.
        controller->wait = [](int) {};
        ctx->actions().execute(QStringLiteral("MLSender"));
    }
    void closeWindow()
    {
        // The window is closed and destroyed before the context, since it was built from *ctx.
        if (window)
            window->close();
        window.reset();
        ctx.reset();
    }
    // The sender state is fetched from the context each time, so after a restart it reflects the
    // new context.
    sender::SenderState& state() { return sender::SenderState::of(*ctx); }
    template <typename T>
    T* named(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<shell::AppContext> ctx;
    std::unique_ptr<shell::TFrmLarksp> window;
    sender::ui::SenderView* view = nullptr;
    sender::ui::SendPages* pages = nullptr;
    sender::SendController* controller = nullptr;
};

} // namespace

TEST_F(SendPagesTest, ControlsCarryTheirNamesCaptionsAndDefaults)
{
    // Defaults on a fresh folder: host localhost, port 25 and an empty user account.
    EXPECT_EQ(named<QLineEdit>("Edit17")->text(), QStringLiteral("localhost"));
    EXPECT_EQ(named<QLineEdit>("Edit18")->text(), QStringLiteral("25"));
    EXPECT_EQ(named<QLineEdit>("Edit19")->text(), QString());
    EXPECT_EQ(named<QLabel>("Edit17Label")->text(), QStringLiteral("SMTP Host :"));
    EXPECT_EQ(named<QLabel>("Edit18Label")->text(), QStringLiteral("SMTP Port :"));
    EXPECT_EQ(named<QLabel>("Edit19Label")->text(), QStringLiteral("User Account :"));
    EXPECT_EQ(named<QLabel>("Edit20Label")->text(), QStringLiteral("Password："));
    EXPECT_EQ(named<QGroupBox>("RadioGroup2")->title(), QStringLiteral("Encoding"));
    EXPECT_TRUE(pages->encodingButtons->button(0)->isChecked());
    EXPECT_EQ(pages->encodingButtons->button(0)->text(), QStringLiteral("iso 2022 jp"));
    EXPECT_EQ(pages->encodingButtons->button(1)->text(), QStringLiteral("utf 8"));
    EXPECT_EQ(named<QPushButton>("Button10")->text(), QStringLiteral("保存"));
    EXPECT_EQ(named<QPushButton>("Button11")->text(), QStringLiteral("SMTP 送信"));
    EXPECT_TRUE(named<QCheckBox>("CheckBoxVerifyCert")->isChecked());
    EXPECT_EQ(named<QGroupBox>("RadioGroup1")->title(), QStringLiteral("送信メーラー"));
    EXPECT_EQ(pages->mailerButtons->button(0)->text(), QStringLiteral("Outolook365"));
    EXPECT_EQ(pages->mailerButtons->button(1)->text(), QStringLiteral("Thunderbird"));
    EXPECT_TRUE(pages->mailerButtons->button(0)->isChecked());
    EXPECT_EQ(named<QLabel>("Label25")->text(), QStringLiteral("Exchanger Account Name:"));
    EXPECT_EQ(named<QPushButton>("Button9")->text(), QStringLiteral("メーラーから送信 "));
    // At start the password file is created empty.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("$SMTPPass_Code"))));
}

TEST_F(SendPagesTest, PasswordAndSettingsSurviveARestart)
{
    pages->Edit17->setText(QStringLiteral("mail.example.jp"));
    pages->Edit18->setText(QStringLiteral("587"));
    pages->Edit19->setText(QStringLiteral("taro"));
    pages->Edit17->setText(QStringLiteral("  ")); // a blank box keeps the last host
    pages->encodingButtons->button(1)->click();
    pages->CheckBoxVerifyCert->click();
    // BitBtn1 toggles the password box between hidden and shown, and two clicks bring it back to
    // hidden.
    EXPECT_FALSE(pages->BitBtn1->icon().isNull());
    EXPECT_EQ(pages->Edit20->echoMode(), QLineEdit::Password);
    pages->BitBtn1->click();
    EXPECT_EQ(pages->Edit20->echoMode(), QLineEdit::Normal);
    pages->BitBtn1->click();
    EXPECT_EQ(pages->Edit20->echoMode(), QLineEdit::Password);
    // Leading and trailing spaces are dropped when saved, but the inner comma and space survive,
    // as the check after restart shows.
    pages->Edit20->setText(QStringLiteral(" pass,word パス "));
    // Saving must leave the password file readable and writable by its owner only (mode 0600).
    pages->Button10->click();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("$SMTPPass_Code"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    closeWindow();
    // A full restart over the same folder: host, port, user, encoding, certificate check and
    // password all come back from disk.
    open();
    EXPECT_EQ(pages->Edit17->text(), QStringLiteral("mail.example.jp"));
    EXPECT_EQ(pages->Edit18->text(), QStringLiteral("587"));
    EXPECT_EQ(pages->Edit19->text(), QStringLiteral("taro"));
    EXPECT_TRUE(pages->encodingButtons->button(1)->isChecked());
    EXPECT_FALSE(pages->CheckBoxVerifyCert->isChecked());
    EXPECT_EQ(pages->Edit20->text(), QStringLiteral("pass,word パス"));
}

TEST_F(SendPagesTest, MailerChoiceRules)
{
    view->Edit13->setText(QStringLiteral("me@example.jp"));
    dialogs.clear();
    // Choosing the second mailer disables the account label and box, with no message.
    pages->mailerButtons->button(1)->click();
    EXPECT_FALSE(pages->Label25->isEnabled());
    EXPECT_FALSE(pages->Edit16->isEnabled());
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Choosing the first mailer again, with an address outside OUTLOOK.JP and no account name,
    // shows two messages in this order.
    pages->mailerButtons->button(0)->click();
    EXPECT_TRUE(pages->Edit16->isEnabled());
    EXPECT_EQ(dialogs.texts(), (QStringList{sender::texts::outlookSenderHint, sender::texts::accountMissing}));

    dialogs.clear();
    // With both an address written in capitals at OUTLOOK.JP and an account name, choosing the
    // first mailer raises neither message.
    view->Edit13->setText(QStringLiteral("me@OUTLOOK.JP"));
    pages->Edit16->setText(QStringLiteral("Work"));
    pages->mailerButtons->button(0)->click();
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Emptying the account box switches to Thunderbird.
    pages->Edit16->setText(QString());
    EXPECT_TRUE(pages->mailerButtons->button(1)->isChecked());
    EXPECT_FALSE(pages->Edit16->isEnabled());

    // Thunderbird without a path stops at once.
    dialogs.clear();
    // With the second mailer chosen and no program path set, the question is followed by the path
    // message, and the button is enabled again.
    pages->Button9->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{sender::texts::mailerQuestion, sender::texts::thunderbirdPath}));
    EXPECT_TRUE(pages->Button9->isEnabled());
}

TEST_F(SendPagesTest, SmtpSendRunsAgainstTheServer)
{
    SmtpPeer::Options o;
    o.port = 2525;
    SmtpPeer peer(o);
    ASSERT_TRUE(peer.ready());
    pages->Edit17->setText(peer.host());
    pages->Edit18->setText(QStringLiteral("2525"));
    view->Edit13->setText(QStringLiteral("me@example.jp"));
    view->Edit15->setText(QStringLiteral("差出人"));
    view->Edit14->setText(QStringLiteral("件名"));
    view->MEditor->setPlainText(QStringLiteral("[$ToName] 様\n本文"));
    // Each address is typed into Edit12 and added with Button18, giving two list entries.
    for (const char* e : {"花子 <hanako@example.com>", "bob@example.com"}) {
        view->Edit12->setText(QString::fromUtf8(e));
        view->Button18->click();
    }
    state().recipients.setAllChecked(true);
    ASSERT_EQ(state().recipients.checkedEntries().size(), 2);
    dialogs.clear();
    // SMTP send asks once, then reports that all were sent; status slot 2 shows the finish, and
    // the button is enabled again.
    pages->Button11->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{sender::texts::smtpQuestion, sender::texts::allSent}));
    EXPECT_EQ(ctx->status(2), sender::texts::sendingFinished);
    EXPECT_TRUE(pages->Button11->isEnabled());
    const auto messages = peer.records();
    // Two recipients plus the record copy, which goes to the address in Edit13.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0]["rcpt_tos"].toArray()[0].toString(), QStringLiteral("hanako@example.com"));
    EXPECT_EQ(messages[2]["rcpt_tos"].toArray()[0].toString(), QStringLiteral("me@example.jp"));
    // toLatin1 turns each recorded character below 256 back into one byte, giving the raw message
    // for decoding.
    const QJsonObject py = test::decodeBytesWithPython(messages[0]["data"].toString().toLatin1());
    // The display name "花子" replaces [$ToName] in the first line.
    EXPECT_TRUE(py["parts"].toArray()[0].toObject()["text"].toString().startsWith(QStringLiteral("花子 様")));

    // Screenshots are taken only when LARKSPUR_SHOT_DIR is set; the password is filled in first so
    // the box is not empty in the picture.
    const QString shots = qEnvironmentVariable("LARKSPUR_SHOT_DIR");
    if (!shots.isEmpty()) {
        pages->Edit20->setText(QStringLiteral("secret"));
        view->PageControl2->setCurrentIndex(1);
        QTest::qWait(100); // the page's layout and painting
        window->grab().save(shots + QStringLiteral("/direct.png"));
        view->PageControl2->setCurrentIndex(0);
        QTest::qWait(100);
        window->grab().save(shots + QStringLiteral("/mailer.png"));
    }
}
