/*
 * Reads the leading global options and turns them into the settings folder and file that the GUI
 * also uses.
 */
#include "GlobalOptions.h"

#include "platform/AppFolders.h"

#include <QDir>

namespace lark::cli {

bool takeGlobalOptions(QStringList& args, GlobalOptions& options, QString& why)
{
    // Stops at the first other argument, so options after the command name stay with the command;
    // a repeated option keeps its last value.
    while (!args.isEmpty()) {
        const QString opt = args.first();
        const bool settings = opt == QLatin1String("--settings");
        const bool db = opt == QLatin1String("--db");
        if (!settings && !db && opt != QLatin1String("--host"))
            return true;
        args.removeFirst();
        // A value is taken as given, even one that starts with "--".
        if (args.isEmpty()) {
            why = opt + QStringLiteral(" needs a value");
            return false;
        }
        const QString v = args.takeFirst();
        if (settings)
            options.settingsDir = v;
        else if (db)
            options.dbPath = v;
        else
            options.host = v;
    }
    return true;
}

QString settingsFolderOf(const GlobalOptions& options)
{
    // An empty --settings counts as absent; a relative folder is made absolute against the current
    // folder.
    return options.settingsDir.isEmpty() ? platform::AppFolders::settingsFolder()
                                         : QDir(options.settingsDir).absolutePath();
}

QString settingsFileIn(const QString& settingsFolder)
{
    // The command-line tool reads the GUI's own settings file.
    return QDir(settingsFolder).filePath(platform::AppFolders::iniFileName(QStringLiteral("Larkspur")));
}

} // namespace lark::cli
