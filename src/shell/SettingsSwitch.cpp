/*
 * Moves the settings between a per-user folder and the common folder. settingsSwitchNumber picks
 * the direction from whether the per-user folder exists, and settingsSwitchCaption gives the
 * matching menu text. runSettingsSwitch then calls toPerUser or toCommon. Each asks through the
 * context's dialogs before copying files. On success, each repoints MyAppDataPath, the
 * settings-file path and the working folder through useFolder. toCommon may instead mark the
 * context to restart after closing.
 */
#include "SettingsSwitch.h"

#include "Caption.h"
#include "Startup.h"

#include "platform/AppFolders.h"
#include "platform/FolderOps.h"

#include <QDir>
#include <QFileInfo>

namespace lark::shell {

namespace {

bool isDir(const QString& path)
{
    return QFileInfo(path).isDir();
}

// The trailing slash stops a sibling with a shared prefix from counting, so "/a/bc/x" is not
// inside "/a/b". The folder path itself does not count either.
bool isInside(const QString& file, const QString& folder)
{
    const QString f = QFileInfo(file).absoluteFilePath();
    const QString d = QDir(folder).absolutePath() + u'/';
    return f.startsWith(d);
}

void useFolder(AppContext& ctx, const QString& folder, SwitchResult& r)
{
    // Taken before MyAppDataPath changes, because workingFolder derives from it unless one was set
    // explicitly.
    r.oldWorkingFolder = ctx.workingFolder();
    ctx.MyAppDataPath = folder;
    ctx.IniFilePath = QDir(folder).filePath(platform::AppFolders::iniFileName(ctx.programFileName));
    prepareWorkingFolder(ctx); // later working files go to the new folder
}

SwitchResult toPerUser(AppContext& ctx, const SettingsFolders& f)
{
    SwitchResult r;
    QString source = f.initial;
    if (isDir(f.allUsers)) {
        // The common settings are copied only on Yes. No keeps the initial folder as the source,
        // and any other answer cancels with nothing changed.
        const platform::Answer a = ctx.dialogs().confirm(kCopyFromCommonQuestion, platform::Answer::No);
        if (a == platform::Answer::Yes)
            source = f.allUsers;
        else if (a != platform::Answer::No)
            return r;
    }
    // Recorded before mkpath, so that only a folder created by this call is removed on failure.
    const bool existed = isDir(f.perUser);
    if (!QDir().mkpath(f.perUser))
        return r;
    if (!platform::copyFiles(source, f.perUser, QStringLiteral("*.*"), false)) {
        // Nothing to copy: leave no empty folder behind, which would count as per-user settings.
        if (!existed)
            QDir().rmdir(f.perUser);
        return r;
    }
    useFolder(ctx, f.perUser, r);
    r.outcome = SwitchResult::Switched;
    return r;
}

SwitchResult toCommon(AppContext& ctx, const SettingsFolders& f)
{
    SwitchResult r;
    // Deleting the per-user folder must not delete the archive in use with it.
    if (isEmbeddedHost(ctx.Ldb_Host1) && !ctx.Ldb_Path1.isEmpty() && isInside(ctx.Ldb_Path1, f.perUser)) {
        ctx.dialogs().error(kArchiveInPerUserFolder);
        return r;
    }
    if (isDir(f.allUsers)) {
        // Yes copies the per-user files into the common folder, and No keeps the common files as
        // they are. Either way the per-user folder is deleted below. Any other answer cancels
        // before anything is deleted.
        const platform::Answer a = ctx.dialogs().confirm(kCopyToCommonQuestion, platform::Answer::Yes);
        if (a == platform::Answer::Yes) {
            platform::copyFiles(f.perUser, f.allUsers, QStringLiteral("*.*"), true);
            ctx.common_ConfigFlg = true;
        } else if (a == platform::Answer::No) {
            ctx.common_ConfigFlg = false; // the existing common settings survive this run
        } else {
            return r;
        }
    }
    if (platform::deleteFolderTree(f.perUser)) {
        // Falls back when there is no common folder to use.
        useFolder(ctx, isDir(f.allUsers) ? f.allUsers : f.fallback, r);
        r.outcome = SwitchResult::Switched;
    } else {
        ctx.dialogs().error(QStringLiteral("フォルダーが残されています"));
    }
    // This is reached even when deletion failed, so a restart can be requested after the error
    // message. It also applies whenever no common folder existed and the flag was already false.
    if (!ctx.common_ConfigFlg) {
        ctx.dialogs().message(kRestartMessage);
        ctx.restartAfterClose = true;
        r.outcome = SwitchResult::Restart;
    }
    return r;
}

} // namespace

SettingsFolders SettingsFolders::current()
{
    return {platform::AppFolders::perUserFolder(), platform::AppFolders::allUsersFolder(),
            platform::AppFolders::programInitialConfigFolder(), platform::AppFolders::programConfigFolder()};
}

int settingsSwitchNumber(const SettingsFolders& f)
{
    // 2 means per-user settings are active and the switch goes to common. 1 means the switch goes
    // to per-user.
    return isDir(f.perUser) ? 2 : 1;
}

QString settingsSwitchCaption(int cnum)
{
    return cnum == 1 ? QStringLiteral("個別設定にする") : QStringLiteral("共通設定にする");
}

SwitchResult runSettingsSwitch(AppContext& ctx, const SettingsFolders& f, int cnum)
{
    // Any number other than 1 goes to the common direction.
    return cnum == 1 ? toPerUser(ctx, f) : toCommon(ctx, f);
}

} // namespace lark::shell
