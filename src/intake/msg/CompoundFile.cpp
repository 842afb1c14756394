/*
 * Opens an OLE2 compound file from a path or from bytes in memory through libgsf and exposes it
 * one storage level at a time. Both openers run the one-time library setup and hand a GsfInput to
 * fromInput, which wraps the msole infile in a reference-counted handle. Child storages from
 * storage() share the parent's byte buffer and container size. stream() reads a child stream whole
 * only when its declared size is within that container size.
 */
#include "CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace lark::intake::msg {

namespace {

void ensureGsf()
{
    // std::call_once runs the library setup once per process, even when several threads open files
    // at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Damaged files make libgsf complain on stderr; the reader reports what it could not
        // read itself.
        for (const char* domain : {"libgsf:msole", "libgsf"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE),
                              [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

// Returns the GError's message and frees it, or the fallback when no error was set, so callers can
// pass the error unchecked.
QString takeError(GError* error, const QString& fallback)
{
    if (!error)
        return fallback;
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

// A child of the storage as its own input (a new reference), or nullptr.
GsfInput* childInput(GsfInfile* infile, const QString& name)
{
    if (!infile)
        return nullptr;
    const QByteArray utf8 = name.toUtf8();
    return gsf_infile_child_by_name(infile, utf8.constData());
}

bool isDirectory(GsfInput* input)
{
    // A child is a storage only when it is an infile with a non-negative child count; nullptr and
    // anything else count as not a storage.
    return input && GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

} // namespace

Result<CompoundStorage> CompoundStorage::fromInput(void* in, qint64 size, std::shared_ptr<const QByteArray> data)
{
    auto* input = static_cast<GsfInput*>(in);
    GError* error = nullptr;
    GsfInfile* infile = gsf_infile_msole_new(input, &error);
    // fromInput consumes the caller's reference to input on every path, success or failure.
    g_object_unref(input);
    if (!infile)
        return makeError(takeError(error, QStringLiteral("not a compound file")));
    if (error)
        g_error_free(error);
    CompoundStorage s;
    s.m_infile.reset(infile, [](GsfInfile* f) { g_object_unref(f); });
    s.m_data = std::move(data);
    s.m_containerSize = size;
    return s;
}

Result<CompoundStorage> CompoundStorage::openFile(const QString& path)
{
    ensureGsf();
    const QByteArray local = QFile::encodeName(path);
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(local.constData(), &error);
    if (!input)
        return makeError(takeError(error, QStringLiteral("cannot open %1").arg(path)));
    if (error)
        g_error_free(error);
    return fromInput(input, gsf_input_size(input), nullptr);
}

Result<CompoundStorage> CompoundStorage::openBytes(const QByteArray& bytes)
{
    ensureGsf();
    // The bytes sit in a shared buffer because the memory input reads them in place without taking
    // ownership, and m_data keeps that buffer alive while any storage derived from it exists.
    auto data = std::make_shared<const QByteArray>(bytes);
    if (data->isEmpty())
        return makeError(QStringLiteral("not a compound file"));
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(data->constData()), gsf_off_t(data->size()),
                                           FALSE);
    if (!input)
        return makeError(QStringLiteral("not a compound file"));
    return fromInput(input, data->size(), data);
}

QStringList CompoundStorage::childNames() const
{
    QStringList names;
    if (!m_infile)
        return names;
    const int n = gsf_infile_num_children(m_infile.get());
    for (int i = 0; i < n; ++i)
        if (const char* name = gsf_infile_name_by_index(m_infile.get(), i))
            names << QString::fromUtf8(name);
    return names;
}

bool CompoundStorage::isStorage(const QString& name) const
{
    GsfInput* child = childInput(m_infile.get(), name);
    const bool dir = isDirectory(child);
    if (child)
        g_object_unref(child);
    return dir;
}

std::optional<CompoundStorage> CompoundStorage::storage(const QString& name) const
{
    GsfInput* child = childInput(m_infile.get(), name);
    if (!child)
        return std::nullopt;
    if (!isDirectory(child)) {
        g_object_unref(child);
        return std::nullopt;
    }
    CompoundStorage s;
    // Ownership of the child reference passes to the new storage, which shares the parent's byte
    // buffer and container size so its own streams are bounded the same way.
    s.m_infile.reset(GSF_INFILE(child), [](GsfInfile* f) { g_object_unref(f); });
    s.m_data = m_data;
    s.m_containerSize = m_containerSize;
    return s;
}

std::optional<QByteArray> CompoundStorage::stream(const QString& name) const
{
    GsfInput* child = childInput(m_infile.get(), name);
    if (!child)
        return std::nullopt;
    std::optional<QByteArray> result;
    const gsf_off_t size = gsf_input_size(child);
    // Example: in a 1 MB file, a damaged directory entry declaring a 4 GB stream fails size <=
    // m_containerSize and gives nullopt before anything is allocated.
    if (!isDirectory(child) && size >= 0 && size <= m_containerSize) {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        // A zero-size stream becomes an empty array without a read; a failed read leaves result
        // empty, and the child is released either way.
        if (size == 0 || gsf_input_read(child, size_t(size), reinterpret_cast<guint8*>(bytes.data())))
            result = std::move(bytes);
    }
    g_object_unref(child);
    return result;
}

} // namespace lark::intake::msg
