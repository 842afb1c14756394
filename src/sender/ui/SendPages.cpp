#include "SendPages.h"
#include "SenderButtons.h"

#include "SenderUi.h"
#include "sender/SendController.h"
#include "sender/SenderState.h"
#include "shell/ui/Icons.h"
#include "shell/ui/TFrmLarksp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lark::sender::ui {

namespace {

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A titled group of radio buttons, the items numbered from 0 in the button group.
QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items,
                      QButtonGroup*& group)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(6, 2, 6, 2);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        r->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item%1").arg(i));
        group->addButton(r, i);
        l->addWidget(r);
    }
    return box;
}

// The password button's image: "show" while the box masks its text, "hide" while it shows it.
QIcon maskIcon(bool masked)
{
    return shell::roleIcon(masked ? QStringLiteral("password-show") : QStringLiteral("password-hide"));
}

} // namespace

SendPages::SendPages(shell::TFrmLarksp& window, SenderView& view, SendController& controller)
    : QObject(&window), m_w(window), m_view(view), m_ctl(controller)
{
    buildMailerPage();
    buildDirectPage();
}

void SendPages::buildMailerPage()
{
    QWidget* page = m_view.MailerPage;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(6, 6, 6, 6);
    auto* heading = new QLabel(QStringLiteral("【メーラー送信】"), page);
    heading->setObjectName(QStringLiteral("MailerHeading"));
    l->addWidget(heading);
    RadioGroup1 = radioGroup(page, "RadioGroup1", QStringLiteral("送信メーラー"),
                             {QStringLiteral("Outolook365"), QStringLiteral("Thunderbird")}, mailerButtons);
    l->addWidget(RadioGroup1);
    Label25 = new QLabel(QStringLiteral("Exchanger Account Name:"), page);
    Label25->setObjectName(QStringLiteral("Label25"));
    l->addWidget(Label25);
    Edit16 = edit(page, "Edit16");
    l->addWidget(Edit16);
    Button9 = senderButton(page, "Button9", QStringLiteral("メーラーから送信 "));
    l->addWidget(Button9);
    l->addStretch(1);

    const SendSettings& s = m_ctl.settings;
    mailerButtons->button(s.MailerIndx)->setChecked(true);
    Edit16->setText(s.ExchangerAccountStr);
    showAccountEnabled();

    connect(mailerButtons, &QButtonGroup::idClicked, this, [this](int id) { m_ctl.RadioGroup1Click(id); });
    connect(&m_ctl, &SendController::mailerChanged, this, [this](int index) {
        if (QAbstractButton* b = mailerButtons->button(index))
            b->setChecked(true);
        showAccountEnabled();
    });
    connect(Edit16, &QLineEdit::textChanged, &m_ctl, &SendController::setExchangerAccount);
    connect(Button9, &QPushButton::clicked, this, [this] {
        Button9->setEnabled(false);
        m_ctl.Button9Click();
        Button9->setEnabled(true);
    });
}

void SendPages::showAccountEnabled()
{
    Label25->setEnabled(m_ctl.accountEnabled());
    Edit16->setEnabled(m_ctl.accountEnabled());
}

