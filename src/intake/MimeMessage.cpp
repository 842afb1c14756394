#include "MimeMessage.h"

#include "HeaderFields.h"
#include "NameCleaning.h"
#include "TextCodec.h"
#include "gmime/GMimeHandles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <optional>
#include <utility>

namespace lark::intake {

namespace {

using gm::GObjectRef;

// Names of the two parts of a PGP/MIME message sent without names.
const QString kVersionName = QStringLiteral("version.txt");
const QString kEncryptedName = QStringLiteral("encrypted.asc");

// A raw header value as text: unfolded, trimmed; 8-bit bytes read as UTF-8 when valid, else by
// the parser's fallback charsets; JIS escape sequences read as ISO-2022-JP.
QString rawValueText(const QByteArray& raw)
{
    QByteArray bytes = raw;
    if (bytes.contains('\r') || bytes.contains('\n'))
        bytes.removeIf([](char c) { return c == '\r' || c == '\n'; });
    bool ascii = true;
    for (char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    QString text;
    if (looksLikeIso2022Jp(bytes))
        text = decodeText(bytes, QStringLiteral("ISO-2022-JP"));
    else if (ascii)
        text = QString::fromLatin1(bytes);
    else
        text = gm::takeUtf8(g_mime_utils_decode_8bit(gm::parserOptions(), bytes.constData(), size_t(bytes.size())));
    return text.trimmed();
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

struct RawField {
    QByteArray name;
    QByteArray value; // as written after the colon, continuation lines appended
};

// Calls visit(line, start, next) for each line of the raw data before the first empty line (CR
// LF, LF or CR ended), with the offsets of the line and of the one after it, while visit returns
// true. Returns the offset of the first empty line (the header block's end), or raw.size().
template <typename Visit>
qsizetype forEachHeaderLine(const QByteArray& raw, Visit&& visit, qsizetype from = 0)
{
    qsizetype pos = from;
    const qsizetype n = raw.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && raw[end] != '\n' && raw[end] != '\r')
            ++end;
        if (end == pos)
            return pos;
        const qsizetype next = (end < n && raw[end] == '\r' && end + 1 < n && raw[end + 1] == '\n') ? end + 2 : end + 1;
        if (!visit(QByteArrayView(raw).sliced(pos, end - pos), pos, next))
            return pos;
        pos = next;
    }
    return n;
}

// The header fields of the raw data as written (the block before the first empty line); lines
// that are neither a field nor its continuation (an mbox "From " line, armor lines) are skipped.
QList<RawField> rawFields(const QByteArray& raw)
{
    QList<RawField> fields;
    bool continuing = false;
    forEachHeaderLine(raw, [&](QByteArrayView line, qsizetype, qsizetype) {
        if ((line[0] == ' ' || line[0] == '\t') && continuing) {
            fields.last().value.append(line);
            return true;
        }
        const qsizetype colon = line.indexOf(':');
        // Blanks between the name and the colon are allowed (obsolete syntax, "Subject  : x").
        const QByteArray name = colon > 0 ? line.first(colon).toByteArray().trimmed() : QByteArray();
        bool valid = !name.isEmpty() && line[0] != ' ' && line[0] != '\t';
        for (qsizetype i = 0; valid && i < name.size(); ++i)
            valid = uchar(name[i]) > 0x20 && uchar(name[i]) < 0x7f;
        continuing = valid;
        if (valid)
            fields.append({name, line.sliced(colon + 1).toByteArray()});
        return true;
    });
    return fields;
}

// The data as the parser needs it: lines ended by CR alone (old Macintosh mail) end in LF, and
// a header block that begins with blanks (a stray continuation before the first field) starts
// at its first field: an indented line that is a field loses its indent, any other is dropped.
// The stored file keeps its bytes; only the parsing reads this copy.
QByteArray parsingCopy(const QByteArray& raw)
{
    QByteArray data = raw;
    const qsizetype cr = data.indexOf('\r');
    const qsizetype lf = data.indexOf('\n');
    if (cr >= 0 && (lf < 0 || lf > cr + 1)) { // the first line ends in CR alone
        data.replace("\r\n", "\n");
        data.replace('\r', '\n');
    }
    // Read through at(): an index on the shared copy would detach it from the file's bytes.
    while (!data.isEmpty() && (data.at(0) == ' ' || data.at(0) == '\t')) {
        qsizetype end = data.indexOf('\n');
        if (end < 0)
            end = data.size();
        const QByteArray line = data.left(end).trimmed();
        const qsizetype colon = line.indexOf(':');
        bool field = colon > 0;
        for (qsizetype i = 0; field && i < colon; ++i)
            field = uchar(line[i]) > 0x20 && uchar(line[i]) < 0x7f;
        qsizetype indent = 0;
        while (indent < end && (data.at(indent) == ' ' || data.at(indent) == '\t'))
            ++indent;
        data.remove(0, field ? indent : std::min(end + 1, data.size()));
        if (field)
            break;
    }
    return data;
}

// The header block as text, one line after the other ("\n" between them), each line read as
// UTF-8 when valid.
QString rawHeaderText(const QByteArray& raw)
{
    QString text;
    forEachHeaderLine(raw, [&](QByteArrayView line, qsizetype start, qsizetype) {
        if (start > 0)
            text += QLatin1Char('\n');
        text += decodeText(line.toByteArray(), QString());
        return true;
    });
    return text;
}

// Header limits: a message with more fields or a bigger header block is read up to the limit
// (the mail file itself is stored whole). Far above any real message.
constexpr qsizetype kMaxHeaderFields = 100000;
constexpr qsizetype kMaxHeaderBytes = 16 * 1024 * 1024;

// The data with its header block cut after the last whole field within the limits (the empty
// line and the body kept) and the note that says so; nothing when the header is within them.
std::optional<std::pair<QByteArray, QString>> withLimitedHeader(const QByteArray& raw)
{
    QString note;
    qsizetype fields = 0;
    qsizetype cut = -1;  // start of the first field past a limit
    qsizetype keep = 0;  // end of the last whole field within the limits
    forEachHeaderLine(raw, [&](QByteArrayView line, qsizetype start, qsizetype next) {
        const bool continuation = line[0] == ' ' || line[0] == '\t';
        if (!continuation) {
            if (++fields > kMaxHeaderFields) {
                cut = start;
                note = QStringLiteral("ヘッダーが多すぎるため先頭の %1 項目のみ読みました").arg(kMaxHeaderFields);
                return false;
            }
            keep = start;
        }
        if (next > kMaxHeaderBytes) {
            cut = keep; // this field does not fit whole
            note = QStringLiteral("ヘッダーが大きすぎるため先頭の %1 MB のみ読みました").arg(kMaxHeaderBytes / (1024 * 1024));
            return false;
        }
        return true;
    });
    if (cut < 0)
        return std::nullopt;
    // Skip to the empty line that ends the block: the body stays as it is.
    const qsizetype bodyStart = forEachHeaderLine(raw, [](QByteArrayView, qsizetype, qsizetype) { return true; }, cut);
    QByteArray limited = raw.first(cut);
    if (!limited.isEmpty() && !limited.endsWith('\n') && !limited.endsWith('\r'))
        limited += "\r\n";
    limited += raw.sliced(bodyStart);
    return std::make_pair(limited, note);
}

// The display name before the first "<" of a raw address value, when it holds encoded words
// and belongs to the first mailbox (no comma outside the words); null otherwise.
QString encodedDisplayName(const QString& rawValue)
{
    const qsizetype lt = rawValue.indexOf(QLatin1Char('<'));
    if (lt <= 0 || !rawValue.left(lt).contains(QLatin1String("=?")))
        return {};
    static const QRegularExpression word(QStringLiteral("=\\?[^?\\s]+\\?[BbQq]\\?[^?]*\\?="));
    QString outside = rawValue.left(lt);
    if (outside.remove(word).contains(QLatin1Char(',')))
        return {};
    QString name = decodeHeaderText(rawValue.left(lt)).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

QString mimeTypeOf(GMimeObject* object)
{
    GMimeContentType* ct = g_mime_object_get_content_type(object);
    if (!ct)
        return {};
    return gm::takeUtf8(g_mime_content_type_get_mime_type(ct)).toLower();
}

QString parameterOf(GMimeObject* object, const char* name)
{
    return gm::fromUtf8(g_mime_object_get_content_type_parameter(object, name));
}

// One leaf of the MIME tree as a part of the flattened list. unnamed: the name of a part sent
// without one (instead of one made from its description) when its place gives it a role.
MimePart makePart(GMimeObject* object, const QString& unnamed = {})
{
    MimePart p;
    p.contentType = mimeTypeOf(object);
    p.charset = parameterOf(object, "charset");
    p.contentDescription = gm::fromUtf8(g_mime_object_get_header(object, "Content-Description")).trimmed();
    p.contentId = gm::fromUtf8(g_mime_object_get_content_id(object));

    QString name;
    if (GMIME_IS_PART(object)) {
        name = gm::fromUtf8(g_mime_part_get_filename(GMIME_PART(object)));
        p.content = gm::wrapperBytes(g_mime_part_get_content(GMIME_PART(object)));
    } else {
        name = gm::fromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename"));
        if (name.isEmpty())
            name = parameterOf(object, "name");
        if (GMIME_IS_MESSAGE_PART(object))
            p.content = gm::objectBytes(GMIME_OBJECT(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))));
    }
    name = name.trimmed();
    const QString disposition = gm::fromUtf8(g_mime_object_get_disposition(object)).toLower();
    const bool textType = p.contentType == QLatin1String("text/plain") || p.contentType == QLatin1String("text/html");
    p.kind = (textType && name.isEmpty() && disposition != QLatin1String("attachment")) ? MimePart::Kind::Text
                                                                                          : MimePart::Kind::Attachment;
    if (p.isAttachment() && name.isEmpty() && unnamed == kEncryptedName)
        name = unnamed; // its description never names it: the name must offer the decryption
    if (p.isAttachment() && name.isEmpty() && !p.contentDescription.isEmpty())
        name = SafeFileName(p.contentDescription) + QStringLiteral(".dat");
    if (p.isAttachment() && name.isEmpty())
        name = unnamed;
    // The name as sent stays in the raw header text only: lists and working names use it cleaned.
    p.fileName = cleanAttachmentName(name);
    return p;
}

// The name of an unnamed part by its role in a PGP/MIME message (multipart/encrypted): the
// version part and the encrypted data; "" for any other part.
QString pgpMimeName(GMimeObject* parent, GMimeObject* child)
{
    if (mimeTypeOf(parent) != QLatin1String("multipart/encrypted"))
        return {};
    const QString type = mimeTypeOf(child);
    if (type == QLatin1String("application/pgp-encrypted"))
        return kVersionName;
    if (type == QLatin1String("application/octet-stream"))
        return kEncryptedName;
    return {};
}

// Walks the MIME tree in document order and hands every leaf to the visitor with the name it
// takes when it has none; multiparts are entered up to MimeMessage::kMaxDepth levels,
// embedded messages are leaves.
template <typename Visitor>
void walkParts(GMimeObject* object, int depth, Visitor&& visit, const QString& unnamed = {})
{
    if (!object || depth > MimeMessage::kMaxDepth)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* mp = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(mp);
        for (int i = 0; i < count; ++i) {
            GMimeObject* child = g_mime_multipart_get_part(mp, i);
            walkParts(child, depth + 1, visit, pgpMimeName(object, child));
        }
        return;
    }
    visit(object, unnamed);
}

} // namespace

