/*
 * Builds the state every command shares. The constructor resolves the settings folder, loads the
 * GUI's settings file into a fresh AppContext, takes the database target from the options or the
 * saved settings, and points the working folder into a private temporary folder. usageError and
 * failure each write one line to stderr and return exit codes 2 and 1.
 */
#include "CliContext.h"

#include "platform/AppFolders.h"
#include "platform/IniStore.h"
#include "shell/Caption.h"

#include <QDir>

#include <cstdio>

namespace lark::cli {

CliContext::CliContext(GlobalOptions options)
    : m_options(std::move(options)), m_app(std::make_unique<shell::AppContext>()),
      m_work(QDir::temp().filePath(QStringLiteral("larkspurctl-XXXXXX"))), m_out(stdout), m_err(stderr)
{
    // Must be set before iniPath() below, which reads m_settingsFolder.
    m_settingsFolder = settingsFolderOf(m_options);
    shell::AppContext& a = *m_app;
    a.MyAppDataPath = m_settingsFolder;
    a.IniFilePath = iniPath();
    a.setProgramFolder(platform::AppFolders::programFolder());
    platform::IniStore ini(a.IniFilePath);
    (void)ini.load();
    // The load result is ignored, so a run goes on even without a readable settings file.
    a.settings.readFrom(ini);
    a.params().readFrom(ini);
    // Only an absent --host or --db falls back to the saved value; an empty string given on the
    // command line still wins.
    a.Ldb_Host1 = m_options.host.value_or(a.settings.server);
    a.Ldb_Path1 = m_options.dbPath.value_or(a.settings.dbPath);
    a.emb_Flg = shell::isEmbeddedHost(a.Ldb_Host1);
    // When the temporary folder could not be made, no working folder is set; hasWorkingFolder
    // reports that to the caller.
    if (m_work.isValid())
        a.setWorkingFolder(QDir(m_work.path()).filePath(QStringLiteral("mail_dat")));
}

QString CliContext::iniPath() const
{
    return settingsFileIn(m_settingsFolder);
}

int CliContext::usageError(const char* usage)
{
    m_err << "usage: " << usage << "\n";
    m_err.flush();
    return 2;
}

int CliContext::failure(const char* command, const QString& why)
{
    m_err << "larkspurctl: " << command << ": " << why << "\n";
    m_err.flush();
    return 1;
}

} // namespace lark::cli
