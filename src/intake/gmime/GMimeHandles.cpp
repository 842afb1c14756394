#include "GMimeHandles.h"

#include <iconv.h>

#include <limits>
#include <mutex>

namespace lark::intake::gm {

namespace {

// The conversions the reading runs for nearly every Japanese message, opened once and never
// closed: the C library unloads a conversion module when its last descriptor closes, so
// without this every message loaded the same modules again (a tenth of a stored message's
// reading).
void keepConversionModulesLoaded()
{
    for (const char* charset : {"CP932", "SHIFT_JIS", "EUC-JP", "ISO-2022-JP", "ISO-8859-1", "WINDOWS-1252"}) {
        const iconv_t cd = iconv_open("UTF-8", charset);
        (void)cd; // kept for the process's lifetime on purpose
    }
}

} // namespace

void ensureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        keepConversionModulesLoaded();
    });
}

GMimeParserOptions* parserOptions()
{
    static GMimeParserOptions* options = [] {
        ensureGMime();
        GMimeParserOptions* o = g_mime_parser_options_new();
        // Raw 8-bit header text: try these in order, the one with the fewest invalid sequences
        // wins. Latin-1 never fails, so it comes last.
        static const char* fallback[] = {"UTF-8", "CP932", "EUC-JP", "ISO-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_allow_addresses_without_domain(o, TRUE);
        return o;
    }();
    return options;
}

namespace {

QByteArray memStreamBytes(GMimeStream* stream)
{
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!array || array->len == 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
}

} // namespace

GObjectRef<GMimeStream> borrowedStream(const QByteArray& bytes)
{
    if (quint64(bytes.size()) > std::numeric_limits<guint>::max()) // beyond a GByteArray: copied
        return GObjectRef<GMimeStream>(
            g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    // The array only points at the bytes: the stream does not own it, and the array is let go
    // without its data when the stream is finalised.
    GByteArray* array =
        g_byte_array_new_take(reinterpret_cast<guint8*>(const_cast<char*>(bytes.constData())), gsize(bytes.size()));
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(array);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
    g_object_set_data_full(G_OBJECT(stream), "lark-borrowed-bytes", array,
                           [](gpointer a) { g_byte_array_free(static_cast<GByteArray*>(a), FALSE); });
    return GObjectRef<GMimeStream>(stream);
}

QByteArray wrapperBytes(GMimeDataWrapper* wrapper)
{
    if (!wrapper)
        return {};
    GMimeStream* in = g_mime_data_wrapper_get_stream(wrapper);
    if (!in)
        return {};
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(wrapper);
    if (encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        // The wrapper's own filter looks for the "begin" line first.
        GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
        (void)g_mime_data_wrapper_write_to_stream(wrapper, out.get()); // a failure keeps what was decoded
        return memStreamBytes(out.get());
    }
    const bool decodes = encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    GMimeEncoding state;
    g_mime_encoding_init_decode(&state, decodes ? encoding : GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_stream_reset(in);
    const gint64 length = g_mime_stream_length(in);

    QByteArray out;
    if (length > 0)
        out.reserve(qsizetype(decodes ? g_mime_encoding_outlen(&state, size_t(length)) : size_t(length)));
    qsizetype used = 0;
    char chunk[64 * 1024];
    // Grows the buffer so that n more decoded bytes fit after what is used.
    auto room = [&](size_t n) {
        if (out.size() < used + qsizetype(n))
            out.resize(std::max(used + qsizetype(n), out.capacity()));
    };
    for (;;) {
        const ssize_t n = g_mime_stream_read(in, chunk, sizeof chunk);
        if (n <= 0)
            break; // the end, or a read error: what was decoded before it
        if (!decodes) {
            out.append(chunk, n);
            used += n;
            continue;
        }
        room(g_mime_encoding_outlen(&state, size_t(n)));
        used += qsizetype(g_mime_encoding_step(&state, chunk, size_t(n), out.data() + used));
    }
    if (decodes) {
        room(g_mime_encoding_outlen(&state, 0) + 16);
        used += qsizetype(g_mime_encoding_flush(&state, "", 0, out.data() + used));
        out.resize(used);
        out.squeeze(); // the estimate was for the encoded size
    }
    return out;
}

QByteArray objectBytes(GMimeObject* object)
{
    if (!object)
        return {};
    GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
    (void)g_mime_object_write_to_stream(object, nullptr, out.get());
    return memStreamBytes(out.get());
}

} // namespace lark::intake::gm
