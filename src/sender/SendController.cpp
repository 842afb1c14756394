/*
 * Connects the sender's message state and the shell's saved settings to a send run. load copies
 * the shell settings and the stored SMTP password into this controller's own settings, and
 * copyIntoSettings writes them back. The send handlers turn the recipient list and message into a
 * SendRunInput and assemble hooks for the SMTP, Thunderbird or Outlook path before running a
 * SendRun. When they are set, the override members replace the default waiting, Thunderbird
 * delivery and SMTP delivery.
 */
#include "SendController.h"

#include "MailMerge.h"
#include "PasswordFile.h"
#include "platform/Delay.h"
#include "shell/AppContext.h"

#include <QDir>
#include <QFile>

namespace lark::sender {

// Every row becomes an entry, checked or not, and its check flag is carried along. Text is trimmed
// before ParseAddressEntry splits it into address, name and charset. The default charset is UTF-8
// when Mail_Encode is 1, otherwise JIS.
SendRunInput sendRunInput(SenderState& state, const SendSettings& settings, SendPath path, const QString& thdrPath)
{
    SendRunInput in;
    in.path = path;
    const RecipientList& list = state.recipients;
    for (int i = 0; i < list.count(); ++i) {
        const QString text = list.entry(i).trimmed();
        const ParsedAddress p = ParseAddressEntry(text);
        RecipientEntry e;
        e.text = text;
        e.address = p.address;
        e.name = p.name;
        e.charset = p.charset;
        e.checked = list.isChecked(i);
        in.entries << e;
    }
    const ParsedAddress own = ParseAddressEntry(state.My_MailAddressStr);
    in.sender.text = state.My_MailAddressStr;
    in.sender.address = own.address;
    in.sender.charset = own.charset;
    in.senderName = state.Msg_FromNameStr;
    in.templateText = state.templateText();
    in.subject = state.My_MailSubjectStr;
    in.defaultCharset = QString::fromLatin1(settings.Mail_Encode == 1 ? kCharsetUtf8 : kCharsetJis);
    in.attachmentPaths = state.attachments.paths();
    in.thunderbirdPath = thdrPath;
    in.exchangerAccount = settings.ExchangerAccountStr;
    return in;
}

SendController::SendController(shell::AppContext& ctx, SenderState& state, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_state(state)
{
}

QString SendController::passwordFilePath() const
{
    return QDir(m_ctx.MyAppDataPath).filePath(QString::fromLatin1(kPasswordFileName));
}

// Mail_Encode is normalised to 0 or 1, and any mailer index other than 0 becomes 1. Without an app
// data path the password is empty. Otherwise it is read through loadPasswordFile or decrypted from
// the file, and is empty when the file cannot be opened.
void SendController::load(bool createPasswordFile)
{
    const shell::Settings& s = m_ctx.settings;
    settings.SMTP_HostStr = s.smtpHost;
    settings.SMTP_PortStr = s.smtpPort;
    settings.SMTP_UserStr = s.smtpUser;
    settings.Mail_Encode = s.mailEncode == 1 ? 1 : 0;
    settings.SMTP_VerifyCert = s.smtpVerifyCert;
    settings.MailerIndx = s.mailerIndx == 0 ? 0 : 1;
    settings.ExchangerAccountStr = s.exchangerAccount;
    if (m_ctx.MyAppDataPath.isEmpty()) {
        settings.SMTPPassCD.clear();
    } else if (createPasswordFile) {
        settings.SMTPPassCD = loadPasswordFile(passwordFilePath());
    } else {
        QFile f(passwordFilePath());
        settings.SMTPPassCD = f.open(QIODevice::ReadOnly) ? Decrypt_PassCode(f.readAll()) : QString();
    }
}

void SendController::copyIntoSettings() const
{
    shell::Settings& s = m_ctx.settings;
    s.smtpHost = settings.SMTP_HostStr;
    s.smtpPort = settings.SMTP_PortStr;
    s.smtpUser = settings.SMTP_UserStr;
    s.mailEncode = settings.Mail_Encode;
    s.smtpVerifyCert = settings.SMTP_VerifyCert;
    s.mailerIndx = settings.MailerIndx;
    s.exchangerAccount = settings.ExchangerAccountStr;
}

// Blank input keeps the previous value. Accepted text is stored untrimmed.
void SendController::setSmtpHost(const QString& text)
{
    if (!text.trimmed().isEmpty())
        settings.SMTP_HostStr = text;
}

void SendController::setSmtpPort(const QString& text)
{
    if (!text.trimmed().isEmpty())
        settings.SMTP_PortStr = text;
}

void SendController::setSmtpUser(const QString& text)
{
    if (!text.trimmed().isEmpty())
        settings.SMTP_UserStr = text;
}

// A blank account switches the mailer to 1, and mailerChanged is emitted only if the index
// actually changes.
void SendController::setExchangerAccount(const QString& text)
{
    if (!text.trimmed().isEmpty()) {
        settings.ExchangerAccountStr = text;
        return;
    }
    if (settings.MailerIndx != 1) {
        settings.MailerIndx = 1;
        emit mailerChanged(1);
    }
}

// mailerChanged is always emitted. On choice 0, both hints can be shown one after the other.
void SendController::RadioGroup1Click(int index)
{
    settings.MailerIndx = index == 0 ? 0 : 1;
    emit mailerChanged(settings.MailerIndx);
    if (settings.MailerIndx == 1)
        return;
    if (!m_state.My_MailAddressStr.contains(texts::outlookDomain, Qt::CaseInsensitive))
        m_ctx.dialogs().message(texts::outlookSenderHint);
    if (settings.ExchangerAccountStr.trimmed().isEmpty())
        m_ctx.dialogs().message(texts::accountMissing);
}

// Empty text does nothing and reports success. The untrimmed text is saved to the file, but the
// trimmed copy is kept in memory only when the save succeeds.
Status SendController::Button10Click(const QString& passwordText)
{
    if (passwordText.isEmpty())
        return {};
    const Status saved = savePasswordFile(passwordFilePath(), passwordText);
    if (saved)
        settings.SMTPPassCD = passwordText.trimmed();
    return saved;
}

SmtpServer SendController::smtpServer(const QString& password) const
{
    SmtpServer server;
    server.host = settings.SMTP_HostStr;
    server.port = settings.SMTP_PortStr;
    server.user = settings.SMTP_UserStr;
    server.password = password;
    server.verifyCert = settings.SMTP_VerifyCert;
    return server;
}

// The returned hooks capture this, so the controller must outlive any run using them. The default
// Thunderbird hook clears TerminateState before each message, and sets it again when the mail
// program's process ends.
SendRunHooks SendController::hooks(SendPath path)
{
    SendRunHooks h;
    h.mergeBody = [](const MergeRequest& r) {
        return MergeBody(r.templateText, r.toName, r.toAddress, r.fromName, r.fromAddress);
    };
    h.normalize = NormalizeJisText;
    h.wait = wait ? wait : std::function<void(int)>(platform::Delay);
    h.status = [this](const QString& t) { m_ctx.setStatus(2, t); };
    h.clearSelection = clearSelection;
    if (path == SendPath::Thunderbird && thunderbirdOverride)
        h.deliverThunderbird = thunderbirdOverride;
    if (path == SendPath::Thunderbird && !thunderbirdOverride) {
        h.deliverThunderbird = [this](const ComposeInput& in) {
            ThunderbirdHooks th;
            th.wait = wait ? wait : std::function<void(int)>(platform::Delay);
            th.status = [this](const QString& t) { m_ctx.setStatus(2, t); };
            th.message = [this](const QString& t) { m_ctx.dialogs().message(t); };
            th.processEnded = [this] { m_ctx.TerminateState = true; };
            m_ctx.TerminateState = false;
            return SendThunderbirdMessage(m_ctx.params().value(QStringLiteral("ThdrPath")), in, th);
        };
    }
    return h;
}

// Sends with the password text given, not settings.SMTPPassCD.
SendReport SendController::Button11Click(const QString& passwordText)
{
    SendRunHooks h = hooks(SendPath::Smtp);
    h.deliverSmtp = smtpDeliveryOverride ? smtpDeliveryOverride : smtpDelivery(smtpServer(passwordText));
    SendRun run(sendRunInput(m_state, settings, SendPath::Smtp, {}), h, m_ctx.dialogs());
    return run.runSmtp();
}

SendReport SendController::Button9Click()
{
    // Mailer index 1 takes the Thunderbird path, and any other index takes Outlook.
    const SendPath path = settings.MailerIndx == 1 ? SendPath::Thunderbird : SendPath::Outlook;
    SendRun run(sendRunInput(m_state, settings, path, m_ctx.params().value(QStringLiteral("ThdrPath"))), hooks(path),
                m_ctx.dialogs());
    return run.runMailer();
}

} // namespace lark::sender
