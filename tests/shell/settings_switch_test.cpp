// The settings switch of the version dialog: to per-user settings (from the all-users folder or
// the initial settings) and back to common settings, with its questions.
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "shell/SettingsSwitch.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::shell;
using platform::Answer;

namespace {

// Each fixture owns a new temporary root, and the four settings folders are paths under it. root
// is declared before folders, so it already exists when those paths are built.
struct SwitchFixture {
    QTemporaryDir root;
    SettingsFolders folders{root.filePath("home/Brennick/LarkspurDB"), root.filePath("etc/Brennick/LarkspurDB"),
                            root.filePath("bin/Config"), root.filePath("bin/config")};
    AppContext ctx;
    platform::ScriptedDialogs dialogs;

    // Every case starts with common settings in use and a marker of "initial" in the initial
    // folder, so any case can copy from it.
    SwitchFixture()
    {
        ctx.setDialogs(&dialogs);
        ctx.common_ConfigFlg = true;
        put(folders.initial, "initial");
    }
    // Writes a one-key Larkspur.ini whose From value names its source folder. Comparing the copied
    // file later shows which folder it came from.
    void put(const QString& folder, const QByteArray& marker)
    {
        QDir().mkpath(folder);
        test::writeAll(QDir(folder).filePath("Larkspur.ini"), "[Condition]\nFrom=" + marker + "\n");
    }
    QByteArray ini(const QString& folder) const { return test::readAll(QDir(folder).filePath("Larkspur.ini")); }
    // Points the context at folder as if the program had started there. Both the data path and the
    // ini path are set together.
    void using_(const QString& folder)
    {
        ctx.MyAppDataPath = folder;
        ctx.IniFilePath = QDir(folder).filePath("Larkspur.ini");
    }
};

} // namespace

TEST(SettingsSwitch, ToPerUserSettingsCopiesFromCommonOrInitialSettings)
{
    struct Case {
        bool allUsers;
        QList<Answer> answers;
        bool asked;
        // In a table entry, a null copiedFrom is the case where the switch is cancelled.
        const char* copiedFrom; // nullptr: nothing switched
    };
    // The four cases are: no all-users folder gives no question and a copy of initial; Yes copies
    // common; No copies initial; Cancel changes nothing.
    const Case cases[] = {
        {false, {}, false, "initial"},
        {true, {Answer::Yes}, true, "common"},
        {true, {Answer::No}, true, "initial"},
        {true, {Answer::Cancel}, true, nullptr},
    };
    for (const Case& c : cases) {
        SwitchFixture f;
        // The fallback folder holds the "program" marker, which no case expects to see. This shows
        // that the fallback settings are never the source of the copy.
        f.put(f.folders.fallback, "program");
        if (c.allUsers)
            f.put(f.folders.allUsers, "common");
        f.using_(c.allUsers ? f.folders.allUsers : f.folders.fallback);
        f.dialogs.confirmAnswers = c.answers;
        // Number 1 is the switch to per-user settings; it is expected while no per-user folder
        // exists.
        ASSERT_EQ(settingsSwitchNumber(f.folders), 1);
        EXPECT_EQ(settingsSwitchCaption(1), QStringLiteral("個別設定にする"));

        const SwitchResult r = runSettingsSwitch(f.ctx, f.folders, 1);
        ASSERT_EQ(f.dialogs.shown.size(), c.asked ? 1 : 0) << c.copiedFrom;
        if (c.asked) {
            EXPECT_EQ(f.dialogs.shown[0].text, kCopyFromCommonQuestion);
            // The copy question defaults to No, which gives the initial-settings copy.
            EXPECT_EQ(f.dialogs.shown[0].defaultButton, Answer::No);
        }
        if (!c.copiedFrom) {
            EXPECT_EQ(r.outcome, SwitchResult::Unchanged);
            EXPECT_FALSE(QDir(f.folders.perUser).exists());
            EXPECT_EQ(f.ctx.MyAppDataPath, f.folders.allUsers);
            continue;
        }
        EXPECT_EQ(r.outcome, SwitchResult::Switched);
        EXPECT_EQ(f.ini(f.folders.perUser), "[Condition]\nFrom=" + QByteArray(c.copiedFrom) + "\n");
        EXPECT_EQ(f.ctx.MyAppDataPath, f.folders.perUser);
        EXPECT_EQ(f.ctx.IniFilePath, QDir(f.folders.perUser).filePath("Larkspur.ini"));
        // The working folder must exist beside the new settings after the switch.
        EXPECT_TRUE(QDir(f.ctx.workingFolder()).exists()); // the working folder moved along
        // Once the per-user folder exists, the offered switch becomes number 2.
        EXPECT_EQ(settingsSwitchNumber(f.folders), 2);
        EXPECT_TRUE(f.ctx.common_ConfigFlg);
        EXPECT_FALSE(f.ctx.restartAfterClose);
    }
}

