#pragma once
// The send runs of the bulk sender without widgets: the SMTP run of the button "SMTP 送信"
// (Button11Click) and the mailer run of "メーラーから送信 " (Button9Click). The recipient
// entries arrive parsed; merging and normalising the texts are callbacks, the waits, the status
// panel and the deliveries are hooks, so the window, larkspurctl and the tests run the same
// steps.
//
// Beyond the design's run: every recipient that could not be sent is counted; when any failed,
// status panel 2 and the final message say how many were sent and failed, with the first
// failure's reason. A failing record copy is counted like any other message.
#include "OutgoingMessage.h"
#include "OutlookSender.h"
#include "SmtpSender.h"
#include "ThunderbirdCompose.h"
#include "platform/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lark::sender {

enum class SendPath { Smtp, Thunderbird, Outlook };

// One line of the recipient list, parsed by the address syntax.
struct RecipientEntry {
    QString text;    // the entry as listed
    QString address; // empty: the entry is skipped
    QString name;    // display name; may be empty
    QString charset; // from the option symbol (">J", ">U"); empty without one
    bool checked = false;
};

struct SendRunInput {
    SendPath path = SendPath::Smtp;
    QList<RecipientEntry> entries;  // the whole list, in order (n = its size)
    RecipientEntry sender;          // My_MailAddressStr, parsed
    QString senderName;             // Msg_FromNameStr
    QString templateText;           // the body editor's plain text
    QString subject;                // My_MailSubjectStr, as typed
    QString defaultCharset = kCharsetJis; // RadioGroup2: "ISO-2022-JP" (0) or "UTF-8" (1)
    QStringList attachmentPaths;    // the outgoing attachment list, in order
    QString thunderbirdPath;        // parameter "ThdrPath"
    QString exchangerAccount;       // ExchangerAccountStr
};

struct MergeRequest {
    QString templateText;
    QString toName;
    QString toAddress;
    QString fromName;
    QString fromAddress;
};

struct SendRunHooks {
    std::function<QString(const MergeRequest&)> mergeBody; // MergeBody
    std::function<QString(const QString&)> normalize;       // NormalizeJisText
    std::function<void(int ms)> wait;                       // Delay
    std::function<void(const QString&)> status;             // status panel 2
    std::function<void()> clearSelection;                   // the recipient list's selection
    // Delivery of one built SMTP message; number counts the messages of the run from 1.
    std::function<Status(const SmtpEnvelope&, const BuiltMessage&, int number)> deliverSmtp; // SmtpDelivery
    std::function<Status(const ComposeInput&)> deliverThunderbird;
    std::function<Status(const OutlookInput&)> deliverOutlook;
};

enum class Outcome { Sent, Skipped, Failed };

struct RecipientResult {
    int position = 0;     // 1-based place in the list; 0 for the record copy
    QString entry;
    QString address;
    Outcome outcome = Outcome::Sent;
    QString reason;       // skipped or failed: why
    bool recordCopy = false;
};

struct SendReport {
    bool ran = false;     // false: the run ended before the recipient loop
    int sent = 0;
    int failed = 0;
    int skipped = 0;
    QString firstFailure; // "address: reason" of the first failure
    QList<RecipientResult> results;
    QString finalMessage; // the message box text at the end ("送信完了しました" when all were sent)
};

// Texts of the runs.
namespace texts {
inline const QString smtpQuestion = QStringLiteral("[SMTP送信ボタン］がおされました\r\nこのまま処理を続けますか?");
inline const QString mailerQuestion = QStringLiteral("[メーラーから送信ボタン］がおされました\r\nこのまま処理を続けますか?");
inline const QString blankSubject = QStringLiteral("Subject が空白です\r\nこのまま送信しますか?");
inline const QString noBody = QStringLiteral("メッセージ本文がありません");
inline const QString thunderbirdPath = QStringLiteral("Thunderbird.exeのパス設定をしてください");
inline const QString noRecipients = QStringLiteral("送信先アドレスが選択されていません");
inline const QString sendingFinished = QStringLiteral("メール送信完了");
inline const QString allSent = QStringLiteral("送信完了しました");
} // namespace texts

using SmtpDelivery = std::function<Status(const SmtpEnvelope&, const BuiltMessage&, int number)>;

// Delivery over SMTP, one session per message; the caller's events keep being processed.
SmtpDelivery smtpDelivery(const SmtpServer& server);
// Delivery into a folder instead of a server (a dry run): each message is written as
// "NNN-<address>.eml" (NNN the message's number in the run, three digits; characters that
// cannot stand in a file name replaced by "_").
SmtpDelivery dryRunDelivery(const QString& folder);
QString dryRunFileName(int number, const QString& address);

class SendRun {
public:
    SendRun(SendRunInput input, SendRunHooks hooks, platform::Dialogs& dialogs);

    // Button11Click: the questions, the checked recipients, then the record copy to the sender.
    SendReport runSmtp();
    // Button9Click: the questions, the checked recipients through Thunderbird or Outlook.
    SendReport runMailer();

    // SendSmtpMessage: merges, builds and delivers one message; skipped files are not errors.
    Status SendSmtpMessage(const QString& senderName, const QString& senderAddress,
                           const QString& toAddress, const QString& toName);

private:
    struct Texts {
        QString subject;
        QString body;
    };
    std::optional<Texts> mergedTexts(const QString& toName, const QString& toAddress, const QString& fromAddress);
    QString statusLine(int i, int n, const RecipientEntry& e) const;
    void record(RecipientResult r);
    void finish();
    void wait(int ms);
    void status(const QString& text);

    SendRunInput m_in;
    SendRunHooks m_hooks;
    platform::Dialogs& m_dialogs;
    SendReport m_report;
    QString m_encodeStr; // SMTP_EncodeStr: the option symbol's charset of the entry parsed last
    QString m_senderAddress;
    int m_messageNumber = 0;
};

} // namespace lark::sender
