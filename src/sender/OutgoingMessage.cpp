#include "OutgoingMessage.h"

// GLib names a struct member "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QFileInfo>

#include <iconv.h>
#include <mutex>
#include <optional>
#include <utility>

namespace lark::sender {

namespace {

// Owning reference to a GMime object.
template <typename T>
class Ref {
public:
    explicit Ref(T* adopt) : m_p(adopt) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { if (m_p) g_object_unref(m_p); }
    T* get() const { return m_p; }
    GMimeObject* object() const { return GMIME_OBJECT(m_p); }

private:
    T* m_p;
};

void ensureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Encodes text in charset (iconv); nullopt when a character cannot be written in it. The output
// ends in the charset's initial state (ISO-2022-JP text ends back in ASCII).
std::optional<QByteArray> encodeStrict(const QString& text, const QString& charset)
{
    if (charset.compare(QLatin1String(kCharsetUtf8), Qt::CaseInsensitive) == 0)
        return text.toUtf8();
    iconv_t cd = iconv_open(charset.toLatin1().constData(), "UTF-8");
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 4 + 16, '\0');
    char* inp = in.data();
    size_t inLeft = size_t(in.size());
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    const size_t converted = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    const size_t flushed = converted == size_t(-1) ? converted : iconv(cd, nullptr, nullptr, &outp, &outLeft);
    iconv_close(cd);
    if (converted != 0 || flushed == size_t(-1))
        return std::nullopt; // a character without a mapping (or one mapped irreversibly)
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

// Text in a charset that usableCharset() has chosen for it (so the encoding succeeds).
QByteArray encodeText(const QString& text, const QString& charset)
{
    return encodeStrict(text, charset).value_or(text.toUtf8());
}

// Line breaks of the editor (LF, CR, CR LF, paragraph and line separators) as one kind.
QString unifyLineBreaks(QString text, const QString& lineBreak)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    text.replace(QChar(0x2029), QChar('\n'));
    text.replace(QChar(0x2028), QChar('\n'));
    if (lineBreak != QStringLiteral("\n"))
        text.replace(QChar('\n'), lineBreak);
    return text;
}

// A display name for an address header: plain when it is an atom sequence, a quoted string
// when it holds specials, encoded words when it is not ASCII.
QByteArray phrase(const QString& name, const QString& charset)
{
    if (!isPlainAscii(name))
        return encodeHeaderText(name, charset);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool needsQuotes = false;
    for (QChar c : name)
        if (specials.contains(c))
            needsQuotes = true;
    if (!needsQuotes)
        return name.toLatin1();
    QByteArray quoted = "\"";
    for (QChar c : name) {
        if (c == QChar('"') || c == QChar('\\'))
            quoted += '\\';
        quoted += char(c.unicode());
    }
    return quoted + '"';
}

// Replaces the written value of a header by raw (already encoded, folded between words).
void setRawHeader(GMimeObject* object, const char* name, const QByteArray& value)
{
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    if (!g_mime_header_list_get_header(list, name))
        g_mime_object_set_header(object, name, "", nullptr);
    GMimeHeader* header = g_mime_header_list_get_header(list, name);
    QByteArray raw = " " + value;
    raw.replace(" =?", "\n =?");
    if (raw.startsWith("\n"))
        raw.remove(0, 1);
    raw.replace(" \n", "\n"); // never a blank before a fold
    g_mime_header_set_raw_value(header, (raw + "\n").constData());
}

// Writes "value;" and the parameter as a quoted string of encoded words, folded between them.
void setRawParameterHeader(GMimeObject* object, const char* header, const QByteArray& value,
                           const QByteArray& param, const QByteArray& encodedWords)
{
    GMimeHeader* h = g_mime_header_list_get_header(g_mime_object_get_header_list(object), header);
    if (!h)
        return;
    QByteArray words = encodedWords;
    words.replace(" =?", "\n =?");
    const QByteArray raw = " " + value + ";\n " + param + "=\"" + words + "\"\n";
    g_mime_header_set_raw_value(h, raw.constData());
}

GMimeDataWrapper* wrapperFor(const QByteArray& bytes)
{
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeDataWrapper* wrapper = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_object_unref(stream);
    return wrapper;
}

GMimePart* textPart(const QString& body, const QString& charset, GMimeContentEncoding encoding)
{
    GMimePart* part = g_mime_part_new_with_type("text", "plain");
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset.toLatin1().constData());
    // Base64 carries the canonical CR LF form; quoted-printable gets LF lines, which the output
    // writes as CR LF line ends.
    const QString lineBreak = encoding == GMIME_CONTENT_ENCODING_BASE64 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    GMimeDataWrapper* content = wrapperFor(encodeText(unifyLineBreaks(body, lineBreak), charset));
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    g_mime_part_set_content_encoding(part, encoding);
    return part;
}

// The character set the message can be written in without losing characters.
QString usableCharset(const OutgoingMessage& m)
{
    if (m.charset.compare(QLatin1String(kCharsetJis), Qt::CaseInsensitive) != 0)
        return QString::fromLatin1(kCharsetUtf8);
    QStringList texts{m.subject, m.senderName, unifyLineBreaks(m.body, QStringLiteral("\n"))};
    for (const QString& path : m.attachmentPaths)
        texts << QFileInfo(path).fileName();
    for (const QString& t : texts)
        if (!encodeStrict(t, QString::fromLatin1(kCharsetJis)))
            return QString::fromLatin1(kCharsetUtf8);
    return QString::fromLatin1(kCharsetJis);
}

