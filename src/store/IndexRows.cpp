/*
 * Holds the rows of an index-answered search as UTF-8 bytes packed into one buffer, with each Row
 * recording where its fields end, which fields are null, and the date's digits as one number.
 * append copies the fields in and reads the date, and sortByDate reorders only the Row records,
 * breaking date ties by message id the way the archive compares text. listRow and output read
 * fields back through field(). Output copies rows of printable ASCII directly and otherwise passes
 * each field through listFieldText, unless printsAsItIs shows the text would come back unchanged.
 */
#include "IndexRows.h"

#include "ListRows.h"
#include "MessageListModel.h"
#include "MessageRecord.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace lark::store {

namespace {

// Whether listFieldText leaves the value's text as it is: bytes that read back as the same
// text (valid UTF-8 without a leading byte-order mark, which reading drops) and no tab, line
// end, control character (C0, DEL, C1) or direction mark among them.
bool printsAsItIs(QByteArrayView v)
{
    const auto* p = reinterpret_cast<const uchar*>(v.data());
    const qsizetype n = v.size();
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = p[i];
        // Bytes below 0x20 include tab, CR and LF; 0x7F is DEL.
        if (b < 0x20 || b == 0x7F)
            return false;
        if (b < 0x80)
            continue;
        ascii = false;
        // Bytes past the end read as 0, which matches none of the sequences below, so a truncated
        // lead byte is left to the UTF-8 validity check at the end.
        const uchar b1 = i + 1 < n ? p[i + 1] : 0;
        const uchar b2 = i + 2 < n ? p[i + 2] : 0;
        // In UTF-8 the C1 controls are C2 80 to C2 9F (U+0085 is C2 85), and the direction marks
        // are two- or three-byte sequences, checked here by their exact bytes.
        if ((b == 0xC2 && b1 <= 0x9F)                                                          // U+0080..U+009F
            || (b == 0xD8 && b1 == 0x9C)                                                       // U+061C
            || (b == 0xE2 && b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) // U+200E/F, U+202A..E
            || (b == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9))                          // U+2066..9
            return false;
    }
    // Pure ASCII needs no validity check. A leading EF BB BF would be dropped when the text is
    // read back, so that text would not print as it is.
    return ascii || (!v.startsWith("\xEF\xBB\xBF") && v.isValidUtf8());
}

// The archive's comparison of text: code unit by code unit, the shorter text continued by
// blanks (-1, 0 or 1).
int padSpaceCompare(const QString& a, const QString& b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The blank padding makes "ab" equal to "ab ". It puts "ab" before "ab!" (0x20 < 0x21) but
        // after "ab\t" (0x20 > 0x09).
        const char16_t x = i < a.size() ? a.at(i).unicode() : u' ';
        const char16_t y = i < b.size() ? b.at(i).unicode() : u' ';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The archive's comparison of message ids (padSpaceCompare on their texts), on the bytes as
// long as both are ASCII: up to the first byte that is not, both orders agree.
int compareIds(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uchar x = i < a.size() ? uchar(a[i]) : ' ';
        const uchar y = i < b.size() ? uchar(b[i]) : ' ';
        // ASCII bytes equal their UTF-16 code units, so the byte order is right up to here. At the
        // first non-ASCII byte, the whole ids are decoded and compared as text.
        if (x >= 0x80 || y >= 0x80)
            return padSpaceCompare(QString::fromUtf8(a), QString::fromUtf8(b));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

bool IndexRows::isDateText(QByteArrayView text)
{
    // Only the form is checked, digit against separator; the ranges of month, day or hour are not.
    static constexpr char kForm[] = "dddd/dd/dd dd:dd:dd";
    if (text.size() != qsizetype(sizeof(kForm) - 1))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (kForm[i] == 'd' ? (c < '0' || c > '9') : c != kForm[i])
            return false;
    }
    return true;
}

void IndexRows::reserve(qsizetype rows, qsizetype bytes)
{
    m_rows.reserve(size_t(rows));
    m_bytes.reserve(bytes);
}

void IndexRows::append(const std::array<QByteArrayView, kFields>& fields, const std::array<bool, kFields>& null)
{
    Row r;
    // start is the row's offset in m_bytes, and ends are cumulative from start. Field i therefore
    // spans ends[i-1]..ends[i], and field 0 starts at 0.
    r.start = m_bytes.size();
    quint32 end = 0;
    for (int i = 0; i < kFields; ++i) {
        // A null field adds no bytes, so its end repeats the previous one and it reads back as
        // empty; only the nulls bit tells it apart from an empty text.
        if (null[i])
            r.nulls |= 1u << i;
        else
            end += quint32(fields[i].size());
        r.ends[i] = end;
    }
    m_bytes.resize(r.start + end);
    char* to = m_bytes.data() + r.start;
    for (int i = 0; i < kFields; ++i) {
        if (!null[i] && !fields[i].isEmpty()) {
            std::memcpy(to, fields[i].data(), size_t(fields[i].size()));
            to += fields[i].size();
        }
    }
    // Every digit of the date is appended to one number, and non-digits are skipped. "yyyy/MM/dd
    // HH:mm:ss" thus gives 14 digits that order as the dates do, while a null or empty date leaves
    // 0.
    for (char c : fields[int(ListField::MessageDate)]) {
        if (c >= '0' && c <= '9')
            r.when = r.when * 10 + (c - '0');
    }
    m_rows.push_back(r);
}

QByteArrayView IndexRows::field(qsizetype row, int field) const
{
    const Row& r = m_rows[size_t(row)];
    // With ends {5, 24, ...}, field 1 is the 19 bytes from start+5 to start+24.
    const quint32 from = field == 0 ? 0 : r.ends[field - 1];
    return QByteArrayView(m_bytes.constData() + r.start + from, r.ends[field] - from);
}

void IndexRows::sortByDate(bool descending)
{
    constexpr int id = int(ListField::MessageId);
    // Sorting a vector of positions keeps the comparator reading ids through field() on rows that
    // are not yet moved. Only the Row records are then rearranged; m_bytes stays as it is.
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const qint64 x = m_rows[a].when;
        const qint64 y = m_rows[b].when;
        int c = x < y ? -1 : (y < x ? 1 : 0);
        if (c == 0)
            c = compareIds(field(qsizetype(a), id), field(qsizetype(b), id));
        // descending flips the id tie-break as well as the date.
        return descending ? c > 0 : c < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i : order)
        sorted.push_back(m_rows[i]);
    m_rows = std::move(sorted);
}