void SendPages::buildDirectPage()
{
    QWidget* page = m_view.DirectPage;
    auto* g = new QGridLayout(page);
    g->setContentsMargins(6, 6, 6, 6);
    g->setVerticalSpacing(3);
    int row = 0;
    auto field = [&](const char* name, const QString& label) {
        auto* lab = new QLabel(label, page);
        lab->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        QLineEdit* e = edit(page, name);
        g->addWidget(lab, row, 0);
        g->addWidget(e, row, 1, 1, 2);
        ++row;
        return e;
    };
    Edit17 = field("Edit17", QStringLiteral("SMTP Host :"));
    Edit18 = field("Edit18", QStringLiteral("SMTP Port :"));
    Edit19 = field("Edit19", QStringLiteral("User Account :"));

    auto* passLabel = new QLabel(QStringLiteral("Password："), page);
    passLabel->setObjectName(QStringLiteral("Edit20Label"));
    Edit20 = edit(page, "Edit20");
    Edit20->setEchoMode(QLineEdit::Password);
    Edit20->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    BitBtn1 = new QToolButton(page);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(maskIcon(true));
    BitBtn1->setAutoRaise(true);
    BitBtn1->setToolTip(QStringLiteral("パスワードの表示／非表示"));
    g->addWidget(passLabel, row, 0);
    g->addWidget(Edit20, row, 1);
    g->addWidget(BitBtn1, row, 2);
    ++row;
    Button10 = senderButton(page, "Button10", QStringLiteral("保存"));
    g->addWidget(Button10, row++, 1, 1, 2, Qt::AlignLeft);

    RadioGroup2 = radioGroup(page, "RadioGroup2", QStringLiteral("Encoding"),
                             {QStringLiteral("iso 2022 jp"), QStringLiteral("utf 8")}, encodingButtons);
    g->addWidget(RadioGroup2, row++, 0, 1, 3);
    CheckBoxVerifyCert = new QCheckBox(QStringLiteral("サーバー証明書を検証する"), page);
    CheckBoxVerifyCert->setObjectName(QStringLiteral("CheckBoxVerifyCert"));
    CheckBoxVerifyCert->setToolTip(QStringLiteral("自己署名の証明書を使う社内サーバーでは外します (SMTP_VerifyCert)"));
    g->addWidget(CheckBoxVerifyCert, row++, 0, 1, 3);
    Button11 = senderButton(page, "Button11", QStringLiteral("SMTP 送信"));
    g->addWidget(Button11, row++, 0, 1, 3);
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);

    const SendSettings& s = m_ctl.settings;
    Edit17->setText(s.SMTP_HostStr);
    Edit18->setText(s.SMTP_PortStr);
    Edit19->setText(s.SMTP_UserStr);
    Edit20->setText(s.SMTPPassCD);
    encodingButtons->button(s.Mail_Encode == 1 ? 1 : 0)->setChecked(true);
    CheckBoxVerifyCert->setChecked(s.SMTP_VerifyCert);

    connect(Edit17, &QLineEdit::textChanged, &m_ctl, &SendController::setSmtpHost);
    connect(Edit18, &QLineEdit::textChanged, &m_ctl, &SendController::setSmtpPort);
    connect(Edit19, &QLineEdit::textChanged, &m_ctl, &SendController::setSmtpUser);
    connect(encodingButtons, &QButtonGroup::idClicked, this, [this](int id) { m_ctl.settings.Mail_Encode = id; });
    connect(CheckBoxVerifyCert, &QCheckBox::toggled, this, [this](bool on) { m_ctl.settings.SMTP_VerifyCert = on; });
    connect(BitBtn1, &QToolButton::clicked, this, &SendPages::BitBtn1Click);
    connect(Button10, &QPushButton::clicked, this, [this] {
        Button10->setEnabled(false);
        const Status saved = m_ctl.Button10Click(Edit20->text());
        if (!saved)
            m_w.ctx().dialogs().error(QStringLiteral("パスワードを保存できませんでした\r\n") + saved.errorText());
        Button10->setEnabled(true);
    });
    connect(Button11, &QPushButton::clicked, this, [this] {
        Button11->setEnabled(false);
        m_ctl.Button11Click(Edit20->text());
        Button11->setEnabled(true);
    });
}

void SendPages::BitBtn1Click()
{
    const bool masked = Edit20->echoMode() == QLineEdit::Password;
    Edit20->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
    BitBtn1->setIcon(maskIcon(!masked));
}

SendPages* installSendPages(shell::TFrmLarksp& window, SenderView& view, SenderState& state)
{
    shell::AppContext& ctx = window.ctx();
    auto* controller = new SendController(ctx, state, &window);
    controller->setObjectName(QStringLiteral("SendController"));
    controller->load();
    controller->clearSelection = [&view] { view.selectRow(-1); };
    auto* pages = new SendPages(window, view, *controller);
    pages->setObjectName(QStringLiteral("SendPages"));
    QObject::connect(&window, &shell::TFrmLarksp::closing, controller, [&ctx, controller] {
        if (ctx.common_ConfigFlg)
            controller->copyIntoSettings();
    });
    return pages;
}

} // namespace lark::sender::ui