TEST(SettingsSwitch, ToCommonSettingsDeletesThePerUserFolder)
{
    // In this table, commonAfter is the marker expected in the all-users ini after the switch, and
    // configFlg is whether common_ConfigFlg stays true.
    struct Case {
        bool allUsers;
        Answer answer;
        SwitchResult::Outcome outcome;
        const char* commonAfter; // the all-users settings afterwards (nullptr: no such folder)
        bool configFlg;
    };
    // Yes with an all-users folder copies "user" over it. No keeps "common" and requires a
    // restart. Without an all-users folder nothing is asked, and the context falls back to the
    // fallback folder.
    const Case cases[] = {
        {true, Answer::Yes, SwitchResult::Switched, "user", true},
        {true, Answer::No, SwitchResult::Restart, "common", false},
        {false, Answer::Yes, SwitchResult::Switched, nullptr, true},
    };
    for (const Case& c : cases) {
        SwitchFixture f;
        f.put(f.folders.perUser, "user");
        if (c.allUsers)
            f.put(f.folders.allUsers, "common");
        f.using_(f.folders.perUser);
        f.dialogs.confirmAnswers = {c.answer};
        ASSERT_EQ(settingsSwitchNumber(f.folders), 2);
        EXPECT_EQ(settingsSwitchCaption(2), QStringLiteral("共通設定にする"));

        const SwitchResult r = runSettingsSwitch(f.ctx, f.folders, 2);
        EXPECT_EQ(r.outcome, c.outcome);
        // The per-user folder is deleted in every case, whatever the answer.
        EXPECT_FALSE(QDir(f.folders.perUser).exists());
        EXPECT_EQ(f.ctx.common_ConfigFlg, c.configFlg);
        // In these cases, a restart after closing is requested exactly when common_ConfigFlg was
        // cleared.
        EXPECT_EQ(f.ctx.restartAfterClose, !c.configFlg);
        QStringList expected;
        if (c.allUsers)
            expected << kCopyToCommonQuestion;
        if (!c.configFlg)
            expected << kRestartMessage;
        EXPECT_EQ(f.dialogs.texts(), expected);
        if (c.allUsers) {
            EXPECT_EQ(f.dialogs.shown[0].defaultButton, Answer::Yes);
            EXPECT_EQ(f.ini(f.folders.allUsers), "[Condition]\nFrom=" + QByteArray(c.commonAfter) + "\n");
            EXPECT_EQ(f.ctx.MyAppDataPath, f.folders.allUsers);
        } else {
            EXPECT_EQ(f.ctx.MyAppDataPath, f.folders.fallback);
        }
        // After the per-user folder is deleted, the offered switch goes back to number 1.
        EXPECT_EQ(settingsSwitchNumber(f.folders), 1);
    }
}

// With an empty host and the archive path inside the per-user folder, the switch stops with a
// single message. It asks no question, deletes nothing and leaves the settings where they were.
TEST(SettingsSwitch, TheArchiveInUseInsideThePerUserFolderIsNeverDeleted)
{
    SwitchFixture f;
    f.put(f.folders.perUser, "user");
    f.put(f.folders.allUsers, "common");
    f.using_(f.folders.perUser);
    f.ctx.Ldb_Host1 = QString();
    f.ctx.Ldb_Path1 = QDir(f.folders.perUser).filePath("LarkspurDB.fdb");
    test::writeAll(f.ctx.Ldb_Path1, "archive");
    const SwitchResult r = runSettingsSwitch(f.ctx, f.folders, 2);
    EXPECT_EQ(r.outcome, SwitchResult::Unchanged);
    EXPECT_EQ(f.dialogs.texts(), QStringList{kArchiveInPerUserFolder});
    EXPECT_EQ(test::readAll(f.ctx.Ldb_Path1), "archive");
    EXPECT_EQ(f.ctx.MyAppDataPath, f.folders.perUser);
    EXPECT_TRUE(f.ctx.common_ConfigFlg);
}
