/*
 * Keeps the attachment parts and the newest-first name-path list in step. add() and removeRows()
 * change both lists and emit changed() so the window can redraw its rows.
 */
#include "AttachmentFiles.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

namespace lark::sender {

QString AttachmentFiles::contentTypeFor(const QString& fileName)
{
    static const QMimeDatabase db;
    const QMimeType t = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // Only the extension is consulted; an unknown extension gives application/octet-stream.
    return t.isValid() ? t.name() : QStringLiteral("application/octet-stream");
}

QString AttachmentFiles::nameLine(const QString& fileName, const QString& path)
{
    // Example: ("a.txt", "/tmp/a.txt") gives "\"a.txt\",\"/tmp/a.txt\"".
    return QLatin1Char('"') + fileName + QStringLiteral("\",\"") + path + QLatin1Char('"');
}

void AttachmentFiles::add(const QString& path)
{
    const QFileInfo fi(path);
    const QString full = fi.absoluteFilePath();
    AttachmentFile f{fi.fileName(), contentTypeFor(fi.fileName()), full};
    m_nameList.prepend(nameLine(f.fileName, f.path));
    m_files.push_back(f);
    emit changed();
}

void AttachmentFiles::removeRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool any = false;
    // Duplicate rows are dropped and rows are removed from the highest down, so lower indexes
    // still point at the same parts. Rows out of range are skipped.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int r = *it;
        if (r < 0 || r >= count())
            continue;
        // removeOne takes only one line even when the same file was added twice, so both lists
        // keep the same length.
        m_nameList.removeOne(nameLine(m_files[r].fileName, m_files[r].path));
        m_files.removeAt(r);
        any = true;
    }
    if (any)
        emit changed();
}

void AttachmentFiles::clear()
{
    m_files.clear();
    m_nameList.clear();
    emit changed();
}

QStringList AttachmentFiles::paths() const
{
    QStringList out;
    for (const AttachmentFile& f : m_files)
        out << f.path;
    return out;
}

} // namespace lark::sender
