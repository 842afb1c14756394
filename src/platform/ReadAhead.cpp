#include "ReadAhead.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace lark::platform {

void hintWillRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    ::close(fd);
}

} // namespace lark::platform
