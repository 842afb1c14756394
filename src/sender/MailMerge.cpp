/*
 * Builds one recipient's message from a template. mergeForRecipient parses the sender and
 * recipient entries and skips a recipient without an address. Otherwise it runs the body through
 * MergeBody and then both the subject and the body through NormalizeJisText. MergeBody fills the
 * [$ToName], [$FrmName] and [$FrmAddress] placeholders. When the name already carries an
 * honorific, it also removes one from the template so the honorific is not written twice.
 */
#include "MailMerge.h"

namespace lark::sender {

namespace {
constexpr int kWindowLength = 20;
}

const QStringList& honorifics()
{
    static const QStringList list = {QStringLiteral("様"),   QStringLiteral("さま"), QStringLiteral("さん"),
                                     QStringLiteral("殿"),   QStringLiteral("どの"), QStringLiteral("君"),
                                     QStringLiteral("くん"), QStringLiteral("ちゃん"), QStringLiteral("先生")};
    return list;
}

QString MergeBody(const QString& templateText, const QString& toName, const QString& toAddress,
                  const QString& fromName, const QString& fromAddress)
{
    QString text = templateText;
    const QString placeholder = QStringLiteral("[$ToName]");

    // 1. The window after the first exact placeholder, else at the start.
    qsizetype start = text.indexOf(placeholder, 0, Qt::CaseSensitive);
    if (start < 0)
        start = 0;
    // The window counts from the placeholder's first character, so its 20 characters cover the 9
    // of "[$ToName]" and the 11 after them.
    const QString window = text.mid(start, kWindowLength);

    // 2./3. The name, and the honorific the window must not repeat.
    QString name = toName;
    if (name.isEmpty()) {
        // An empty name falls back to the address, and no honorific is removed.
        name = toAddress;
    } else {
        bool nameHas = false;
        for (const QString& h : honorifics())
            nameHas = nameHas || name.contains(h);
        // Only the first honorific in list order that is found in the window is removed, and only
        // once. Example: name "Tanaka様" and template "[$ToName]様 hi": "様" is found at 9 and
        // removed, giving "Tanaka様 hi".
        if (nameHas) {
            for (const QString& h : honorifics()) {
                const qsizetype at = window.indexOf(h);
                if (at < 0)
                    continue;
                text.remove(start + at, h.size());
                break;
            }
        }
    }

    // 4. The three placeholders, every occurrence, without regard to case.
    text.replace(placeholder, name, Qt::CaseInsensitive);
    text.replace(QStringLiteral("[$FrmName]"), fromName, Qt::CaseInsensitive);
    text.replace(QStringLiteral("[$FrmAddress]"), fromAddress, Qt::CaseInsensitive);
    return text;
}

QString NormalizeJisText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A surrogate pair is decoded as one code point so that a supplementary character is never
        // split. Only the one shown is mapped; other pairs are copied.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
            if (cp == 0x20B9F)
                out += QChar(0x53F1); // 𠮟 -> 叱
            else
                out += QString::fromUcs4(&cp, 1);
            continue;
        }
        // Each code unit listed here is swapped for the code point on its right; every other unit
        // is copied unchanged.
        switch (c.unicode()) {
        case 0x2014: out += QChar(0x2015); break;
        case 0x203E: out += QChar(0xFFE3); break;
        case 0x2225: out += QChar(0x2016); break;
        case 0xFF0D: out += QChar(0x2212); break;
        case 0xFF5E: out += QChar(0x301C); break;
        case 0xFFE0: out += QChar(0x00A2); break;
        case 0xFFE1: out += QChar(0x00A3); break;
        case 0xFFE2: out += QChar(0x00AC); break;
        case 0x525D: out += QChar(0x5265); break;
        case 0x5861: out += QChar(0x586B); break;
        case 0x9830: out += QChar(0x982C); break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace lark::sender

namespace lark::sender {

MergedMessage mergeForRecipient(const QString& templateText, const QString& recipientEntry,
                                const QString& fromEntry, const QString& fromName, const QString& subject)
{
    MergedMessage m;
    m.entry = recipientEntry;
    const ParsedAddress from = ParseAddressEntry(fromEntry);
    m.to = ParseAddressEntry(recipientEntry);
    // An entry without an address is returned marked skipped, with no subject or body.
    if (m.to.address.isEmpty()) {
        m.skipped = true;
        return m;
    }
    m.subject = NormalizeJisText(subject);
    // Only the sender's address comes from fromEntry; the name is the fromName argument.
    m.body = NormalizeJisText(MergeBody(templateText, m.to.name, m.to.address, fromName, from.address));
    return m;
}

} // namespace lark::sender