QByteArray domainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QChar('@'));
    const QString domain = at >= 0 ? address.mid(at + 1) : QString();
    return domain.isEmpty() || !isPlainAscii(domain) ? QByteArray("localhost") : domain.toLatin1();
}

} // namespace

QByteArray encodeHeaderText(const QString& text, const QString& charset)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    const QByteArray prefix = "=?" + charset.toLatin1() + "?B?";
    // Words of at most 66 characters, so that even the first one, after "Subject: ", keeps its
    // line within 76 characters.
    const qsizetype room = 66 - prefix.size() - 2; // base64 characters per word
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < text.size()) {
        // The longest run of whole characters from start whose encoding fits into one word.
        qsizetype end = start;
        QByteArray best;
        while (end < text.size()) {
            qsizetype next = end + ((text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1);
            const QByteArray b64 = encodeText(text.mid(start, next - start), charset).toBase64();
            if (b64.size() > room && end > start)
                break;
            best = b64;
            end = next;
        }
        words << prefix + best + "?=";
        start = end;
    }
    return words.join(' ');
}

Result<BuiltMessage> buildOutgoingMessage(const OutgoingMessage& m)
{
    ensureGMime();
    BuiltMessage built;
    built.charset = usableCharset(m);
    const QString& cs = built.charset;

    Ref<GMimeMessage> message(g_mime_message_new(TRUE));
    GMimeObject* top = message.object();

    const QByteArray from = m.senderName.isEmpty()
        ? m.senderAddress.toUtf8()
        : phrase(m.senderName, cs) + " <" + m.senderAddress.toUtf8() + ">";
    g_mime_object_set_header(top, "From", from.constData(), nullptr);
    g_mime_object_set_header(top, "To", m.recipientAddress.toUtf8().constData(), nullptr);
    g_mime_object_set_header(top, "Subject", "", nullptr);

    const QDateTime when = m.date.isValid() ? m.date : QDateTime::currentDateTime();
    GTimeZone* zone = g_time_zone_new_offset(when.offsetFromUtc());
    GDateTime* date = g_date_time_new(zone, when.date().year(), when.date().month(), when.date().day(),
                                      when.time().hour(), when.time().minute(), when.time().second());
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    g_time_zone_unref(zone);
    char* id = g_mime_utils_generate_message_id(domainOf(m.senderAddress).constData());
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);

    // Attachments with an encoded-word name, whose parameters are written by hand (GMime would
    // split a long value into RFC 2231 continuations, percent-encoding the encoded words).
    QList<QPair<GMimeObject*, QByteArray>> encodedNames;
    if (m.attachmentPaths.isEmpty()) {
        Ref<GMimePart> body(textPart(m.body, cs, GMIME_CONTENT_ENCODING_BASE64));
        g_mime_message_set_mime_part(message.get(), body.object());
    } else {
        Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_set_prologue(mixed.get(), "This is a multi-part message in MIME format");
        Ref<GMimePart> body(textPart(m.body, cs, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE));
        g_mime_multipart_add(mixed.get(), body.object());
        for (const QString& path : m.attachmentPaths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                built.skippedFiles << path;
                continue;
            }
            const QByteArray data = file.readAll();
            if (file.error() != QFileDevice::NoError) {
                built.skippedFiles << path;
                continue;
            }
            Ref<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
            GMimeDataWrapper* content = wrapperFor(data);
            g_mime_part_set_content(part.get(), content);
            g_object_unref(content);
            g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
            const QString fileName = QFileInfo(path).fileName();
            const QByteArray name = encodeHeaderText(fileName, cs);
            g_mime_object_set_disposition(part.object(), GMIME_DISPOSITION_ATTACHMENT);
            g_mime_object_set_content_disposition_parameter(part.object(), "filename", name.constData());
            g_mime_object_set_content_type_parameter(part.object(), "name", name.constData());
            g_mime_multipart_add(mixed.get(), part.object());
            if (!isPlainAscii(fileName))
                encodedNames << qMakePair(part.object(), name);
        }
        g_mime_message_set_mime_part(message.get(), mixed.object());
    }

    // Written last, so nothing re-encodes them: the subject and the sender as encoded words.
    if (isPlainAscii(m.subject))
        g_mime_object_set_header(top, "Subject", m.subject.toLatin1().constData(), nullptr);
    else
        setRawHeader(top, "Subject", encodeHeaderText(m.subject, cs));
    if (!isPlainAscii(m.senderName))
        setRawHeader(top, "From", from);
    for (const auto& [part, name] : encodedNames) {
        setRawParameterHeader(part, "Content-Type", "application/octet-stream", "name", name);
        setRawParameterHeader(part, "Content-Disposition", "attachment", "filename", name);
    }

    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    char* text = g_mime_object_to_string(top, options);
    g_mime_format_options_free(options);
    if (!text)
        return makeError(QStringLiteral("メッセージを作成できませんでした"));
    built.bytes = QByteArray(text);
    g_free(text);
    return built;
}

} // namespace lark::sender