ListRow IndexRows::listRow(qsizetype row) const
{
    ListRow r;
    for (int i = 0; i < kFields; ++i) {
        r.isNull[i] = isNull(row, i);
        if (!r.isNull[i])
            r.values[i] = QString::fromUtf8(field(row, i));
    }
    // The body is never stored, so it is always reported as null.
    r.isNull[int(ListField::MailBody)] = true;
    // A date that does not parse gives an invalid QDateTime.
    r.date = parseMessageDate(r.values[int(ListField::MessageDate)]).value_or(QDateTime());
    return r;
}

QList<ListRow> IndexRows::listRows() const
{
    QList<ListRow> rows;
    rows.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        rows.append(listRow(i));
    return rows;
}

void IndexRows::appendText(QByteArray& out, qsizetype row) const
{
    // A row of printable ASCII only, the common case, is copied as it is.
    const Row& r = m_rows[size_t(row)];
    const char* bytes = m_bytes.constData() + r.start;
    const quint32 length = r.ends[kFields - 1];
    if (std::all_of(bytes, bytes + length, [](char c) { return c >= 0x20 && c < 0x7F; })) {
        const qsizetype at = out.size();
        // The row's bytes plus one separator per field: a tab after each field but the last, and a
        // newline after the last.
        out.resize(at + length + kFields);
        char* to = out.data() + at;
        quint32 from = 0;
        for (int i = 0; i < kFields; ++i) {
            std::memcpy(to, bytes + from, r.ends[i] - from);
            to += r.ends[i] - from;
            *to++ = i + 1 < kFields ? '\t' : '\n';
            from = r.ends[i];
        }
        return;
    }
    for (int i = 0; i < kFields; ++i) {
        if (i > 0)
            out += '\t';
        const QByteArrayView v = field(row, i);
        if (printsAsItIs(v))
            out += v;
        else
            out += listFieldText(QString::fromUtf8(v)).toUtf8();
    }
    out += '\n';
}

QByteArray IndexRows::output(bool json) const
{
    if (json)
        return listRowsOutput(listRows(), true, false).toUtf8();
    QByteArray out;
    // A capacity estimate: every stored byte plus kFields separators per row, which is exact on
    // the ASCII path.
    out.reserve(m_bytes.size() + size() * (kFields + 1));
    for (qsizetype i = 0; i < size(); ++i)
        appendText(out, i);
    return out;
}

} // namespace lark::store
