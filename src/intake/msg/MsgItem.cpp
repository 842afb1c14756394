/*
 * Builds Outlook items and their attachments from compound storages and answers property queries
 * over them. fromStorage creates the item's property bag with its code page and picks the
 * named-property map, inherited or the item's own. It then wraps each attachment storage in a
 * MsgAttachment that shares that map and records the item's depth. An embedded message is parsed
 * only when embeddedItem() is called, one level deeper.
 */
#include "MsgItem.h"

#include "CompressedRtf.h"
#include "MsgFileWriter.h"
#include "MsgStrings.h"
#include "RtfHtml.h"
#include "intake/NameCleaning.h"
#include "intake/TextCodec.h"

#include <QFile>

#include <algorithm>

namespace lark::intake::msg {

namespace {

const QString kAttachPrefix = QStringLiteral("__attach_version1.0_#");
const QString kNameId = QStringLiteral("__nameid_version1.0");

// Example: a message code page of 1200 is skipped and an internet code page of 932 is used; with
// neither usable the result is 1252.
int itemCodePage(const PropertyBag& props)
{
    for (quint16 id : {pid::kMessageCodePage, pid::kInternetCodePage}) {
        const std::optional<qint32> cp = props.longValue(id);
        if (cp && *cp > 0 && *cp != 1200) // 1200 (UTF-16) never describes 8-bit text
            return *cp;
    }
    return 1252;
}

bool isExchangeAddress(const QString& address, const QString& type)
{
    return address.startsWith(QLatin1String("/O="), Qt::CaseInsensitive)
        || type.compare(QLatin1String("EX"), Qt::CaseInsensitive) == 0;
}

} // namespace

// --- attachments ---

bool MsgAttachment::isEmbeddedMessage() const
{
    // An attachment counts as embedded only when its method says so and its data property opens as
    // a storage.
    return method() == kAttachEmbeddedMessage && m_props.object(pid::kAttachData).has_value();
}

QString MsgAttachment::displayName() const
{
    QString name;
    // The first of the three names that is not blank after trimming wins.
    for (quint16 id : {pid::kAttachLongFilename, pid::kAttachFilename, pid::kDisplayName}) {
        name = m_props.text(id).trimmed();
        if (!name.isEmpty())
            break;
    }
    // The name comes from the file: what could spoof it or lead out of a folder goes.
    name = cleanAttachmentName(name);
    if (isEmbeddedMessage()) {
        // With no usable name, the inner item is parsed just to borrow its subject, so naming can
        // cost a full parse of the embedded message.
        if (name.isEmpty())
            if (const auto inner = embeddedItem())
                name = cleanAttachmentName(inner->subject().trimmed());
        if (!name.isEmpty() && !name.endsWith(QLatin1String(".msg"), Qt::CaseInsensitive))
            name += QStringLiteral(".msg");
    }
    return name;
}

QString MsgAttachment::contentId() const
{
    QString cid = m_props.text(pid::kAttachContentId).trimmed();
    if (cid.startsWith(QLatin1Char('<')) && cid.endsWith(QLatin1Char('>')))
        cid = cid.mid(1, cid.size() - 2);
    return cid;
}

QByteArray MsgAttachment::data() const
{
    return m_props.bytes(propertyTag(pid::kAttachData, kPtBinary)).value_or(QByteArray());
}

std::shared_ptr<MsgItem> MsgAttachment::embeddedItem() const
{
    // Attachments of an item at depth kMaxEmbeddingDepth yield no embedded item, so nesting stops
    // there.
    if (method() != kAttachEmbeddedMessage || m_depth >= kMaxEmbeddingDepth)
        return nullptr;
    const std::optional<CompoundStorage> storage = m_props.object(pid::kAttachData);
    if (!storage)
        return nullptr;
    // When this file has a named-property map, the inner item uses it instead of looking for its
    // own.
    return MsgItem::fromStorage(*storage, PropertyBag::Owner::EmbeddedMessage, m_depth + 1, m_nameIds);
}

Status MsgAttachment::saveAsFile(const QString& path) const
{
    if (const std::optional<CompoundStorage> object = m_props.object(pid::kAttachData)) {
        const bool message = method() == kAttachEmbeddedMessage;
        // Any attachment whose data is a storage is written as a compound file; only embedded
        // messages get the message header and the named-property map.
        return writeCompoundFile(*object, path, message, message ? m_nameIds.get() : nullptr);
    }
    QFile out(path);
    if (QFile::exists(path))
        QFile::remove(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return makeError(QStringLiteral("%1: %2").arg(path, out.errorString()));
    const QByteArray bytes = data();
    // A by-value attachment without data produces an empty file; a short write or a failed flush
    // is an error.
    if (out.write(bytes) != bytes.size() || !out.flush())
        return makeError(QStringLiteral("%1: %2").arg(path, out.errorString()));
    return Ok{};
}

// --- the item ---

std::shared_ptr<MsgItem> MsgItem::fromStorage(const CompoundStorage& storage, PropertyBag::Owner owner, int depth,
                                              std::shared_ptr<const CompoundStorage> nameIds)
{
    PropertyBag props(storage, owner);
    // The code page is set before the attachments are built because their property bags take it
    // from the item.
    props.setCodePage(itemCodePage(props));
    std::shared_ptr<MsgItem> item(new MsgItem(std::move(props)));
    item->m_nameIds = std::move(nameIds);
    if (!item->m_nameIds)
        if (auto own = storage.storage(kNameId))
            item->m_nameIds = std::make_shared<const CompoundStorage>(*own);

    QStringList names;
    for (const QString& name : storage.childNames())
        if (name.startsWith(kAttachPrefix))
            names << name;
    // Sorting gives a stable attachment order by storage name before the kMaxAttachments cap cuts
    // the rest.
    std::sort(names.begin(), names.end());
    if (names.size() > kMaxAttachments)
        names.resize(kMaxAttachments);
    for (const QString& name : std::as_const(names)) {
        const std::optional<CompoundStorage> sub = storage.storage(name);
        if (!sub)
            continue;
        item->m_attachments.append(MsgAttachment(
            PropertyBag(*sub, PropertyBag::Owner::AttachmentOrRecipient, item->codePage()), depth, item->m_nameIds));
    }
    return item;
}

Result<std::shared_ptr<MsgItem>> MsgItem::openFile(const QString& path)
{
    Result<CompoundStorage> storage = CompoundStorage::openFile(path);
    if (!storage)
        return storage.error();
    std::shared_ptr<MsgItem> item = fromStorage(*storage, PropertyBag::Owner::Message, 0, nullptr);
    // A root with no properties at all is rejected, even when it is a valid compound file.
    if (item->properties().isEmpty())
        return makeError(QStringLiteral("%1: no Outlook item properties").arg(path));
    return item;
}

Result<std::shared_ptr<MsgItem>> MsgItem::openBytes(const QByteArray& data)
{
    Result<CompoundStorage> storage = CompoundStorage::openBytes(data);
    if (!storage)
        return storage.error();
    std::shared_ptr<MsgItem> item = fromStorage(*storage, PropertyBag::Owner::Message, 0, nullptr);
    if (item->properties().isEmpty())
        return makeError(QStringLiteral("no Outlook item properties"));
    return item;
}

QString MsgItem::property(const QString& tagText) const
{
    // Example: "0x0c1a001f" splits into id 0x0C1A and type 0x001F; an unparsable tag gives an
    // empty string.
    const std::optional<quint32> tag = parseTagText(tagText);
    if (!tag)
        return {};
    const quint16 type = propertyType(*tag);
    const quint16 id = propertyId(*tag);
    if (type == kPtUnicode || type == kPtString8)
        return m_props.text(id);
    if (type == kPtLong || type == kPtShort) {
        const std::optional<qint32> v = m_props.longValue(id);
        return v ? QString::number(*v) : QString();
    }
    if (type == kPtSysTime) {
        const std::optional<QDateTime> t = m_props.time(id);
        return t ? t->toString(Qt::ISODate) : QString();
    }
    // Other types are looked up by the full tag and shown as lowercase hex of their bytes.
    if (const std::optional<QByteArray> b = m_props.bytes(*tag))
        return QString::fromLatin1(b->toHex());
    return {};
}

QDateTime MsgItem::receivedTime() const
{
    for (quint16 id : {pid::kDeliveryTime, pid::kClientSubmitTime, pid::kCreationTime})
        if (const std::optional<QDateTime> t = m_props.time(id))
            return *t;
    return {};
}

std::optional<QByteArray> MsgItem::rtfBody() const
{
    const std::optional<QByteArray> compressed = m_props.bytes(propertyTag(pid::kRtfCompressed, kPtBinary));
    if (!compressed)
        return std::nullopt;
    return decompressRtf(*compressed);
}

QString MsgItem::htmlBody() const
{
    if (const std::optional<QByteArray> binary = m_props.bytes(propertyTag(pid::kHtml, kPtBinary))) {
        // An empty binary HTML property falls through to the string form and then to the RTF.
        if (!binary->isEmpty()) {
            const std::optional<qint32> cpid = m_props.longValue(pid::kInternetCodePage);
            // The internet code page is used when positive, otherwise the item's own code page.
            const int cp = cpid && *cpid > 0 ? *cpid : codePage();
            return decodeString8(*binary, cp);
        }
    }
    if (const std::optional<QString> text = m_props.string(pid::kHtml); text && !text->isEmpty())
        return *text;
    if (const std::optional<QByteArray> rtf = rtfBody())
        if (const std::optional<QString> html = htmlFromRtf(*rtf, codePage()))
            return *html;
    return {};
}

QString MsgItem::senderName() const
{
    // The sent-on-behalf name is used only when the sender name property is absent.
    if (const std::optional<QString> name = m_props.string(pid::kSenderName))
        return *name;
    return m_props.text(pid::kSentRepresentingName);
}

QString MsgItem::senderAddress() const
{
    QString address = m_props.text(pid::kSenderEmail);
    QString type = m_props.text(pid::kSenderAddrType);
    // Address and type always come from the same pair, switching to the sent-on-behalf pair when
    // the sender address property is absent.
    if (!m_props.string(pid::kSenderEmail)) {
        address = m_props.text(pid::kSentRepresentingEmail);
        type = m_props.text(pid::kSentRepresentingAddrType);
    }
    if (isExchangeAddress(address, type)) {
        const QString smtp = m_props.text(pid::kSenderSmtpAddress).trimmed();
        if (!smtp.isEmpty())
            return smtp;
    }
    return address;
}

} // namespace lark::intake::msg
