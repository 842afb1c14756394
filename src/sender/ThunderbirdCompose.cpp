#include "ThunderbirdCompose.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace lark::sender {

namespace {

// Ctrl+Enter through XTest; empty on success, else the reason (defined at the end of the file,
// after the X11 headers, whose macros would clash with the names above).
QString fakeCtrlEnter();

QString attachmentEntry(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!absolute.contains(QChar(',')) && !absolute.contains(QChar('\'')))
        return absolute;
    QString url = QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded);
    url.replace(QChar(','), QStringLiteral("%2C"));
    url.replace(QChar('\''), QStringLiteral("%27"));
    return url;
}

} // namespace

QString composeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '%': out += QStringLiteral("%25"); break;
        case ',': out += QStringLiteral("%2C"); break;
        case '\'': out += QStringLiteral("%27"); break;
        case '"': out += QStringLiteral("%22"); break;
        default: out += c;
        }
    }
    return out;
}

QString thunderbirdComposeArgument(const ComposeInput& in)
{
    const QString toName = in.recipientName.isEmpty() ? in.recipientAddress : in.recipientName;
    QString arg = QStringLiteral("from=") + composeValue(in.senderName + QStringLiteral(" <") + in.senderAddress + QStringLiteral(">"))
        + QStringLiteral(",to=") + composeValue(toName + QStringLiteral(" <") + in.recipientAddress + QStringLiteral(">"))
        + QStringLiteral(",subject=") + composeValue(in.subject)
        + QStringLiteral(",body=") + composeValue(in.body);
    QStringList files;
    for (const QString& path : in.attachmentPaths)
        if (!path.isEmpty() && QFileInfo(path).isFile())
            files << attachmentEntry(path);
    if (!files.isEmpty())
        arg += QStringLiteral(",attachment='") + files.join(QChar(',')) + QChar('\'');
    return arg;
}

QStringList thunderbirdArguments(const ComposeInput& input)
{
    return {QStringLiteral("-compose"), thunderbirdComposeArgument(input)};
}

bool isThunderbirdPathSet(const QString& thdrPath)
{
    const QString path = thdrPath.trimmed();
    if (path.isEmpty() || path == QLatin1String("Dummy Data"))
        return false;
    return QFileInfo(path).isFile();
}

Status pressSendShortcut()
{
    const QString reason = fakeCtrlEnter();
    if (!reason.isEmpty())
        return makeError(reason);
    return {};
}

Status SendThunderbirdMessage(const QString& thdrPath, const ComposeInput& input, const ThunderbirdHooks& hooks)
{
    auto wait = [&](int ms) { if (hooks.wait) hooks.wait(ms); };
    auto status = [&](const QString& t) { if (hooks.status) hooks.status(t); };
    status(QStringLiteral("送信中 To:") + input.recipientName);

    QProcess process;
    process.setProgram(thdrPath.trimmed());
    process.setArguments(thunderbirdArguments(input));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    bool ended = false;
    QObject::connect(&process, &QProcess::finished, [&] { ended = true; });
    process.start();
    if (!process.waitForStarted(30000)) {
        const QString detail = process.errorString();
        if (hooks.message)
            hooks.message(QStringLiteral("ERROR"));
        return makeError(QStringLiteral("Thunderbird を起動できませんでした: ") + detail);
    }
    wait(1000);
    const Status keys = hooks.pressKeys ? hooks.pressKeys() : pressSendShortcut();
    if (!keys)
        status(keys.errorText() + QStringLiteral(" 作成ウィンドウの［送信］を押してください"));
    while (!ended) {
        wait(10);
        if (!ended && process.waitForFinished(10))
            ended = true;
    }
    status(QString());
    if (hooks.processEnded)
        hooks.processEnded();
    if (!keys)
        return makeError(keys.errorText());
    return {};
}

} // namespace lark::sender

// --- X11 below: its headers define macros (Status, None, Bool) that clash with names above ---
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace lark::sender {
namespace {

QString fakeCtrlEnter()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("X11 の画面がないため Ctrl+Enter を送れません。");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return QStringLiteral("X11 の画面に接続できないため Ctrl+Enter を送れません。");
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return QStringLiteral("X11 に XTest がないため Ctrl+Enter を送れません。");
    }
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
    return {};
}

} // namespace
} // namespace lark::sender
