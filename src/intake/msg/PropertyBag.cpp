/*
 * Reads the MAPI properties of one compound-file storage. The constructor parses the fixed-size
 * entries of __properties_version1.0 into m_fixed, keyed by tag, and notes whether any
 * __substg1.0_ value stream exists. The typed getters build a tag from id and type, then look it
 * up in m_fixed or in the matching value stream. They prefer Unicode over 8-bit strings and
 * PT_LONG over PT_SHORT.
 */
#include "PropertyBag.h"

#include "MsgStrings.h"

#include <QtEndian>

namespace lark::intake::msg {

namespace {

constexpr int kEntrySize = 16;

int headerSize(PropertyBag::Owner owner)
{
    switch (owner) {
    case PropertyBag::Owner::Message: return 32;
    case PropertyBag::Owner::EmbeddedMessage: return 24;
    case PropertyBag::Owner::AttachmentOrRecipient: return 8;
    }
    return 8;
}

const QString kSubstg = QStringLiteral("__substg1.0_");

} // namespace

std::optional<quint32> parseTagText(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    // Example: "0x0C1A001F" and "0c1a001f" both give 0x0C1A001F, while "C1A001F" (seven digits)
    // gives nullopt.
    if (t.size() != 8)
        return std::nullopt;
    bool ok = false;
    const quint32 tag = t.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(tag) : std::nullopt;
}

QString valueStreamName(quint32 tag)
{
    // Zero-padded to eight upper-case digits: tag 0x0037001F gives "__substg1.0_0037001F".
    return kSubstg + QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper();
}

PropertyBag::PropertyBag(CompoundStorage storage, Owner owner, int codePage)
    : m_storage(std::move(storage)), m_codePage(codePage)
{
    const std::optional<QByteArray> props = m_storage.stream(QStringLiteral("__properties_version1.0"));
    if (props) {
        const int header = headerSize(owner);
        const auto* p = reinterpret_cast<const uchar*>(props->constData());
        // Only the message header carries the attachment count, at byte 20.
        if (owner == Owner::Message && props->size() >= 24)
            m_attachmentCount = qFromLittleEndian<quint32>(p + 20);
        // Each 16-byte entry holds the tag at offset 0 and the value at offset 8; bytes 4 to 7 are
        // not read. Example: a 32-byte message header followed by 50 bytes gives entries at 32, 48
        // and 64, and the last 2 bytes are ignored. A repeated tag keeps the later value.
        for (qsizetype at = header; at + kEntrySize <= props->size(); at += kEntrySize) {
            const quint32 tag = qFromLittleEndian<quint32>(p + at);
            const quint64 value = qFromLittleEndian<quint64>(p + at + 8);
            m_fixed.insert(tag, value);
        }
    }
    for (const QString& name : m_storage.childNames())
        if (name.startsWith(kSubstg)) {
            m_hasValueStreams = true;
            break;
        }
}

bool PropertyBag::isEmpty() const
{
    return m_fixed.isEmpty() && !m_hasValueStreams;
}

std::optional<quint64> PropertyBag::fixed(quint32 tag) const
{
    const auto it = m_fixed.constFind(tag);
    if (it == m_fixed.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<qint32> PropertyBag::longValue(quint16 id) const
{
    if (const auto v = fixed(propertyTag(id, kPtLong)))
        return qint32(quint32(*v & 0xFFFFFFFFu));
    // A PT_SHORT value is sign-extended, so 0xFFFF gives -1.
    if (const auto v = fixed(propertyTag(id, kPtShort)))
        return qint32(qint16(quint16(*v & 0xFFFFu)));
    return std::nullopt;
}

std::optional<QDateTime> PropertyBag::time(quint16 id) const
{
    const auto v = fixed(propertyTag(id, kPtSysTime));
    if (!v)
        return std::nullopt;
    // A FILETIME that fromFileTime rejects, such as 0, is reported as absent.
    const QDateTime t = fromFileTime(*v);
    return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
}

std::optional<QByteArray> PropertyBag::bytes(quint32 tag) const
{
    return m_storage.stream(valueStreamName(tag));
}

std::optional<QString> PropertyBag::string(quint16 id) const
{
    if (const auto b = bytes(propertyTag(id, kPtUnicode)))
        return decodeUnicode(*b);
    if (const auto b = bytes(propertyTag(id, kPtString8)))
        return decodeString8(*b, m_codePage);
    return std::nullopt;
}

std::optional<CompoundStorage> PropertyBag::object(quint16 id) const
{
    return m_storage.storage(valueStreamName(propertyTag(id, kPtObject)));
}

} // namespace lark::intake::msg