QString MimePart::text() const
{
    return decodeText(content, charset);
}

QStringList MimePart::lines() const
{
    return splitLines(text());
}

MimeMessage::~MimeMessage() = default;

namespace {

// The file's bytes in one buffer of the file's size (readAll() grows its buffer past it); what
// a growing file gained meanwhile is appended.
QByteArray readWhole(QFile& f)
{
    QByteArray raw(qsizetype(f.size()), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < raw.size()) {
        const qint64 n = f.read(raw.data() + got, raw.size() - got);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    raw.truncate(got);
    if (!f.atEnd())
        raw += f.readAll();
    return raw;
}

} // namespace

std::optional<QByteArray> readMessageFile(const QString& path, QString* error)
{
    QFileInfo fi(path);
    QString why;
    QByteArray raw;
    if (!fi.exists())
        why = QStringLiteral("file not found: %1").arg(path);
    else if (fi.isDir())
        why = QStringLiteral("not a file: %1").arg(path);
    else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            why = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        else
            raw = readWhole(f);
    }
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return raw;
}

std::shared_ptr<MimeMessage> MimeMessage::fromFile(const QString& path, QString* error)
{
    const std::optional<QByteArray> raw = readMessageFile(path, error);
    return raw ? fromBytes(*raw) : nullptr;
}

