#include "SenderState.h"

#include "RichText.h"
#include "shell/AppContext.h"
#include "platform/IniStore.h"

#include <QDir>
#include <QFont>

namespace lark::sender {

SenderState::SenderState(QObject* parent) : QObject(parent)
{
    body.setDefaultFont(QFont(QStringLiteral("Meiryo UI"), 9));
}

SenderState& SenderState::of(shell::AppContext& ctx)
{
    if (!ctx.sender)
        ctx.sender = new SenderState(&ctx);
    return *ctx.sender;
}

void SenderState::setCheckAllCaption(const QString& caption)
{
    if (m_checkAllCaption == caption)
        return;
    m_checkAllCaption = caption;
    emit checkAllCaptionChanged(caption);
}

void SenderState::setMyMailAddress(const QString& text)
{
    My_MailAddressStr = text;
    emit fieldsChanged();
}

void SenderState::setFromName(const QString& text)
{
    if (text.trimmed().isEmpty())
        return; // emptying the box keeps the last name
    Msg_FromNameStr = text;
    emit fieldsChanged();
}

void SenderState::setSubject(const QString& text)
{
    My_MailSubjectStr = text;
    emit fieldsChanged();
}

ParsedAddress SenderState::parseEntry(const QString& entry)
{
    const ParsedAddress p = ParseAddressEntry(entry);
    SMTP_EncodeStr = p.charset;
    return p;
}

void SenderState::load(shell::AppContext& ctx)
{
    const shell::Settings& s = ctx.settings;
    My_MailAddressStr = s.myMailAddress;
    Msg_FromNameStr = s.fromName;
    My_MailSubjectStr = s.myMailSubject;
    Mail_Tabindx = s.mailTabIndx;
    LData_Path = s.ldPath;

    const QDir folder(ctx.MyAppDataPath);
    if (Result<QStringList> lines = readRecipientFile(folder.filePath(kAddressListFile)))
        recipients.setEntries(*lines);
    else
        recipients.clear();
    platform::IniStore ini(ctx.IniFilePath);
    (void)ini.load();
    QList<bool> flags;
    for (int i = 0; i < recipients.count(); ++i)
        flags << ini.readBool(QStringLiteral("ADCondition"), QStringLiteral("ADRS%1").arg(i), false);
    recipients.setFlags(flags);
    setCheckAllCaption(recipients.anyUnchecked() ? kCheckAll : kUncheckAll);

    body.clear();
    (void)loadTemplateFile(folder.filePath(kMailBodyFile), body);
    body.setModified(false);
    emit fieldsChanged();
}

void SenderState::copyIntoSettings(shell::AppContext& ctx) const
{
    shell::Settings& s = ctx.settings;
    s.myMailAddress = My_MailAddressStr;
    s.fromName = Msg_FromNameStr;
    s.myMailSubject = My_MailSubjectStr;
    s.mailTabIndx = Mail_Tabindx;
    s.ldPath = LData_Path;
    s.recipientChecks = recipients.flags();
}

void SenderState::writeSideFiles(const shell::AppContext& ctx) const
{
    const QDir folder(ctx.MyAppDataPath);
    (void)writeRecipientFile(folder.filePath(kAddressListFile), recipients.entries());
    (void)saveTemplateFile(folder.filePath(kMailBodyFile), body);
}

} // namespace lark::sender
