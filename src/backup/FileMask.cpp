/*
 * Decides whether a file name passes the mask editor's lines, testing line by line until one
 * matches. It also recognises an editor text made only of semicolons and blanks.
 */
#include "FileMask.h"

namespace lark::backup {

namespace {

bool lineMatches(const QString& rawLine, const QString& fileName)
{
    const QString line = rawLine.trimmed();
    if (line.right(3).contains(QLatin1String("*.*"), Qt::CaseInsensitive))
        return true;
    if (line.startsWith(QLatin1String("*.")))
        return line.right(4).contains(fileName.right(4), Qt::CaseInsensitive);
    return false;
}

} // namespace

bool maskMatches(const QStringList& maskLines, const QString& fileName)
{
    for (const QString& line : maskLines)
        if (lineMatches(line, fileName))
            return true;
    return false;
}

bool isSeparatorOnlyMask(const QString& editorText)
{
    if (editorText.isEmpty())
        return false;
    for (const QChar c : editorText)
        if (c != u';' && !c.isSpace())
            return false;
    return true;
}

} // namespace lark::backup