std::shared_ptr<MimeMessage> MimeMessage::fromBytes(const QByteArray& raw)
{
    std::shared_ptr<MimeMessage> m(new MimeMessage);
    m->parse(raw);
    return m;
}

void MimeMessage::parse(const QByteArray& whole)
{
    gm::ensureGMime();
    const auto limited = withLimitedHeader(whole);
    if (limited)
        m_notes << limited->second;
    const QByteArray& raw = limited ? limited->first : whole;
    const QByteArray data = parsingCopy(raw);
    m_headerText = rawHeaderText(data);
    QByteArray rawSubject;
    for (const RawField& f : rawFields(data)) {
        const QString name = QString::fromLatin1(f.name);
        if (rawSubject.isNull() && name.compare(QLatin1String("Subject"), Qt::CaseInsensitive) == 0)
            rawSubject = f.value.isNull() ? QByteArray("") : f.value;
        m_headers.append({name, rawValueText(f.value)});
    }
    m_headerCount = int(m_headers.size());

    // The parser reads data in place; it outlives the parse, and no GMime object is kept after it.
    GObjectRef<GMimeStream> stream = gm::borrowedStream(data);
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), gm::parserOptions()));
    if (!message) {
        // No header the parser understood (a bare armored file, plain text): the body is
        // everything after the first empty line.
        const qsizetype crlf = raw.indexOf("\r\n\r\n");
        const qsizetype lf = raw.indexOf("\n\n");
        qsizetype cut = -1;
        int skip = 0;
        if (crlf >= 0 && (lf < 0 || crlf < lf)) {
            cut = crlf;
            skip = 4;
        } else if (lf >= 0) {
            cut = lf;
            skip = 2;
        }
        m_bodyText = cut < 0 ? QString() : decodeText(raw.mid(cut + skip), QString());
        m_wholeText = decodeText(raw, QString());
        return;
    }
    m_isMessage = true;
    if (GDateTime* d = g_mime_message_get_date(message.get()))
        m_date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d), Qt::LocalTime);

    if (InternetAddressList* from = g_mime_message_get_from(message.get())) {
        // The first mailbox, also when the list starts with a group.
        for (int i = 0; i < internet_address_list_length(from) && m_fromAddress.isEmpty() && m_fromName.isEmpty(); ++i) {
            InternetAddress* ia = internet_address_list_get_address(from, i);
            if (INTERNET_ADDRESS_IS_GROUP(ia)) {
                InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia));
                if (members && internet_address_list_length(members) > 0)
                    ia = internet_address_list_get_address(members, 0);
                else
                    continue;
            }
            m_fromName = gm::fromUtf8(internet_address_get_name(ia)).trimmed();
            if (INTERNET_ADDRESS_IS_MAILBOX(ia))
                m_fromAddress = gm::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
        }
    }

    // Subject: the first field (as RFC 5322 readers show it; the parser keeps the last), each
    // encoded word decoded on its own (the parser runs adjacent words through one Base64
    // decoder, which stops at the first word's padding), by the reader's charset rules (the
    // Windows supersets: NEC special characters, carrier symbols). Raw JIS is read as
    // ISO-2022-JP.
    if (isAscii(rawSubject) || looksLikeIso2022Jp(rawSubject) || !rawSubject.contains("=?")) {
        m_subject = decodeHeaderText(rawValueText(rawSubject)).trimmed();
    } else {
        // 8-bit bytes inside encoded words: the parser's decoder reads them with its fallback
        // charsets.
        QByteArray unfolded = rawSubject;
        unfolded.replace("\r\n", "").replace('\n', "").replace('\r', "");
        m_subject = gm::takeUtf8(g_mime_utils_header_decode_text(gm::parserOptions(), unfolded.constData())).trimmed();
    }
    m_subject.remove(QChar(0)); // a NUL would end the text in the archive's column
    // The first sender's name the same way, when it is written with encoded words.
    const QString nameFromRaw = encodedDisplayName(header(QStringLiteral("From")));
    if (!nameFromRaw.isNull())
        m_fromName = nameFromRaw;

    GMimeObject* body = g_mime_message_get_mime_part(message.get());
    if (!body)
        return;
    m_contentType = mimeTypeOf(body);
    if (GMIME_IS_MULTIPART(body)) {
        walkParts(body, 0, [this](GMimeObject* leaf, const QString& unnamed) { m_parts.append(makePart(leaf, unnamed)); });
        return;
    }
    MimePart single = makePart(body);
    const bool textType = single.contentType == QLatin1String("text/plain") || single.contentType == QLatin1String("text/html");
    if (single.isAttachment() && !textType) {
        // A message that is one attachment (a picture, a document): listed like a part.
        m_parts.append(single);
        return;
    }
    m_bodyText = single.text();
}

