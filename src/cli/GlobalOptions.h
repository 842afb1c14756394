#pragma once
// larkspurctl's global options and where they point: read alike by the full program and by the
// quick search in front of it (QuickSearch), so that both find the same settings and archive.
#include <QString>
#include <QStringList>

#include <optional>

namespace lark::cli {

struct GlobalOptions {
    QString settingsDir;           // --settings DIR
    std::optional<QString> dbPath; // --db PATH
    std::optional<QString> host;   // --host HOST
};

// Takes --settings, --db and --host (each with its value) off the front of args, up to the first
// argument that is none of them. False, with why, for one without its value.
bool takeGlobalOptions(QStringList& args, GlobalOptions& options, QString& why);

// The settings folder: --settings, else the folder rules.
QString settingsFolderOf(const GlobalOptions& options);
// The GUI's settings file in that folder (Larkspur.ini).
QString settingsFileIn(const QString& settingsFolder);

} // namespace lark::cli
