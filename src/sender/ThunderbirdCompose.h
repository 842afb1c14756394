#pragma once
// Sending through Thunderbird: the program is started once per message with "-compose" and one
// compose argument (an argument list, never a shell string); after a second the send shortcut
// Ctrl+Enter is pressed for the user through XTest on X11.
//
// The compose argument is "from=...,to=...,subject=...,body=..." followed, when some listed
// files exist, by ",attachment='path,path'". Thunderbird splits the argument at commas and
// percent-decodes values that are not quoted, so each value has "%", ",", "'" and '"' written as
// %25, %2C, %27 and %22: nothing in a name, subject or body can end a field or start a new one.
// Attachment paths holding a comma or an apostrophe are written as file: URLs with those
// characters percent-encoded.
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lark::sender {

struct ComposeInput {
    QString senderName;
    QString senderAddress;
    QString recipientName;    // the display name; empty: the address is used
    QString recipientAddress;
    QString subject;          // normalised
    QString body;             // merged and normalised, line breaks as they are
    QStringList attachmentPaths; // as listed; files that do not exist are left out
};

// A value as written into the compose argument.
QString composeValue(const QString& value);
// The one compose argument (the text that follows "-compose").
QString thunderbirdComposeArgument(const ComposeInput& input);
// The arguments the program is started with: "-compose" and the compose argument.
QStringList thunderbirdArguments(const ComposeInput& input);

// True when the value names an existing Thunderbird program ("Dummy Data" means not set).
bool isThunderbirdPathSet(const QString& thdrPath);

// Presses Ctrl+Enter in the window that has the focus (XTest on X11). Fails with a reason where
// there is no X11 display or no XTest extension.
Status pressSendShortcut();

struct ThunderbirdHooks {
    std::function<void(int ms)> wait;                 // Delay
    std::function<void(const QString&)> status;       // status panel 2
    std::function<void(const QString&)> message;      // message box
    std::function<Status()> pressKeys = pressSendShortcut;
    std::function<void()> processEnded;               // sets TerminateState
};

// Sends one merged message through Thunderbird: shows "送信中 To:" and the display name, starts
// the program, waits a second, presses Ctrl+Enter (or says in status panel 2 that the compose
// window waits for the user), then waits until the started process has ended. A program that
// cannot be started shows "ERROR".
Status SendThunderbirdMessage(const QString& thdrPath, const ComposeInput& input, const ThunderbirdHooks& hooks);

} // namespace lark::sender
