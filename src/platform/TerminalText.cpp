/*
 * Makes text inert for a terminal by replacing the characters a terminal would act on with visible
 * hex escapes. needsEscape decides for each character, and escapeControls builds the escaped copy.
 */
#include "TerminalText.h"

namespace lark::platform {

namespace {

bool needsEscape(QChar c)
{
    // Printable ASCII is the common case and is accepted before the slower category check.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F) // printable ASCII, the common case
        return false;
    if (c.category() == QChar::Other_Control)
        return true;
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString escapeControls(const QString& text, LineBreaks lineBreaks)
{
    qsizetype i = 0;
    while (i < text.size() && !needsEscape(text.at(i)))
        ++i;
    // When no character needs escaping, the same string is returned without building a copy.
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!needsEscape(c)) {
            out += c;
            continue;
        }
        if (lineBreaks == LineBreaks::Keep) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
                out += c;
                continue;
            }
            // Only a CR directly before LF is dropped; a lone CR still becomes "\x0D".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                continue;
        }
        const char16_t u = c.unicode();
        const QString hex = QString::number(u, 16).toUpper();
        out += u < 0x100 ? QStringLiteral("\\x") + hex.rightJustified(2, QLatin1Char('0'))
                         : QStringLiteral("\\u") + hex.rightJustified(4, QLatin1Char('0'));
    }
    return out;
}

} // namespace lark::platform
