#pragma once
// The MAPI properties of one object of an Outlook item file (the message, an attachment, a
// recipient, an embedded message): the fixed-size values of the stream
// "__properties_version1.0" and the variable-size values in the streams
// "__substg1.0_IIIITTTT" (property id and type in hexadecimal).
#include "CompoundFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace lark::intake::msg {

// Property types.
inline constexpr quint16 kPtShort = 0x0002;
inline constexpr quint16 kPtLong = 0x0003;
inline constexpr quint16 kPtBoolean = 0x000B;
inline constexpr quint16 kPtObject = 0x000D;
inline constexpr quint16 kPtString8 = 0x001E;
inline constexpr quint16 kPtUnicode = 0x001F;
inline constexpr quint16 kPtSysTime = 0x0040;
inline constexpr quint16 kPtBinary = 0x0102;

constexpr quint32 propertyTag(quint16 id, quint16 type) { return (quint32(id) << 16) | type; }
constexpr quint16 propertyId(quint32 tag) { return quint16(tag >> 16); }
constexpr quint16 propertyType(quint32 tag) { return quint16(tag & 0xFFFF); }

// "0x0c1a001f" (also without "0x", any case) -> the tag; nullopt when it is no eight-digit
// hexadecimal tag.
std::optional<quint32> parseTagText(const QString& text);

// The storage name of a variable-size value: "__substg1.0_0C1A001F".
QString valueStreamName(quint32 tag);

class PropertyBag {
public:
    // Which object the properties belong to: the header of the property stream differs.
    enum class Owner { Message, EmbeddedMessage, AttachmentOrRecipient };
    PropertyBag(CompoundStorage storage, Owner owner, int codePage = 0);

    const CompoundStorage& storage() const { return m_storage; }
    // Whether the object has any property at all.
    bool isEmpty() const;

    // The 8 value bytes of a fixed-size property, by id and type.
    std::optional<quint64> fixed(quint32 tag) const;
    std::optional<qint32> longValue(quint16 id) const;
    std::optional<QDateTime> time(quint16 id) const;
    // The bytes of a variable-size property (binary, string as stored).
    std::optional<QByteArray> bytes(quint32 tag) const;
    // A string property: stored as Unicode (001F) or as 8-bit text in the code page (001E).
    std::optional<QString> string(quint16 id) const;
    QString text(quint16 id) const { return string(id).value_or(QString()); }
    // Whether a child storage holds the value (an object: embedded message, OLE object).
    std::optional<CompoundStorage> object(quint16 id) const;

    int codePage() const { return m_codePage; }
    void setCodePage(int cp) { m_codePage = cp; }

    // Counts of the top-level header (recipients, attachments); 0 for other owners.
    quint32 declaredAttachmentCount() const { return m_attachmentCount; }

private:
    CompoundStorage m_storage;
    QHash<quint32, quint64> m_fixed;
    bool m_hasValueStreams = false;
    int m_codePage = 0;
    quint32 m_attachmentCount = 0;
};

} // namespace lark::intake::msg
