/*
 * Drives one send through the Outlook automation interfaces: it attaches to a running Outlook or
 * starts one, creates a mail item, fills in recipient, subject, body, account and files, and sends
 * it. The steps stop at the first failure with its reason, and the optional hooks supply the
 * pauses and message boxes between steps. Here systemOutlook() supplies NoOutlook, so every send
 * ends at the unreachable-Outlook error.
 */
#include "OutlookSender.h"

#include <QFileInfo>

namespace lark::sender {

namespace {

// Both lookups return null, so SendOutlookMessage always fails at its no-application check when
// given this automation.
class NoOutlook : public OutlookAutomation {
public:
    std::unique_ptr<OutlookApplication> running() override { return nullptr; }
    std::unique_ptr<OutlookApplication> start() override { return nullptr; }
};

} // namespace

std::unique_ptr<OutlookAutomation> systemOutlook()
{
    return std::make_unique<NoOutlook>();
}

Status SendOutlookMessage(OutlookAutomation& outlook, const OutlookInput& in, const OutlookHooks& hooks)
{
    // The hooks are optional; without them the pauses and message boxes are skipped.
    auto wait = [&](int ms) { if (hooks.wait) hooks.wait(ms); };
    auto show = [&](const char* text) { if (hooks.message) hooks.message(QString::fromUtf8(text)); };

    std::unique_ptr<OutlookApplication> app = outlook.running();
    if (!app) {
        // A new instance is started only when none is running, and it gets an extra 100 ms before
        // the common 200 ms pause.
        app = outlook.start();
        wait(100);
    }
    if (!app) {
        show(kOutlookUnstable);
        return makeError(QStringLiteral("Outlook に接続できません (この環境に Outlook はありません)"));
    }
    wait(200);
    std::unique_ptr<OutlookMailItem> item = app->createMailItem();
    if (!item) {
        // The application is released before the pause and the message box.
        app.reset();
        wait(100);
        show(kOutlookNoItem);
        return makeError(QStringLiteral("Outlook でメールを作成できません"));
    }
    wait(100);
    wait(100);
    if (!item->addRecipient(in.recipientAddress))
        return makeError(QStringLiteral("Outlook が宛先を受け付けません"));
    if (!item->setSubject(in.subject) || !item->setBody(in.body))
        return makeError(QStringLiteral("Outlook に件名と本文を設定できません"));
    if (!item->setSendUsingAccount(in.accountName))
        return makeError(QStringLiteral("Outlook のアカウントが見つかりません: ") + in.accountName);
    // Paths that are not regular files are skipped silently; only a file Outlook refuses ends the
    // send.
    for (const QString& path : in.attachmentPaths)
        if (QFileInfo(path).isFile() && !item->addAttachment(path))
            return makeError(QStringLiteral("Outlook にファイルを添付できません: ") + path);
    if (!item->send())
        return makeError(QStringLiteral("Outlook が送信しませんでした"));
    return {};
}

} // namespace lark::sender