QString MimeMessage::header(const QString& name) const
{
    for (const auto& h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool MimeMessage::hasHeader(const QString& name) const
{
    for (const auto& h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList MimeMessage::headerLines() const
{
    if (m_headerText.isEmpty())
        return {};
    return m_headerText.split(QLatin1Char('\n'));
}

QStringList MimeMessage::bodyLines() const
{
    return splitLines(m_bodyText);
}

const MimePart* MimeMessage::findByContentId(const QString& cid) const
{
    QString id = cid.trimmed();
    if (id.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
        id = id.mid(4);
    id = QUrl::fromPercentEncoding(id.toUtf8());
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2);
    if (id.isEmpty())
        return nullptr;
    for (const MimePart& p : m_parts)
        if (p.contentId == id)
            return &p;
    for (const MimePart& p : m_parts)
        if (p.contentId.compare(id, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const MimePart* findAttachmentByCaption(const MimeMessage* message, const QString& caption)
{
    if (!message)
        return nullptr;
    for (const MimePart& p : message->parts()) {
        if (!p.isAttachment())
            continue;
        if (p.fileName == caption
            || cleanAttachmentName(SafeFileName(p.contentDescription) + QStringLiteral(".dat")) == caption)
            return &p;
    }
    return nullptr;
}

QString SafeFileName(const QString& text)
{
    QString s = text;
    return s.replace(QLatin1Char('/'), QLatin1Char('_'));
}

} // namespace lark::intake
