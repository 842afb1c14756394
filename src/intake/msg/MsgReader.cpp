/*
 * Reads one .msg item file into the message display. ReadMsgFile makes a tmp_ working copy beside
 * the file, clears the display and opens the item through MsgItem. fillHeaderTab then fills the
 * header edits, and the body and HTML are shown. For an item with attachments, listAttachments
 * also lists them and builds IdMessage1's parts. A PGP-encrypted .asc part goes to GpgDecryption
 * instead of the list, and S/MIME items only get a note. LMItem keeps the opened item after
 * reading, so saveAttachment can later write an attachment by its list name.
 */
#include "MsgReader.h"

#include "MsgHeaderRules.h"
#include "intake/EmlReader.h"
#include "intake/FileAssociationDetails.h"
#include "intake/GpgDecryption.h"
#include "intake/HeaderFields.h"
#include "intake/HtmlPage.h"
#include "intake/IntakeTexts.h"
#include "intake/TextCodec.h"
#include "platform/Delay.h"
#include "shell/ModeWord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::intake::msg {

namespace {

const QString kEncryptedMarker = QStringLiteral("Content-Type: multipart/encrypted;");
const QString kSmimeNotDecrypted = QStringLiteral("（S/MIME で暗号化されたメッセージは復号できません）");

// Always returns ten entries, MailAccount1 to MailAccount10 in that order, so each account keeps
// its position whatever its value.
QStringList mailAccounts(shell::AppContext& ctx)
{
    QStringList accounts;
    for (int n = 1; n <= 10; ++n)
        accounts << ctx.params().value(QStringLiteral("MailAccount%1").arg(n));
    return accounts;
}

// An S/MIME encrypted item: its class, or its one part "smime.p7m".
bool isSmimeEncrypted(const MsgItem& item)
{
    const QString cls = item.messageClass();
    if (cls.compare(QLatin1String("IPM.Note.SMIME"), Qt::CaseInsensitive) == 0)
        return true;
    // Attachments are numbered from 1. Example: class "IPM.Note.SMIME.MultipartSigned" passes
    // neither test, since compare needs the whole class to match and MultipartSigned excuses a
    // smime.p7m part, so a signed item gets no note.
    for (int n = 1; n <= item.attachmentCount(); ++n) {
        const MsgAttachment& a = item.attachment(n);
        if (a.displayName().compare(QLatin1String("smime.p7m"), Qt::CaseInsensitive) == 0
            && !cls.contains(QLatin1String("MultipartSigned"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

MsgReader::MsgReader(shell::AppContext& ctx, MessageDisplay& display, GpgDecryption& gpg, EmlReader& clearer,
                     QObject* parent)
    : QObject(parent), m_ctx(ctx), m_display(display), m_gpg(gpg), m_clearer(clearer)
{
}

bool MsgReader::ReadMsgFile(const QString& path)
{
    m_loadError.clear();
    // 1. the second copy, the reading counter, an empty display
    const QFileInfo fi(path);
    // Example: "/in/a.msg" gets the working copy "/in/tmp_a.msg". The old copy is removed first
    // because QFile::copy does not overwrite an existing file, and the path check keeps remove
    // away from the file being read.
    m_ctx.mwk_MessageFile = fi.dir().filePath(QStringLiteral("tmp_") + fi.fileName());
    if (QFileInfo(m_ctx.mwk_MessageFile).absoluteFilePath() != fi.absoluteFilePath()) {
        QFile::remove(m_ctx.mwk_MessageFile);
        QFile::copy(path, m_ctx.mwk_MessageFile);
    }
    ++m_ctx.MsgReadCounter;
    // This must be read before ClearMsgDisp; read after it, step 3 would find nothing to remove.
    const QString previous = m_ctx.old_MessageFile; // emptied with the display
    m_clearer.ClearMsgDisp();
    // LMItem stays null if opening fails below, which makes saveAttachment return false after an
    // unreadable file.
    LMItem.reset();
    m_display.IdMessage1 = MimeMessage::fromBytes({});

    // 2. zoom parameters
    m_zoom = readZoomParameters(m_ctx);

    // 3. the previous item's working copy (never the file being read)
    if (!previous.isEmpty() && QFileInfo(previous).isFile()
        && QFileInfo(previous).absoluteFilePath() != fi.absoluteFilePath()
        && QFileInfo(previous).absoluteFilePath() != QFileInfo(m_ctx.mwk_MessageFile).absoluteFilePath())
        QFile::remove(previous);
    m_ctx.MDatType = 0;

    // 4. - 5. open the item
    const QString source = QFileInfo::exists(m_ctx.mwk_MessageFile) ? m_ctx.mwk_MessageFile : path;
    Result<std::shared_ptr<MsgItem>> opened = MsgItem::openFile(source);
    // On failure the display is already cleared, so nothing of the previous item stays shown, and
    // lastLoadError returns the opener's text.
    if (!opened) {
        m_loadError = opened.errorText();
        m_ctx.dialogs().message(texts::kDropUnreadable);
        return false;
    }
    LMItem = *opened;
    const MsgItem& item = *LMItem;

    // 6. - 12. header tab
    fillHeaderTab(item);

    // 13. body and attachments
    if (item.attachmentCount() == 0) {
        // Without attachments the plain body always goes to the editor with MDatType 1. A
        // non-empty HTML body raises MDatType to 2 and is rendered in the Html page as well.
        if (m_display.currentPage() != MsgPage::Html)
            m_display.setCurrentPage(MsgPage::Html);
        m_display.setTabVisible(MsgPage::Html, true);
        m_display.clearEditor();
        m_display.appendEditorLines(splitLines(item.body()));
        m_ctx.MDatType = 1;
        const QString html = item.htmlBody();
        if (!html.isEmpty()) {
            m_ctx.MDatType = 2;
            showHtmlPage(m_ctx, m_display, html, m_zoom);
        }
    } else {
        m_display.clearEditor();
        // When Memo1 contains the multipart/encrypted marker (case-insensitive), the body is not
        // shown and MDatType stays 0 unless an encrypted .asc part later sets it to 3. Unlike the
        // branch above, MDatType stays 1 here even when HTML is shown.
        if (!m_display.Memo1.join(QLatin1Char('\n')).contains(kEncryptedMarker, Qt::CaseInsensitive)) {
            m_ctx.MDatType = 1;
            m_display.appendEditorLines(splitLines(item.body()));
            // The HTML of an item with attachments is shown too, its cid: images served from them.
            const QString html = item.htmlBody();
            if (!html.isEmpty())
                showHtmlPage(m_ctx, m_display, html, m_zoom);
        }
        if (isSmimeEncrypted(item))
            m_display.appendEditorLines({kSmimeNotDecrypted});
        listAttachments(item);
    }

    // 14. finish
    m_ctx.old_MessageFile = m_ctx.awk_MessageFile;
    if (!shell::hasMode(m_ctx.pmode, shell::kModeStoredShown))
        m_ctx.actions().enable(QStringLiteral("DBUpdate"));
    m_ctx.LOutlook = true;
    m_ctx.setStatus(2, texts::kMessageShown);
    return true;
}

void MsgReader::fillHeaderTab(const MsgItem& item)
{
    m_display.setMemos(splitLines(item.properties().text(pid::kTransportHeaders)), {});
    m_display.setEdit(0, item.properties().text(pid::kInternetMessageId).trimmed());
    const QDateTime received = item.receivedTime();
    m_display.setEdit(1, received.isValid() ? formatEditDate(received) : QString());
    m_display.setEdit(2, QString());
    m_display.setEdit(3, bracketedName(item.senderName()));
    m_display.setEdit(4, item.senderAddress());

    QString receiver = bracketedName(item.properties().text(pid::kReceivedByName));
    // Strips one pair of surrounding quotes, so '"Ann"' becomes 'Ann'. The size check keeps a lone
    // quote character as it is.
    if (receiver.size() >= 2 && receiver.startsWith(QLatin1Char('"')) && receiver.endsWith(QLatin1Char('"')))
        receiver = receiver.mid(1, receiver.size() - 2);
    m_display.setEdit(5, receiver);
    const QStringList accounts = mailAccounts(m_ctx);
    // The address is derived from the stripped name in edit 5 before that name is rewritten from
    // the accounts on the next line, so these two calls must stay in this order.
    const QString address =
        receiverAddressForItem(item.properties().text(pid::kReceivedByEmail), m_display.edit(5), accounts);
    m_display.setEdit(6, address);
    m_display.setEdit(5, receiverNameFromAccounts(m_display.edit(5), address, accounts));
    m_display.setEdit(7, item.subject());
}

void MsgReader::listAttachments(const MsgItem& item)
{
    auto details = std::make_shared<TFileAssociationDetails>(m_ctx.CDpi);
    m_display.setFileDetails(1, details);
    // The pause happens once per reading, before the loop; attachmentDelayMs 0 skips it.
    platform::Delay(attachmentDelayMs);
    m_display.setCurrentPage(MsgPage::Attachments1);
    int counter = 0;
    QList<MimePart> parts;
    for (int n = 1; n <= item.attachmentCount(); ++n) {
        const MsgAttachment& attachment = item.attachment(n);
        const QString name = attachment.displayName();
        if (name.isEmpty())
            continue;
        // The encrypted part of a PGP/MIME item; an ".asc" file that holds no encrypted
        // message (a public key, a signature) is an attachment like any other.
        if (attachment.extension().toLower() == QLatin1String(".asc")
            && attachment.data().contains("-----BEGIN PGP MESSAGE-----")) {
            // Both tests must hold: the extension in lower case is ".asc" and the data holds the
            // armour header. Such a part gets neither a list entry nor a MimePart.
            showEncryptedPart(attachment);
            continue;
        }
        details->AddExtension(extensionOf(name));
        m_ctx.actions().enable(QStringLiteral("OpenWithA1"));
        m_ctx.actions().enable(QStringLiteral("OpenWith"));
        if (listIcons) {
            details->GetFileIconsAndDescriptions();
            m_display.notifyIconsChanged(1);
        }
        m_display.setTabVisible(MsgPage::Attachments1, true);
        // The entry's part: what the HTML view serves for cid: and what saving writes.
        MimePart part;
        part.kind = MimePart::Kind::Attachment;
        part.fileName = name;
        part.contentType = attachment.mimeType().isEmpty() ? QStringLiteral("application/octet-stream")
                                                            : attachment.mimeType();
        part.contentId = attachment.contentId();
        if (!attachment.isEmbeddedMessage())
            part.content = attachment.data();
        parts.append(part);
        // counter and the part index rise together, so an entry's two numbers are always equal;
        // for example, the third listed attachment gets 2 and parts[2].
        m_display.addEntry(1, name, counter++, int(parts.size() - 1));
    }
    m_display.IdMessage1->parts() = parts;
}

void MsgReader::showEncryptedPart(const MsgAttachment& attachment)
{
    // The editor is reset to the item's plain body so that the decryption can replace it. With
    // several encrypted parts, each one resets the editor again.
    m_ctx.MDatType = 3;
    m_display.clearEditor();
    m_display.appendEditorLines(splitLines(LMItem->body()));
    // No re-reading through a mail program: the part is decrypted here, like the encrypted
    // part of an Internet message, and its content replaces the text (without a usable
    // GPGPath the user has been told and the item's own text stays).
    (void)m_gpg.displayDecryptPart(attachment.data(), attachment.displayName());
}

bool MsgReader::saveAttachment(const QString& caption, const QString& path, QString* error) const
{
    if (!LMItem)
        return false;
    for (int n = 1; n <= LMItem->attachmentCount(); ++n) {
        const MsgAttachment& attachment = LMItem->attachment(n);
        // Names are compared exactly and case-sensitively. The first match wins, so a later
        // attachment with the same name cannot be saved by caption.
        if (attachment.displayName() != caption)
            continue;
        const Status saved = attachment.saveAsFile(path);
        if (!saved.ok() && error)
            *error = saved.errorText();
        return saved.ok();
    }
    return false;
}

} // namespace lark::intake::msg
