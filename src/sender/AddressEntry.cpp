/*
 * Takes apart the recipient entries typed as comma text. splitCommaText cuts an entry into tokens.
 * ParseAddressEntry treats the last token as the address, strips a charset symbol and special
 * characters from it, and joins the earlier tokens into the display name.
 */
#include "AddressEntry.h"

namespace lark::sender {

namespace {

bool isBlank(QChar c)
{
    // Every C0 control counts as blank, not only the space.
    return c.unicode() <= 0x20;
}

QString trimBlanks(const QString& s)
{
    int b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Removes every occurrence of the two-character symbol, compared without regard to case,
// scanning left to right without looking again at what a removal joins.
QString removeSymbol(const QString& s, QChar letter)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // letter is passed in upper case, so ">u" and ">U" both match.
        if (s[i] == u'>' && i + 1 < s.size() && s[i + 1].toUpper() == letter) {
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

} // namespace

QStringList splitCommaText(const QString& text)
{
    QStringList out;
    const int n = text.size();
    int i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i >= n)
        return out;
    while (true) {
        QString token;
        // A quoted token without a closing quote runs to the end of the text.
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        token += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token += text[i++];
            }
        } else {
            while (i < n && text[i] != u',' && !isBlank(text[i]))
                token += text[i++];
        }
        // A character right after a closing quote starts a new token: '"a"b' gives "a" and "b".
        out << token;
        // Separator: blanks, at most one comma, blanks.
        while (i < n && isBlank(text[i]))
            ++i;
        // Example: 'Taro, "a,b"  x@y' gives "Taro", "a,b" and "x@y"; blanks alone separate tokens
        // just as a comma does.
        if (i < n && text[i] == u',') {
            ++i;
            if (i >= n) {
                out << QString(); // a comma at the very end gives an empty last token
                break;
            }
            while (i < n && isBlank(text[i]))
                ++i;
        }
        if (i >= n)
            break;
    }
    return out;
}

ParsedAddress ParseAddressEntry(const QString& entry)
{
    ParsedAddress r;
    const QStringList tokens = splitCommaText(entry);
    // Only an empty or all-blank entry gives no tokens.
    if (tokens.isEmpty()) {
        r.address = entry; // nothing to take apart: the entry as it is
        return r;
    }
    QString last = trimBlanks(tokens.last());
    // ">U" is tested first, so only one symbol is taken out; a '>' left behind is dropped with the
    // special characters below.
    if (last.contains(QLatin1String(">U"), Qt::CaseInsensitive)) {
        r.charset = QStringLiteral("UTF-8");
        last = removeSymbol(last, u'U');
    } else if (last.contains(QLatin1String(">J"), Qt::CaseInsensitive)) {
        r.charset = QStringLiteral("ISO-2022-JP");
        last = removeSymbol(last, u'J');
    }
    static const QString special = QStringLiteral("<>()[];:\\/");
    QString address;
    address.reserve(last.size());
    for (QChar c : last)
        if (!special.contains(c))
            address += c;
    r.address = address;
    if (tokens.size() >= 2) {
        QString name;
        for (int i = 0; i + 1 < tokens.size(); ++i)
            name += trimBlanks(tokens[i]);
        name.remove(u'\'');
        r.name = name;
    }
    return r;
}

} // namespace lark::sender
