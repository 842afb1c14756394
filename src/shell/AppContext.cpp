/*
 * Holds the widget-free run-time state that every handler works on. It keeps the status texts and
 * the caption, and reports changes to both through signals that the window renders. The action
 * list is created lazily. The dialog interface can be swapped by the caller. Folder getters derive
 * the working folders from MyAppDataPath unless an explicit working folder has been set.
 */
#include "AppContext.h"

#include "Caption.h"

#include <QDir>

namespace lark::shell {

AppContext::AppContext(QObject* parent) : QObject(parent), m_params(this)
{
    m_caption = kAppTitle;
}

AppContext::~AppContext() = default;

ActionList& AppContext::actions()
{
    // Created only on first call, so a run that never asks for actions never needs a GUI
    // application object.
    if (!m_actions)
        m_actions = std::make_unique<ActionList>(this);
    return *m_actions;
}

platform::Dialogs& AppContext::dialogs() const
{
    // Without an interface installed through setDialogs, the platform's default dialogs are used.
    return m_dialogs ? *m_dialogs : platform::dialogs();
}

void AppContext::setStatus(int panel, const QString& text)
{
    // Panels outside 0..2 are dropped silently, and no signal is emitted for them.
    if (panel < 0 || panel > 2)
        return;
    m_status[panel] = text;
    emit statusChanged(panel, text);
}

void AppContext::setCaption(const QString& caption)
{
    // The signal is emitted even when the caption is unchanged.
    m_caption = caption;
    emit captionChanged(caption);
}

void AppContext::setCaptionAndTitleFile(const QString& caption)
{
    setCaption(caption);
    (void)writeTitleFile(MyAppDataPath, caption);
}

QString AppContext::workingFolder() const
{
    if (!m_workingFolder.isEmpty())
        return m_workingFolder;
    return QDir(MyAppDataPath).filePath(QStringLiteral("mail_dat"));
}

QString AppContext::secondLevelFolder() const
{
    return QDir(workingFolder()).filePath(QStringLiteral("2nd"));
}

} // namespace lark::shell
