/*
 * Saves and loads whole files. Two writers replace a file so that readers never see a half-written
 * one: writeFileAtomically relies on QSaveFile, which writes beside the target and renames on
 * commit, and writeFileAtomicallyUnsynced does the same by hand with a ".new" file and the
 * system's rename. writeLinesUtf8 builds on the synced writer. readLines goes through readText,
 * which picks the encoding from a byte-order mark, so it reads back what writeLinesUtf8 writes.
 */
#include "AtomicFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lark::platform {

Status writeFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return makeError(f.errorString());
    if (f.write(data) != data.size()) {
        // The error text is taken before cancelWriting, which may set its own text.
        const QString err = f.errorString();
        f.cancelWriting();
        return makeError(err);
    }
    if (!f.commit())
        return makeError(f.errorString());
    return {};
}

Status writeFileAtomicallyUnsynced(const QString& path, const QByteArray& data)
{
    // Truncate clears a ".new" file left behind by an earlier failed attempt.
    const QString temporary = path + QStringLiteral(".new");
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        const QString err = f.errorString();
        f.close();
        // The partial temporary file is closed first and then removed, so no ".new" file is left.
        QFile::remove(temporary);
        return makeError(err);
    }
    f.close();
    // QFile::rename refuses to replace a file; the system's rename replaces it in one step.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString err = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return makeError(err);
    }
    return {};
}

Status writeLinesUtf8(const QString& path, const QStringList& lines, bool bom)
{
    QByteArray data;
    if (bom)
        data = "\xEF\xBB\xBF";
    for (const QString& l : lines) {
        data += l.toUtf8();
        // Every line ends in CR LF, the last one included. An empty list gives only the mark, or
        // an empty file when bom is false.
        data += "\r\n";
    }
    return writeFileAtomically(path, data);
}

Result<QString> readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return makeError(f.errorString());
    const QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    if (data.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return QString(d(data.mid(2)));
    }
    if (data.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return QString(d(data.mid(2)));
    }
    return QString::fromUtf8(data);
}

Result<QStringList> readLines(const QString& path)
{
    auto text = readText(path);
    if (!text)
        return text.error();
    QString t = *text;
    // CR LF is replaced first so that it does not become two breaks. Example: "a\r\nb\r\n" becomes
    // "a\nb\n", splits into "a", "b" and "", and the trailing empty item is dropped.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace lark::platform
