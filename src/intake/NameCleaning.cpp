/*
 * Cleans message-supplied text: attachment names pass through the TNEF file-name cleaner, and
 * header values lose control characters, with tabs kept as blanks.
 */
#include "NameCleaning.h"

#include "tnef/AttachmentFileName.h"

namespace lark::intake {

QString cleanAttachmentName(const QString& name)
{
    const QString safe = tnef::cleanFileNameParts(name);
    // "." or ".." would name a folder, so it becomes empty.
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        return {};
    return safe;
}

QString withoutControlCharacters(const QString& text)
{
    bool clean = true;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) {
            clean = false;
            break;
        }
    // Text without control characters is returned as is, building no new string.
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

} // namespace lark::intake
