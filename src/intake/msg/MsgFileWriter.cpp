/*
 * Copies a compound storage tree into a new compound file through libgsf's msole writer.
 * writeCompoundFile prepares the output file and hands the root to copyStorage. copyStorage
 * recreates each child storage as a directory and recurses into it, and writes each stream whole.
 * Any failure makes the whole write fail and the partial file is removed.
 */
#include "MsgFileWriter.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>

#include <QFile>

namespace lark::intake::msg {

namespace {

const QString kProperties = QStringLiteral("__properties_version1.0");
const QString kNameId = QStringLiteral("__nameid_version1.0");
// The property stream of an embedded message starts with a 24-byte header, that of a message file
// with a 32-byte one.
constexpr int kEmbeddedHeader = 24;
constexpr int kMessageHeader = 32;
// Storages nested deeper than this are not copied (a damaged file could loop).
constexpr int kMaxDepth = 32;

bool writeStream(GsfOutfile* parent, const QString& name, const QByteArray& bytes)
{
    const QByteArray utf8 = name.toUtf8();
    GsfOutput* child = gsf_outfile_new_child(parent, utf8.constData(), FALSE);
    if (!child)
        return false;
    // Nothing is written for an empty stream; close is evaluated before ok so it runs even after a
    // failed write.
    bool ok = bytes.isEmpty()
        || gsf_output_write(child, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
    ok = gsf_output_close(child) && ok;
    g_object_unref(child);
    return ok;
}

bool copyStorage(const CompoundStorage& source, GsfOutfile* target, int depth, bool topLevelMessage,
                 const CompoundStorage* nameIds)
{
    // Exceeding the depth fails the copy, which writeCompoundFile turns into an error and a
    // removed file.
    if (depth > kMaxDepth)
        return false;
    bool ok = true;
    bool hasNameIds = false;
    for (const QString& name : source.childNames()) {
        if (std::optional<CompoundStorage> sub = source.storage(name)) {
            // Only a storage child with the map's name counts, so a stream of that name does not
            // stop the map from being added.
            hasNameIds = hasNameIds || name == kNameId;
            const QByteArray utf8 = name.toUtf8();
            GsfOutput* child = gsf_outfile_new_child(target, utf8.constData(), TRUE);
            if (!child)
                return false;
            ok = copyStorage(*sub, GSF_OUTFILE(child), depth + 1, false, nullptr) && ok;
            ok = gsf_output_close(child) && ok;
            g_object_unref(child);
            continue;
        }
        std::optional<QByteArray> bytes = source.stream(name);
        // A stream that cannot be read (for example one larger than the container) is left out
        // without failing the copy.
        if (!bytes)
            continue;
        if (topLevelMessage && name == kProperties && bytes->size() >= kEmbeddedHeader)
            bytes->insert(kEmbeddedHeader, QByteArray(kMessageHeader - kEmbeddedHeader, '\0'));
        ok = writeStream(target, name, *bytes) && ok;
    }
    if (topLevelMessage && !hasNameIds && nameIds) {
        const QByteArray utf8 = kNameId.toUtf8();
        GsfOutput* child = gsf_outfile_new_child(target, utf8.constData(), TRUE);
        if (!child)
            return false;
        ok = copyStorage(*nameIds, GSF_OUTFILE(child), depth + 1, false, nullptr) && ok;
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    return ok;
}

} // namespace

Status writeCompoundFile(const CompoundStorage& source, const QString& path, bool topLevelMessage,
                         const CompoundStorage* nameIds)
{
    if (QFile::exists(path))
        QFile::remove(path);
    const QByteArray local = QFile::encodeName(path);
    GError* error = nullptr;
    GsfOutput* output = gsf_output_stdio_new(local.constData(), &error);
    if (!output) {
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("cannot write");
        if (error)
            g_error_free(error);
        return makeError(QStringLiteral("%1: %2").arg(path, text));
    }
    GsfOutfile* outfile = gsf_outfile_msole_new(output);
    g_object_unref(output);
    if (!outfile)
        return makeError(QStringLiteral("%1: cannot create a compound file").arg(path));
    bool ok = copyStorage(source, outfile, 0, topLevelMessage, nameIds);
    // The outfile is closed even when the copy failed, and a failed close also fails the write.
    ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
    g_object_unref(outfile);
    if (!ok) {
        QFile::remove(path);
        return makeError(QStringLiteral("%1: the item could not be written").arg(path));
    }
    return Ok{};
}

} // namespace lark::intake::msg
