/*
 * Builds small compound-file message items for tests and writes them with libgsf. A MsgObject
 * collects fixed-size and variable-size properties keyed by a tag (id in the high 16 bits, type in
 * the low 16), child attachment objects and an optional embedded message; the builder methods
 * return the object, so calls can be chained. write() lays out one storage: a value stream per
 * variable-size property, the embedded message's sub-storage, the property stream with a header
 * sized by the owner and one 16-byte entry per property, then one sub-storage per attachment,
 * written by the same method. save() opens the file, writes the root as Owner::Message and reports
 * whether closing succeeded.
 */
#pragma once
// Small Outlook item files for tests, written with libgsf's compound-file writer: property
// streams with the header of their owner, value streams "__substg1.0_IIIITTTT", attachments
// and embedded messages.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <memory>

namespace lark::test {

class MsgObject {
public:
    // Message is the file's root, Embedded a message inside an attachment, Child an attachment;
    // the owner decides the header size in write().
    enum class Owner { Message, Embedded, Child };

    // Variable-size values.
    MsgObject& unicode(quint16 id, const QString& text)
    {
        // Copies the UTF-16 code units in host byte order, two bytes each, and adds a two-byte
        // zero terminator: "ab" becomes 6 bytes.
        QByteArray b(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        b.append(2, '\0');
        return value(id, 0x001F, b);
    }
    // 8-bit strings get one zero byte at the end; binary values get none.
    MsgObject& string8(quint16 id, const QByteArray& bytes) { return value(id, 0x001E, bytes + QByteArray(1, '\0')); }
    MsgObject& binary(quint16 id, const QByteArray& bytes) { return value(id, 0x0102, bytes); }
    // Fixed-size values.
    MsgObject& longValue(quint16 id, qint32 v) { return fixed(id, 0x0003, quint32(v)); }
    MsgObject& time(quint16 id, const QDateTime& t)
    {
        // Milliseconds since 1970 times 10000 give 100-nanosecond units, and the added constant
        // moves the origin to 1601, the start a Windows FILETIME counts from.
        const quint64 ft = quint64(t.toMSecsSinceEpoch()) * 10000ULL + 116444736000000000ULL;
        return fixed(id, 0x0040, ft);
    }
    MsgObject& attachment(std::shared_ptr<MsgObject> a)
    {
        // The pointer is shared, so changes made to the child after this call still reach the
        // file.
        m_attachments.append(std::move(a));
        return *this;
    }
    // An embedded message as the attachment's data (method 5 is set by the caller).
    MsgObject& embedded(std::shared_ptr<MsgObject> message)
    {
        m_embedded = std::move(message);
        return *this;
    }

    void write(GsfOutfile* out, Owner owner) const
    {
        // Header bytes: 32 for the root, 24 for an embedded message, 8 for an attachment.
        QByteArray props(owner == Owner::Message ? 32 : owner == Owner::Embedded ? 24 : 8, '\0');
        if (owner != Owner::Child) {
            // The two 32-bit fields at offsets 16 and 20 both get the number of attachments; an
            // attachment's 8-byte header has no room for them.
            qToLittleEndian<quint32>(quint32(m_attachments.size()), props.data() + 16);
            qToLittleEndian<quint32>(quint32(m_attachments.size()), props.data() + 20);
        }
        // QMap walks its keys in ascending order, so entries come in tag order, all fixed-size
        // ones before the variable-size ones.
        for (auto it = m_fixed.cbegin(); it != m_fixed.cend(); ++it)
            props += entry(it.key(), it.value());
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            // A variable-size value's entry holds its byte count, terminator included, and its
            // bytes go to a stream of their own.
            props += entry(it.key(), quint64(it.value().size()));
            // The stream name is the tag as 8 upper-case hex digits: id 0x0037 with type 0x001F
            // gives "__substg1.0_0037001F".
            stream(out, QStringLiteral("__substg1.0_") + QStringLiteral("%1").arg(it.key(), 8, 16, QLatin1Char('0')).toUpper(),
                   it.value());
        }
        if (m_embedded) {
            // The embedded message gets an entry with tag 0x3701000D and value 0xFFFFFFFF, and its
            // properties go into a sub-storage of that name, written with the 24-byte header.
            props += entry((quint32(0x3701) << 16) | 0x000D, 0xFFFFFFFF);
            GsfOutput* sub = gsf_outfile_new_child(out, "__substg1.0_3701000D", TRUE);
            m_embedded->write(GSF_OUTFILE(sub), Owner::Embedded);
            gsf_output_close(sub);
            g_object_unref(sub);
        }
        stream(out, QStringLiteral("__properties_version1.0"), props);
        for (qsizetype i = 0; i < m_attachments.size(); ++i) {
            // Index i as 8 upper-case hex digits: the first attachment's storage is
            // "__attach_version1.0_#00000000".
            const QByteArray name =
                (QStringLiteral("__attach_version1.0_#") + QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')).toUpper())
                    .toUtf8();
            GsfOutput* sub = gsf_outfile_new_child(out, name.constData(), TRUE);
            // Children are written as Owner::Child, so their header carries no attachment counts
            // even if they hold attachments.
            m_attachments[i]->write(GSF_OUTFILE(sub), Owner::Child);
            gsf_output_close(sub);
            g_object_unref(sub);
        }
    }

    // Writes the object as a message file.
    bool save(const QString& path) const
    {
        gsf_init();
        // An earlier file at the path is removed first, so nothing of it remains when the new file
        // is shorter.
        QFile::remove(path);
        GsfOutput* output = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
        if (!output)
            return false;
        GsfOutfile* out = gsf_outfile_msole_new(output);
        g_object_unref(output);
        write(out, Owner::Message);
        // Success rests only on closing the compound file; the writes inside write() are not
        // checked.
        const bool ok = gsf_output_close(GSF_OUTPUT(out));
        g_object_unref(out);
        return ok;
    }

private:
    MsgObject& value(quint16 id, quint16 type, const QByteArray& bytes)
    {
        // Inserting the same tag again replaces the earlier value, so the last call for an id and
        // type wins.
        m_values.insert((quint32(id) << 16) | type, bytes);
        return *this;
    }
    MsgObject& fixed(quint16 id, quint16 type, quint64 v)
    {
        m_fixed.insert((quint32(id) << 16) | type, v);
        return *this;
    }
    // One 16-byte property entry: the tag, the fixed number 6, then the 8-byte value, all
    // little-endian; a longValue of 1 is stored as the 8-byte number 1.
    static QByteArray entry(quint32 tag, quint64 value)
    {
        QByteArray e(16, '\0');
        qToLittleEndian<quint32>(tag, e.data());
        qToLittleEndian<quint32>(6, e.data() + 4);
        qToLittleEndian<quint64>(value, e.data() + 8);
        return e;
    }
    static void stream(GsfOutfile* out, const QString& name, const QByteArray& bytes)
    {
        GsfOutput* s = gsf_outfile_new_child(out, name.toUtf8().constData(), FALSE);
        // An empty value still creates its stream, with no bytes in it.
        if (!bytes.isEmpty())
            gsf_output_write(s, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
        gsf_output_close(s);
        g_object_unref(s);
    }

    // Fixed-size values by tag, each kept as 8 bytes.
    QMap<quint32, quint64> m_fixed;
    QMap<quint32, QByteArray> m_values;
    QList<std::shared_ptr<MsgObject>> m_attachments;
    std::shared_ptr<MsgObject> m_embedded;
};

inline std::shared_ptr<MsgObject> msgObject() { return std::make_shared<MsgObject>(); }

} // namespace lark::test
