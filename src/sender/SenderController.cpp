/*
 * Handles the sender tab's buttons for the recipient list, the files to attach and the mail
 * template, plus the menu switch into sender mode. Every handler acts on the shared SenderState
 * and reaches dialogs, status panels, actions and the app data folder through the AppContext. File
 * choices go through the context's dialog interface. The last folder used is kept in LData_Path,
 * so later list and template dialogs open there. The "edit in external program" buttons write a
 * file, run an action, wait, and read the file back into the state.
 */
#include "SenderController.h"

#include "RichText.h"
#include "platform/Delay.h"
#include "shell/AppContext.h"
#include "shell/ModeWord.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCursor>

namespace lark::sender {

namespace {
const QString kListFilterCaption = QStringLiteral("Txtファイル(*.txt)");

QList<platform::FileFilter> listFilters()
{
    return {{kListFilterCaption, QStringLiteral("*.txt")}};
}

QList<platform::FileFilter> templateFilters()
{
    return {{QStringLiteral("リッチテキストファイル (*.rtf)"), QStringLiteral("*.rtf")},
            {QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("*.txt")},
            {QStringLiteral("全てのファイル(*.*)"), QStringLiteral("*.*")}};
}

QList<platform::FileFilter> attachmentFilters()
{
    return {{QStringLiteral("pdfファイル (*.pdf)"), QStringLiteral("*.pdf")},
            {QStringLiteral("Excelファイル (*.xlsx)"), QStringLiteral("*.xlsx")},
            {QStringLiteral("Wordファイル (*.docx)"), QStringLiteral("*.docx")},
            {QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("*.txt")},
            {QStringLiteral("全てのファイル(*.*)"), QStringLiteral("*.*")}};
}
} // namespace

SenderController::SenderController(shell::AppContext& ctx, SenderState& state, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_state(state)
{
}

void SenderController::MLSenderExecute()
{
    shell::ActionList& a = m_ctx.actions();
    // The check state is read first, because leaving list mode below may change it; the saved
    // value is then reapplied.
    const bool on = a.checked(QStringLiteral("MLSender"));
    // The database list and the backup tool's mode go in either direction. Closing the list
    // leaves the sender mode as connecting does; the switch then puts its own state back.
    if (m_ctx.listIsOpen && m_ctx.listIsOpen() && m_ctx.leaveListMode)
        m_ctx.leaveListMode();
    a.check(QStringLiteral("MLSender"), on);
    if (a.checked(QStringLiteral("DBBackup"))) {
        a.check(QStringLiteral("DBBackup"), false);
        if (m_ctx.leaveBackupMode)
            m_ctx.leaveBackupMode();
    }
    // Status panels 0 and 2 are cleared on every switch, in either direction.
    m_ctx.setStatus(0, QString());
    m_ctx.setStatus(2, QString());
    if (showMode)
        showMode(on);
}

// --- recipient list ---

bool SenderController::addEnabledFor(const QString& editText) const
{
    // The comparison is exact and untrimmed. This differs from Button18Click, which trims before
    // checking for duplicates.
    return !m_state.recipients.contains(editText);
}

bool SenderController::Button18Click(const QString& editText)
{
    const QString entry = editText.trimmed();
    // Blank, full-width-space-only and duplicate entries are refused. New entries start unchecked,
    // and the return value tells whether one was added.
    if (entry.isEmpty() || entry == QStringLiteral("　") || m_state.recipients.contains(entry))
        return false;
    m_state.recipients.append(entry, false);
    return true;
}

void SenderController::Button4Click(int row)
{
    if (row < 0 || row >= m_state.recipients.count())
        return;
    // The sender's own address cannot be removed, so the record copy's address stays in the list;
    // an out-of-range row is ignored silently.
    if (m_state.recipients.entry(row) == m_state.My_MailAddressStr) {
        m_ctx.dialogs().message(texts::kCannotDeleteOwn);
        return;
    }
    m_state.recipients.removeAt(row);
}

int SenderController::Button6Click(int row)
{
    // The first row cannot move up. The returned row is the selection's new place, for example row
    // 3 becomes 2.
    if (row <= 0 || row >= m_state.recipients.count())
        return row;
    m_state.recipients.swap(row, row - 1);
    return row - 1;
}

int SenderController::Button8Click(int row)
{
    // The last row cannot move down. For example, with 4 entries row 3 is returned unchanged,
    // while row 1 is swapped and becomes 2.
    if (row < 0 || row + 1 >= m_state.recipients.count())
        return row;
    m_state.recipients.swap(row, row + 1);
    return row + 1;
}

void SenderController::Button17Click()
{
    // The caption decides the direction, so the caption and the checks change together on each
    // click.
    if (m_state.checkAllCaption() == kCheckAll) {
        m_state.recipients.setAllChecked(true);
        m_state.setCheckAllCaption(kUncheckAll);
    } else {
        m_state.recipients.setAllChecked(false);
        m_state.setCheckAllCaption(kCheckAll);
    }
}

void SenderController::Button3Click()
{
    // The default answer is No. After clearing, the sender's own address is put back unchecked
    // when one is set.
    if (m_ctx.dialogs().confirm(texts::kClearListQuestion, platform::Answer::No) != platform::Answer::Yes)
        return;
    m_state.recipients.clear();
    if (!m_state.My_MailAddressStr.isEmpty())
        m_state.recipients.append(m_state.My_MailAddressStr, false);
}

QString SenderController::dialogFolder() const
{
    // LData_Path is the folder of the last list or template file chosen; until one is chosen,
    // dialogs open in the app data folder.
    return m_state.LData_Path.isEmpty() ? m_ctx.MyAppDataPath : m_state.LData_Path;
}

void SenderController::rememberFolder(const QString& file)
{
    m_state.LData_Path = QFileInfo(file).absolutePath();
}

void SenderController::Button14Click()
{
    platform::FileDialogOptions o;
    o.initialFolder = dialogFolder();
    o.defaultSuffix = QStringLiteral("txt");
    o.filters = listFilters();
    const auto chosen = m_ctx.dialogs().openFiles(o);
    // Only the first chosen file is used; a cancelled dialog leaves the list and the caption
    // unchanged.
    if (!chosen || chosen->files.isEmpty())
        return;
    const QString file = chosen->files.first();
    rememberFolder(file);
    Result<QStringList> lines = readRecipientFile(file);
    if (!lines) {
        // Any read failure shows the not-UTF-8 message, and the list is kept.
        m_ctx.dialogs().message(texts::kNotUtf8);
    } else {
        m_state.recipients.setEntries(*lines);
        emit listReloaded();
    }
    // The caption is reset even when reading failed, because either way no entry has been checked
    // through the button.
    m_state.setCheckAllCaption(kCheckAll);
}

void SenderController::Button15Click()
{
    platform::FileDialogOptions o;
    o.initialFolder = dialogFolder();
    o.defaultSuffix = QStringLiteral("txt");
    o.filters = listFilters();
    const auto chosen = m_ctx.dialogs().saveFile(o);
    if (!chosen || chosen->isEmpty())
        return;
    rememberFolder(*chosen);
    if (Status s = writeRecipientFile(*chosen, m_state.recipients.entries()); !s)
        m_ctx.dialogs().error(s.errorText());
}

void SenderController::Button27Click()
{
    // The file in the app data folder acts as the exchange point with the external editor: it is
    // written, opened by the action, then read back.
    const QString file = QDir(m_ctx.MyAppDataPath).filePath(kAddressListFile);
    // If the write fails, nothing is opened and the list is unchanged, with no message.
    if (!writeRecipientFile(file, m_state.recipients.entries()))
        return;
    platform::Delay(500);
    m_ctx.actions().execute(QStringLiteral("OpenWithTXT"));
    platform::Delay(500);
    Result<QStringList> lines = readRecipientFile(file);
    if (!lines)
        return;
    // Like Button14Click, reading back replaces the whole list, notifies the window and resets the
    // check-all caption.
    m_state.recipients.setEntries(*lines);
    emit listReloaded();
    m_state.setCheckAllCaption(kCheckAll);
}

// --- files to attach ---

void SenderController::Button21Click()
{
    platform::FileDialogOptions o;
    // No initial folder or suffix is set, and only the first chosen file is added.
    o.filters = attachmentFilters();
    const auto chosen = m_ctx.dialogs().openFiles(o);
    if (!chosen || chosen->files.isEmpty())
        return;
    addAttachmentFiles({chosen->files.first()});
}

void SenderController::addAttachmentFiles(const QStringList& paths)
{
    // Paths that are not existing regular files, such as folders or missing paths, are dropped
    // without a message.
    for (const QString& p : paths)
        if (QFileInfo(p).isFile())
            m_state.attachments.add(p);
}

// --- template ---

void SenderController::Button22Click()
{
    platform::FileDialogOptions o;
    o.initialFolder = dialogFolder();
    o.defaultSuffix = QStringLiteral("rtf");
    o.filters = templateFilters();
    const auto chosen = m_ctx.dialogs().openFiles(o);
    if (!chosen || chosen->files.isEmpty())
        return;
    const QString file = chosen->files.first();
    rememberFolder(file);
    // The template is loaded straight into the body document. Errors are shown in the error dialog
    // rather than the plain message box.
    if (Status s = loadTemplateFile(file, m_state.body); !s)
        m_ctx.dialogs().error(s.errorText());
}

void SenderController::Button23Click()
{
    platform::FileDialogOptions o;
    o.initialFolder = dialogFolder();
    o.defaultSuffix = QStringLiteral("rtf");
    o.filters = templateFilters();
    const auto chosen = m_ctx.dialogs().saveFile(o);
    if (!chosen || chosen->isEmpty())
        return;
    rememberFolder(*chosen);
    if (Status s = saveTemplateFile(*chosen, m_state.body); !s)
        m_ctx.dialogs().error(s.errorText());
}

void SenderController::Button24Click()
{
    // The default answer is No, so the body is cleared only on an explicit Yes.
    if (m_ctx.dialogs().confirm(texts::kClearBodyQuestion, platform::Answer::No) != platform::Answer::Yes)
        return;
    m_state.body.clear();
}

void SenderController::Button26Click()
{
    const QString file = QDir(m_ctx.MyAppDataPath).filePath(kMailBodyFile);
    // Same round trip as Button27Click, using the body file and the RTF editor action; a failed
    // reload keeps the body as it was.
    if (!saveTemplateFile(file, m_state.body))
        return;
    platform::Delay(500);
    m_ctx.actions().execute(QStringLiteral("OpenWithRTF"));
    platform::Delay(500);
    (void)loadTemplateFile(file, m_state.body);
}

QString SenderController::placeholderInsert(int n)
{
    // Placeholders are padded with spaces so they do not run into neighbouring text. A number
    // outside 1..3 yields an empty string, so insertPlaceholder inserts nothing.
    switch (n) {
    case 1: return QStringLiteral(" [$ToName] ");
    case 2: return QStringLiteral(" [$FrmName] ");
    case 3: return QStringLiteral(" [$FrmAddress] ");
    default: return {};
    }
}

void SenderController::insertPlaceholder(QTextCursor& cursor, int n)
{
    cursor.insertText(placeholderInsert(n));
}

} // namespace lark::sender
