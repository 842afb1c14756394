#include "AttachmentFileName.h"

#include <QFile>

#include <unistd.h>

namespace lark::tnef {

bool isUnsafeNameCharacter(QChar c)
{
    if (c.category() == QChar::Other_Control)
        return true;
    // Explicit direction marks, embeddings, overrides and isolates: they can make
    // "txt.exe" display as "exe.txt".
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString cleanFileNameParts(const QString& name)
{
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString safe;
    safe.reserve(name.size() - cut - 1);
    for (qsizetype i = cut + 1; i < name.size(); ++i) {
        if (!isUnsafeNameCharacter(name.at(i)))
            safe.append(name.at(i));
    }
    return safe;
}

QString safeAttachmentFileName(const QString& name)
{
    const QString safe = cleanFileNameParts(name);
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QString::fromLatin1(UntitledFileName);
    return safe;
}

namespace {

// The extension starts at the last "." that follows every "\" and ":" and is not the first
// character; -1 when the name has none.
qsizetype extensionDot(const QString& name)
{
    for (qsizetype i = name.size() - 1; i > 0; --i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('.'))
            return i;
        if (c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return -1;
    }
    return -1;
}

qsizetype encodedSize(const QString& s)
{
    return QFile::encodeName(s).size();
}

} // namespace

QString shortenedFileName(const QString& name, int maxBytes)
{
    if (encodedSize(name) <= maxBytes)
        return name;
    const qsizetype dot = extensionDot(name);
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (encodedSize(extension) > maxBytes / 2)
        extension.clear();
    QString stem = extension.isEmpty() ? name : name.left(dot);
    const qsizetype room = maxBytes - encodedSize(extension);
    // Cut by bytes: whole characters (surrogate pairs stay together) while they fit.
    qsizetype bytes = 0, keep = 0;
    while (keep < stem.size()) {
        const qsizetype units = (stem.at(keep).isHighSurrogate() && keep + 1 < stem.size()) ? 2 : 1;
        const qsizetype b = encodedSize(stem.mid(keep, units));
        if (bytes + b > room)
            break;
        bytes += b;
        keep += units;
    }
    return stem.left(keep) + extension;
}

int maxFileNameBytes(const QString& folder)
{
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return (n > 0 && n < 255) ? int(n) : 255;
}

QString numberedFileName(const QString& name, int counter)
{
    if (counter == 0)
        return name;
    // A name without an extension gets the counter at its end.
    const qsizetype dot = extensionDot(name);
    if (dot <= 0)
        return name + QString::number(counter);
    return name.left(dot) + QString::number(counter) + name.mid(dot);
}

} // namespace lark::tnef
