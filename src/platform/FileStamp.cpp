#include "FileStamp.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>

namespace lark::platform {

QByteArray fileStamp(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + ' '
           + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(ns(st.st_mtim)) + ' '
           + QByteArray::number(ns(st.st_ctim));
}

bool writeNoteFile(const QString& path, const QByteArray& data)
{
    const QString temporary = path + QStringLiteral(".new");
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        f.close();
        QFile::remove(temporary);
        return false;
    }
    f.close();
    // QFile::rename refuses to replace a file; the system's rename replaces it in one step.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace lark::platform
