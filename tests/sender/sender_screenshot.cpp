// Not a test: the sender mode of the main window with a few recipients, files to attach and a
// template, grabbed at 1280x900 and at a narrow width into <prefix>-wide.png and
// <prefix>-narrow.png. Run: sender_screenshot /tmp/shot (offscreen or under Xvfb).
#include "Composition.h"

#include "platform/Delay.h"
#include "platform/ScriptedDialogs.h"
#include "sender/SenderState.h"
#include "shell/AppContext.h"
#include "shell/ui/TFrmLarksp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>

using namespace lark;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/sender");
    QTemporaryDir dir;
    for (const char* name : {"見積書.pdf", "data.xlsx", "memo.txt"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        (void)f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    shell::AppContext ctx;
    platform::ScriptedDialogs dialogs;
    ctx.setDialogs(&dialogs);
    shell::TFrmLarksp w(ctx, shell::StartOptions{}, dir.path());
    app::createSubsystems(w);
    sender::SenderState& st = sender::SenderState::of(ctx);
    for (const char* e : {"\"山田 太郎\" <yamada@example.jp>>J", "鈴木様 <suzuki@example.co.jp>", "sato@example.com>U"})
        st.recipients.append(QString::fromUtf8(e), true);
    for (const char* name : {"見積書.pdf", "data.xlsx", "memo.txt"})
        st.attachments.add(dir.filePath(QString::fromUtf8(name)));
    st.body.setPlainText(QStringLiteral("[$ToName] 様\n\nいつもお世話になっております。[$FrmName]です。\n"
                                        "ご案内をお送りします。\n\n[$FrmAddress]"));
    w.show();
    ctx.actions().execute(QStringLiteral("MLSender"));
    for (const QSize size : {QSize(1280, 900), QSize(520, 700)}) {
        w.resize(size);
        platform::Delay(400);
        const QString file = prefix + (size.width() > 1000 ? QStringLiteral("-wide.png") : QStringLiteral("-narrow.png"));
        w.grab().save(file);
    }
    w.close();
    return 0;
}
