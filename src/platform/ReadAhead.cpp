#include "ReadAhead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lark::platform {

namespace {
// The file opened without waiting (a pipe would wait for a writer), or -1; st describes it.
int openRegular(const QString& path, struct stat& st)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

void hintWillRead(const QString& path)
{
    struct stat st {};
    const int fd = openRegular(path, st);
    if (fd < 0)
        return;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    ::close(fd);
}

std::optional<QByteArray> readRegularFile(const QString& path)
{
    struct stat st {};
    const int fd = openRegular(path, st);
    if (fd < 0)
        return std::nullopt;
    // One buffer of the file's size, and a read past it for what a growing file gained.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    bool failed = false;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n > 0) {
            got += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    bytes.truncate(got);
    return bytes;
}

} // namespace lark::platform
