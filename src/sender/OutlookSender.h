#pragma once
// Sending through Outlook's automation interface. The operations the sender relies on are the
// interfaces below; on Linux there is no Outlook, so systemOutlook() reaches none and every
// message ends with the message that Outlook cannot be reached.
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lark::sender {

class OutlookMailItem {
public:
    virtual ~OutlookMailItem() = default;
    virtual bool addRecipient(const QString& address) = 0;
    virtual bool setSubject(const QString& subject) = 0;
    virtual bool setBody(const QString& body) = 0;
    // The session's account of that name becomes the sending account; false when unknown.
    virtual bool setSendUsingAccount(const QString& accountName) = 0;
    virtual bool addAttachment(const QString& path) = 0;
    virtual bool send() = 0;
};

class OutlookApplication {
public:
    virtual ~OutlookApplication() = default;
    virtual std::unique_ptr<OutlookMailItem> createMailItem() = 0;
};

class OutlookAutomation {
public:
    virtual ~OutlookAutomation() = default;
    virtual std::unique_ptr<OutlookApplication> running() = 0; // the running instance
    virtual std::unique_ptr<OutlookApplication> start() = 0;   // a new instance
};

// The platform's Outlook: none on Linux.
std::unique_ptr<OutlookAutomation> systemOutlook();

inline constexpr const char* kOutlookUnstable =
    "Outlookの動作環境が不安定です\r\nPCを再起動後、プログラムを実行してください";
inline constexpr const char* kOutlookNoItem =
    "このメッセージが何度も表示する場合は\r\nOutlook起動後、再度実行してください\r\nOutlookはタスクトレイアイコンの状態でOKです";

struct OutlookInput {
    QString recipientAddress;
    QString subject;             // normalised
    QString body;                // merged and normalised
    QString accountName;         // ExchangerAccountStr
    QStringList attachmentPaths; // files that do not exist are left out
};

struct OutlookHooks {
    std::function<void(int ms)> wait;
    std::function<void(const QString&)> message;
};

// Sends one merged message through Outlook by the automation steps; a failure carries its reason
// (after the message box where the steps show one).
Status SendOutlookMessage(OutlookAutomation& outlook, const OutlookInput& input, const OutlookHooks& hooks);

} // namespace lark::sender
