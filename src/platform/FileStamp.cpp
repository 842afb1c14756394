/*
 * Builds a text fingerprint of a file from one stat call. Two stamps are equal only while the
 * device, inode, size and both times agree.
 */
#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace lark::platform {

QByteArray fileStamp(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Whole nanoseconds: 2 s and 5 ns give 2000000005.
    auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + ' '
           + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(ns(st.st_mtim)) + ' '
           + QByteArray::number(ns(st.st_ctim));
}

} // namespace lark::platform
