/*
 * Tries to answer a search command line from the archive's index without the full program. It
 * parses the same global and search options, reads the saved server and archive path from the
 * settings file, and asks the index. Every refusal returns nullopt before anything is printed, so
 * the caller can pass the same arguments on unchanged.
 */
#include "QuickSearch.h"

#include "GlobalOptions.h"
#include "SearchArgs.h"

#include "platform/IniStore.h"
#include "shell/Caption.h"
#include "shell/Settings.h"
#include "store/DmLdb.h"
#include "store/IndexAnswer.h"

#include <cstdio>

namespace lark::cli {

std::optional<store::IndexRows> indexAnswer(const QString& host, const QString& path, const QString& settingsFolder,
                                            const store::SearchCriteria& criteria, const store::SortOrder& order)
{
    const bool embedded = shell::isEmbeddedHost(host);
    QString archive = path;
    // Only an embedded host falls back to the settings folder's default archive; a remote host
    // without a path gives nullopt.
    if (archive.isEmpty() && embedded && !settingsFolder.isEmpty())
        archive = store::defaultArchivePath(settingsFolder);
    if (archive.isEmpty())
        return std::nullopt;
    // An embedded host is passed on as an empty host.
    return store::answerFromIndex(embedded ? QString() : host, archive, criteria, order);
}

std::optional<int> quickSearch(const QStringList& argsIn)
{
    // The global options as the full program reads them; --help, --version and anything it
    // would refuse are left to it.
    QStringList args = argsIn;
    GlobalOptions g;
    if (QString why; !takeGlobalOptions(args, g, why))
        return std::nullopt;
    if (args.isEmpty() || args.takeFirst() != QLatin1String("search"))
        return std::nullopt;
    bool json = false;
    store::SortOrder order;
    store::SearchCriteria criteria;
    bool withBody = false;
    QString why;
    // A search that asks for bodies is always left to the full program.
    if (!takeListArgs(args, json, order, why) || !parseSearchArgs(args, criteria, withBody, why) || withBody)
        return std::nullopt;

    // The archive as the full program finds it: the options, else the settings file.
    const QString folder = settingsFolderOf(g);
    platform::IniStore ini(settingsFileIn(folder));
    (void)ini.load();
    shell::Settings settings;
    settings.readFrom(ini);
    const std::optional<store::IndexRows> rows =
        indexAnswer(g.host.value_or(settings.server), g.dbPath.value_or(settings.dbPath), folder, criteria, order);
    if (!rows)
        return std::nullopt;
    const QByteArray out = rows->output(json);
    // A short write or failed flush returns exit code 1, not nullopt, because part of the output
    // may already be printed.
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) || std::fflush(stdout) != 0)
        return 1;
    return 0;
}

} // namespace lark::cli
