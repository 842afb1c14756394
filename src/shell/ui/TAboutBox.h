#pragma once
// The version dialog "製品バージョン": program name and version, the operating system, a note on
// what the program depends on, the maker's links and the settings switch Button1.
#include "shell/AppContext.h"
#include "shell/SettingsSwitch.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lark::shell {

class TFrmLarksp;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // buildVersion: the version compiled into the program; folders: where the settings switch works.
    TAboutBox(AppContext& ctx, QWidget* parent = nullptr, const SettingsFolders& folders = SettingsFolders::current(),
              const QString& buildVersion = QString());

    QLabel* Label1 = nullptr;  // product name
    QLabel* Label2 = nullptr;  // version line
    QLabel* Label3 = nullptr;  // home-page link
    QLabel* Label4 = nullptr;  // maker's name
    QLabel* Label5 = nullptr;  // contact link
    QLabel* Comments = nullptr; // the borderless read-only note
    QLabel* stxWindowsVersion = nullptr;
    QPushButton* Button1 = nullptr; // settings switch
    QPushButton* OKButton = nullptr;

    int CNum = 1;
    QString CMyAppDataPath;

    // Link colours of the style in force: normal and under the mouse.
    QColor homeLinkColour() const { return m_homeColour; }
    QColor contactLinkColour() const { return m_contactColour; }
    QColor hoverColour() const { return m_hoverColour; }

    // The settings switch (Button1's click).
    void Button1Click();

signals:
    // A switch went through: the window deletes the working folder left behind at close, or
    // ends the run for a restart.
    void settingsSwitched(const lark::shell::SwitchResult& result);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void evaluateSwitch();
    void openHomePage();
    void openContact();

    AppContext& m_ctx;
    SettingsFolders m_folders;
    QString m_buildVersion;
    QColor m_homeColour, m_contactColour, m_hoverColour;
};

// The action About: create the dialog, run it modally, release it.
void installAboutAction(TFrmLarksp& window);

} // namespace lark::shell
