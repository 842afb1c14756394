#pragma once
// The bulk sender's state, without widgets: the recipient list with its check marks, the
// sender fields, the message template (the body editor's document), the files to attach and
// the per-send character set. One of these belongs to the main window's context
// (AppContext::sender); the window renders it and the senders read it.
#include "AddressEntry.h"
#include "AttachmentFiles.h"
#include "RecipientList.h"

#include <QObject>
#include <QString>
#include <QTextDocument>

namespace lark::shell {
class AppContext;
}

namespace lark::sender {

inline const QString kAddressListFile = QStringLiteral("$MailAddressList.txt");
inline const QString kMailBodyFile = QStringLiteral("$MailBody.rtf");
inline const QString kCheckAll = QStringLiteral("全選択");
inline const QString kUncheckAll = QStringLiteral("全解除");

class SenderState : public QObject {
    Q_OBJECT
public:
    explicit SenderState(QObject* parent = nullptr);

    // The state of a context, created on first use (owned by the context).
    static SenderState& of(shell::AppContext& ctx);

    RecipientList recipients;
    AttachmentFiles attachments;
    QTextDocument body; // MEditor's document: the message template

    // Sender fields (settings section "Connection").
    QString My_MailAddressStr; // the sender's own address entry, "My MailAddress"
    QString Msg_FromNameStr;
    QString My_MailSubjectStr;
    int Mail_Tabindx = 0;
    // Folder last used by the sender's file dialogs (settings key LDPath).
    QString LData_Path;
    // Character set of the entry parsed last ("" when it had none).
    QString SMTP_EncodeStr;

    // The caption of the check-all button: "全選択" or "全解除".
    QString checkAllCaption() const { return m_checkAllCaption; }
    void setCheckAllCaption(const QString& caption);

    // The edit boxes' change rules: address and subject follow every change; the name follows
    // only while its trimmed text is not empty.
    void setMyMailAddress(const QString& text);
    void setFromName(const QString& text);
    void setSubject(const QString& text);

    // ParseAddressEntry that also sets SMTP_EncodeStr, as every sender parses.
    ParsedAddress parseEntry(const QString& entry);
    // The template as the senders merge it (the editor's plain text).
    QString templateText() const { return body.toPlainText(); }

    // Start: sender fields and LDPath from the context's settings, the list from
    // "$MailAddressList.txt", its check marks from ADCondition ADRS<n> of the settings file,
    // the template from "$MailBody.rtf" (read errors ignored).
    void load(shell::AppContext& ctx);
    // Close: the fields and check marks into the context's settings (written with them), then
    // the two side files (write errors ignored).
    void copyIntoSettings(shell::AppContext& ctx) const;
    void writeSideFiles(const shell::AppContext& ctx) const;

signals:
    void fieldsChanged();
    void checkAllCaptionChanged(const QString& caption);

private:
    QString m_checkAllCaption = kCheckAll;
};

} // namespace lark::sender
