// larkspurctl: the command-line face of Larkspur. This small program answers a search that the
// archive's search index answers alone (QuickSearch) and hands every other run, with its
// arguments unchanged, to larkspurctl-full beside it, which holds every command: the same
// process goes on as that program (exec), so its output and exit code are the run's.
#include "QuickSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    // The arguments as given: the application object may take out those it knows.
    const std::vector<char*> given(argv, argv + argc + 1);
    QByteArray full;
    {
        QCoreApplication app(argc, argv);
        if (const std::optional<int> rc = lark::cli::quickSearch(QCoreApplication::arguments().mid(1)))
            return *rc;
        full = QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("larkspurctl-full")));
    }
    execv(full.constData(), given.data());
    std::fprintf(stderr, "larkspurctl: cannot run %s: %s\n", full.constData(), std::strerror(errno));
    return 127;
}
