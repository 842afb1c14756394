#include "ThemeActions.h"

#include "FontBar.h"
#include "TFrmLarksp.h"

#include "shell/Styles.h"
#include "shell/ThemeChoice.h"

#include <QAction>
#include <QCoreApplication>

namespace lark::shell {

void installThemeActions(TFrmLarksp& window)
{
    AppContext& ctx = window.ctx();
    for (const StyleInfo& style : kStyles) {
        const int n = style.number;
        QAction* a = ctx.actions().get(QString::fromLatin1(style.action));
        QObject::connect(a, &QAction::triggered, &window, [&window, &ctx, n] {
            if (chooseTheme(ctx, n) != ThemeOutcome::Restart)
                return;
            if (n == 0) {
                window.fontBar()->selectFirstColour();
            } else if (n == 4) {
                window.fontBar()->selectColour(Qt::black);
                window.fontBar()->setViewColour(Qt::black);
            }
            // The close writes Theme and the other settings; the entry starts the program
            // again once this run has let go of its instance lock.
            window.close();
            QCoreApplication::quit();
        });
    }
}

} // namespace lark::shell
