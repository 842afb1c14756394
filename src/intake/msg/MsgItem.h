#pragma once
// One Outlook item read from a ".msg" file (or an item embedded in one): what the reader asks
// of an item, by MAPI property. Strings come out decoded whether the file stores them as
// Unicode or as 8-bit text in the item's code page.
#include "CompoundFile.h"
#include "PropertyBag.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace lark::intake::msg {

// Property ids the reader uses.
namespace pid {
inline constexpr quint16 kMessageClass = 0x001A;
inline constexpr quint16 kSubject = 0x0037;
inline constexpr quint16 kClientSubmitTime = 0x0039;
inline constexpr quint16 kReceivedByName = 0x0040;
inline constexpr quint16 kSentRepresentingName = 0x0042;
inline constexpr quint16 kSentRepresentingAddrType = 0x0064;
inline constexpr quint16 kSentRepresentingEmail = 0x0065;
inline constexpr quint16 kReceivedByAddrType = 0x0075;
inline constexpr quint16 kReceivedByEmail = 0x0076;
inline constexpr quint16 kTransportHeaders = 0x007D;
inline constexpr quint16 kSenderName = 0x0C1A;
inline constexpr quint16 kSenderAddrType = 0x0C1E;
inline constexpr quint16 kSenderEmail = 0x0C1F;
inline constexpr quint16 kDeliveryTime = 0x0E06;
inline constexpr quint16 kBody = 0x1000;
inline constexpr quint16 kRtfCompressed = 0x1009;
inline constexpr quint16 kHtml = 0x1013;
inline constexpr quint16 kInternetMessageId = 0x1035;
inline constexpr quint16 kDisplayName = 0x3001;
inline constexpr quint16 kCreationTime = 0x3007;
inline constexpr quint16 kAttachData = 0x3701;
inline constexpr quint16 kAttachExtension = 0x3703;
inline constexpr quint16 kAttachFilename = 0x3704;
inline constexpr quint16 kAttachMethod = 0x3705;
inline constexpr quint16 kAttachLongFilename = 0x3707;
inline constexpr quint16 kAttachMimeTag = 0x370E;
inline constexpr quint16 kAttachContentId = 0x3712;
inline constexpr quint16 kInternetCodePage = 0x3FDE;
inline constexpr quint16 kMessageCodePage = 0x3FFD;
inline constexpr quint16 kSenderSmtpAddress = 0x5D01;
} // namespace pid

// Attachment methods (PR_ATTACH_METHOD).
inline constexpr int kAttachByValue = 1;
inline constexpr int kAttachEmbeddedMessage = 5;
inline constexpr int kAttachOle = 6;

// Embedded items nested deeper than this are not opened.
inline constexpr int kMaxEmbeddingDepth = 8;
// Attachment storages looked at per item, at most.
inline constexpr int kMaxAttachments = 2048;

class MsgItem;

class MsgAttachment {
public:
    MsgAttachment(PropertyBag props, int depth, std::shared_ptr<const CompoundStorage> nameIds)
        : m_props(std::move(props)), m_depth(depth), m_nameIds(std::move(nameIds))
    {
    }
    const PropertyBag& properties() const { return m_props; }

    int method() const { return m_props.longValue(pid::kAttachMethod).value_or(kAttachByValue); }
    bool isEmbeddedMessage() const;
    // The name the list shows (the attachment's default value): long file name, else file
    // name, else display name; an embedded message's name ends in ".msg".
    QString displayName() const;
    QString extension() const { return m_props.text(pid::kAttachExtension); }
    QString longFileName() const { return m_props.text(pid::kAttachLongFilename); }
    QString contentId() const;
    QString mimeType() const { return m_props.text(pid::kAttachMimeTag).trimmed().toLower(); }
    // The bytes of a by-value attachment (empty for others).
    QByteArray data() const;
    // The embedded item, or nullptr.
    std::shared_ptr<MsgItem> embeddedItem() const;
    // Writes the attachment to path: its bytes, or for an embedded message a ".msg" file of its
    // own. An existing file of that name is replaced.
    Status saveAsFile(const QString& path) const;

private:
    PropertyBag m_props;
    int m_depth = 0;
    std::shared_ptr<const CompoundStorage> m_nameIds;
};

class MsgItem {
public:
    // An error when the data is no compound file or holds no message properties.
    static Result<std::shared_ptr<MsgItem>> openFile(const QString& path);
    static Result<std::shared_ptr<MsgItem>> openBytes(const QByteArray& data);

    const PropertyBag& properties() const { return m_props; }
    // GetProperty with a tag text ("0x0c1a001f"): a string property as text (stored as
    // Unicode or 8-bit), a long as its decimal form; "" when absent.
    QString property(const QString& tagText) const;

    // Delivery time, else client submit time, else creation time (local); invalid if none.
    QDateTime receivedTime() const;
    QString subject() const { return m_props.text(pid::kSubject); }
    QString messageClass() const { return m_props.text(pid::kMessageClass); }
    QString body() const { return m_props.text(pid::kBody); }
    // The HTML body: PR_HTML (binary in PR_INTERNET_CPID, or a string), else the HTML
    // encapsulated in the compressed RTF; "" when there is none.
    QString htmlBody() const;
    // The RTF body decompressed, if any.
    std::optional<QByteArray> rtfBody() const;
    // The sender's name; an item without one (saved by some clients) gives the name it was
    // sent on behalf of.
    QString senderName() const;
    // The sender's address (else the sent-on-behalf address): an Exchange directory name is
    // replaced by the SMTP address property when the item has one.
    QString senderAddress() const;

    int codePage() const { return m_props.codePage(); }
    int attachmentCount() const { return int(m_attachments.size()); }
    // Position counted from 1.
    const MsgAttachment& attachment(int position) const { return m_attachments.at(position - 1); }

    // Internal: builds an item over a storage (the file's root or an embedded message).
    static std::shared_ptr<MsgItem> fromStorage(const CompoundStorage& storage, PropertyBag::Owner owner, int depth,
                                                std::shared_ptr<const CompoundStorage> nameIds);
    // The storage the item lives in and the named-property map it uses.
    const CompoundStorage& storage() const { return m_props.storage(); }
    std::shared_ptr<const CompoundStorage> nameIds() const { return m_nameIds; }

private:
    explicit MsgItem(PropertyBag props) : m_props(std::move(props)) {}
    PropertyBag m_props;
    QList<MsgAttachment> m_attachments;
    std::shared_ptr<const CompoundStorage> m_nameIds;
};

} // namespace lark::intake::msg
