#include "QuickSearch.h"

#include "SearchArgs.h"

#include "platform/AppFolders.h"
#include "platform/IniStore.h"
#include "shell/Caption.h"
#include "shell/Settings.h"
#include "store/DmLdb.h"
#include "store/IndexAnswer.h"
#include "store/ListRows.h"

#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace lark::cli {

std::optional<QList<store::ListRow>> indexAnswer(const QString& host, const QString& path,
                                                 const QString& settingsFolder,
                                                 const store::SearchCriteria& criteria, const store::SortOrder& order)
{
    const bool embedded = shell::isEmbeddedHost(host);
    QString archive = path;
    if (archive.isEmpty() && embedded && !settingsFolder.isEmpty())
        archive = store::defaultArchivePath(settingsFolder);
    if (archive.isEmpty())
        return std::nullopt;
    return store::answerFromIndex(embedded ? QString() : host, archive, criteria, order);
}

std::optional<int> quickSearch(const QStringList& argsIn)
{
    // The global options as the full program reads them; --help, --version and anything it
    // would refuse are left to it.
    QStringList args = argsIn;
    std::optional<QString> settingsDir, dbPath, host;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        std::optional<QString>* target = opt == QLatin1String("--settings") ? &settingsDir
                                         : opt == QLatin1String("--db")     ? &dbPath
                                         : opt == QLatin1String("--host")   ? &host
                                                                            : nullptr;
        if (!target || args.isEmpty())
            return std::nullopt;
        *target = args.takeFirst();
    }
    if (args.isEmpty() || args.takeFirst() != QLatin1String("search"))
        return std::nullopt;
    bool json = false;
    store::SortOrder order;
    store::SearchCriteria criteria;
    bool withBody = false;
    QString why;
    if (!takeListArgs(args, json, order, why) || !parseSearchArgs(args, criteria, withBody, why) || withBody)
        return std::nullopt;

    // The archive as the full program finds it: the options, else the settings file.
    const QString folder = settingsDir && !settingsDir->isEmpty() ? QDir(*settingsDir).absolutePath()
                                                                  : platform::AppFolders::settingsFolder();
    platform::IniStore ini(QDir(folder).filePath(platform::AppFolders::iniFileName(QStringLiteral("Larkspur"))));
    (void)ini.load();
    shell::Settings settings;
    settings.readFrom(ini);
    const std::optional<QList<store::ListRow>> rows =
        indexAnswer(host.value_or(settings.server), dbPath.value_or(settings.dbPath), folder, criteria, order);
    if (!rows)
        return std::nullopt;
    QTextStream out(stdout);
    out << store::listRowsOutput(*rows, json, false);
    out.flush();
    return 0;
}

} // namespace lark::cli
