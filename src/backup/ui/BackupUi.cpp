#include "BackupUi.h"

#include "BackupBrowser.h"
#include "BackupLists.h"
#include "BackupTab.h"

#include "backup/BackupTool.h"
#include "shell/ui/TFrmLarksp.h"
#include "store/DmLdb.h"

#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace lark::backup::ui {

void installBackupUi(shell::TFrmLarksp& w)
{
    shell::AppContext& ctx = w.ctx();
    auto* dm = w.findChild<store::TDm_Ldb*>(QStringLiteral("Dm_Ldb"));
    auto* tool = new BackupTool(ctx, dm ? &dm->FD_Message() : nullptr, &w);
    tool->install();

    auto* l = new QVBoxLayout(w.TabSheet7);
    l->setContentsMargins(0, 0, 0, 0);
    auto* tab = new BackupTab(*tool, w.TabSheet7);
    l->addWidget(tab);
    new BackupLists(*tool, w.Panel15);
    w.Panel15->setAutoFillBackground(true); // the drop label lies beneath it
    tab->Panel16->applyState();

    QObject::connect(tool, &BackupTool::tabShown, &w, [&w, tab](bool on) {
        w.Panel15->setVisible(on);
        w.setTabVisible(w.TabSheet7, on);
        w.Editor->setVisible(!on);
        if (on) {
            w.showPage(w.TabSheet7);
            tab->Panel16->showCurrentFolderOnce();
        }
    });
    // Leaving the tab from elsewhere (connecting, opening mail, the sender) gives the top panel
    // back to the message text view unless the sender's lists take it.
    ctx.leaveBackupMode = [&w] {
        w.Panel15->hide();
        w.setTabVisible(w.TabSheet7, false);
        if (!w.ctx().actions().checked(QStringLiteral("MLSender")))
            w.Editor->show();
    };
    // The run redraws the status bar after each name.
    QObject::connect(tool, &BackupTool::stateChanged, &w, [&w] {
        if (w.StatusPanel[2])
            w.StatusPanel[2]->repaint();
    });
    QObject::connect(&w, &shell::TFrmLarksp::closing, tool, [tool, tab] {
        tab->Panel16->collect();
        tool->saveAtClose();
    });
}

} // namespace lark::backup::ui
