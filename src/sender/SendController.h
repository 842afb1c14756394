#pragma once
// The handlers of the two send sub-tabs without widgets: "ダイレクト送信" (SMTP server fields,
// character set choice, password with its file, "SMTP 送信") and "メーラー送信" (mailer choice,
// account name, "メーラーから送信 "). The settings of both live here while the program runs; the
// window renders them and forwards edits and clicks; larkspurctl send runs the same run.
#include "SendRun.h"
#include "SenderState.h"

#include <QObject>

#include <functional>

namespace lark::shell {
class AppContext;
}

namespace lark::sender {

namespace texts {
inline const QString accountMissing = QStringLiteral("Exchanger Account Name:を入力してください");
// The Outlook choice expects a sender at the Japanese Outlook web-mail service.
inline const QString outlookDomain = QStringLiteral("outlook.jp");
inline const QString outlookSenderHint =
    QStringLiteral("Outolook365 で送信するときは、送信元アドレスを outlook.jp のアドレスにしてください");
} // namespace texts

// Settings section "Connection" of the two sub-tabs, and the stored password.
struct SendSettings {
    QString SMTP_HostStr = QStringLiteral("localhost");
    QString SMTP_PortStr = QStringLiteral("25");
    QString SMTP_UserStr;
    int Mail_Encode = 0;        // RadioGroup2: 0 "iso 2022 jp", 1 "utf 8"
    bool SMTP_VerifyCert = true;
    QString SMTPPassCD;         // the password last saved or loaded
    int MailerIndx = 0;         // RadioGroup1: 0 "Outolook365", 1 "Thunderbird"
    QString ExchangerAccountStr;
};

// The run's input from the sender's state: every list entry parsed (the entry trimmed), the
// sender's own entry, the template's plain text, the files to attach.
SendRunInput sendRunInput(SenderState& state, const SendSettings& settings, SendPath path,
                          const QString& thdrPath);

class SendController : public QObject {
    Q_OBJECT
public:
    SendController(shell::AppContext& ctx, SenderState& state, QObject* parent = nullptr);

    SendSettings settings;

    // Start: the Connection keys from the context's settings, the password from "$SMTPPass_Code"
    // (created empty when missing, unless createPasswordFile is false). Close: the keys back
    // into the settings.
    void load(bool createPasswordFile = true);
    void copyIntoSettings() const;
    QString passwordFilePath() const;

    // Edit17..Edit19: a field follows its box while the trimmed text is not empty.
    void setSmtpHost(const QString& text);
    void setSmtpPort(const QString& text);
    void setSmtpUser(const QString& text);
    // Edit16: follows while not blank; a blank box switches the mailer to "Thunderbird".
    void setExchangerAccount(const QString& text);
    // RadioGroup1Click (the choice already made); messages through the dialog interface.
    void RadioGroup1Click(int index);
    // Label25 and Edit16 are enabled only for "Outolook365".
    bool accountEnabled() const { return settings.MailerIndx == 0; }

    // "保存": saves the trimmed password (nothing for an empty box).
    Status Button10Click(const QString& passwordText);
    // "SMTP 送信" with the password box's text.
    SendReport Button11Click(const QString& passwordText);
    // "メーラーから送信 ".
    SendReport Button9Click();

    // The SMTP server of a run with the given password.
    SmtpServer smtpServer(const QString& password) const;

    // Seams: the waits (Delay), the list selection, and deliveries other than the real ones
    // (tests, larkspurctl send --dry-run).
    std::function<void(int ms)> wait;
    std::function<void()> clearSelection;
    SmtpDelivery smtpDeliveryOverride;
    std::function<Status(const ComposeInput&)> thunderbirdOverride;

signals:
    void mailerChanged(int index);
    void settingsChanged();

private:
    SendRunHooks hooks(SendPath path);

    shell::AppContext& m_ctx;
    SenderState& m_state;
};

} // namespace lark::sender
