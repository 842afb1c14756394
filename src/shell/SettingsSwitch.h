#pragma once
// The settings switch of the version dialog (Button1): from the program folder's or the
// all-users settings to per-user ("個別設定") settings and back to common ("共通設定") ones.
#include "AppContext.h"

namespace lark::shell {

struct SettingsFolders {
    QString perUser;  // CMyAppDataPath: $XDG_CONFIG_HOME/Brennick/LarkspurDB
    QString allUsers; // first of $XDG_CONFIG_DIRS + /Brennick/LarkspurDB
    QString initial;  // program folder + /Config: the initial settings shipped with the program
    QString fallback; // program folder + /config: the settings folder when no other exists
    static SettingsFolders current();
};

// CNum: 1 when the per-user folder does not exist, 2 when it does.
int settingsSwitchNumber(const SettingsFolders& f);
// "個別設定にする" for 1, "共通設定にする" for 2.
QString settingsSwitchCaption(int cnum);

inline const QString kCopyFromCommonQuestion =
    QStringLiteral("共通設定からコピーしますか？「No」のときは初期設定になります");
inline const QString kCopyToCommonQuestion =
    QStringLiteral("現在の設定を共通設定にコピーしますか？「No」のときは、すでにある共通設定になります");
inline const QString kRestartMessage = QStringLiteral("プログラムを再起動します");
inline const QString kArchiveInPerUserFolder =
    QStringLiteral("データベースファイルが個別設定のフォルダーにあるため、共通設定にできません。\r\n"
                   "「DBファイル設定」でデータベースファイルを別の場所に移してください");

struct SwitchResult {
    enum Outcome {
        Unchanged, // nothing switched (a question not answered, a folder that could not be made)
        Switched,  // MyAppDataPath and IniFilePath name the new folder; the program keeps running
        Restart,   // common_ConfigFlg is false: the window closes without writing and the program starts again
    } outcome = Unchanged;
    // The working folder of the folder left behind: the caller deletes it at close.
    QString oldWorkingFolder;
};

// Runs the switch for cnum. Questions and messages go through ctx.dialogs(). An embedded archive
// in use inside the per-user folder keeps the switch to common settings from deleting it.
SwitchResult runSettingsSwitch(AppContext& ctx, const SettingsFolders& f, int cnum);

} // namespace lark::shell
