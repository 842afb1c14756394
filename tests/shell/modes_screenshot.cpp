// Not a test: the main window in the sender mode and in the backup mode under one style,
// grabbed into <prefix>-sender.png and <prefix>-backup.png.
// Run: modes_screenshot /tmp/shot [style number, 2 (dark) when none] (offscreen or under Xvfb).
#include "Composition.h"

#include "platform/Delay.h"
#include "platform/ScriptedDialogs.h"
#include "sender/SenderState.h"
#include "shell/AppContext.h"
#include "shell/CommandLine.h"
#include "shell/ui/StyleManager.h"
#include "shell/ui/TFrmLarksp.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace lark;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/modes");
    const int style = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2;
    QTemporaryDir dir;
    shell::StartOptions options;
    options.styleNumber = style;
    shell::selectStartStyle(options, 0);
    shell::AppContext ctx;
    platform::ScriptedDialogs dialogs;
    ctx.setDialogs(&dialogs);
    shell::TFrmLarksp w(ctx, options, dir.path());
    app::createSubsystems(w);
    sender::SenderState& st = sender::SenderState::of(ctx);
    for (const char* e : {"\"山田 太郎\" <yamada@example.jp>>J", "鈴木様 <suzuki@example.co.jp>"})
        st.recipients.append(QString::fromUtf8(e), true);
    st.body.setPlainText(QStringLiteral("[$ToName] 様\n\nいつもお世話になっております。[$FrmName]です。"));
    w.resize(1100, 800);
    w.show();
    ctx.actions().execute(QStringLiteral("MLSender"));
    platform::Delay(400);
    w.grab().save(prefix + QStringLiteral("-sender.png"));
    ctx.actions().execute(QStringLiteral("DBBackup"));
    platform::Delay(400);
    w.grab().save(prefix + QStringLiteral("-backup.png"));
    w.close();
    return 0;
}
