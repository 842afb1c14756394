/*
 * Builds and runs the sender mode's widgets. The SenderView constructor creates both widget
 * groups, wires them and fills the attachment icons, and installSenderUi ties the shared state,
 * the controller, the view, the font bar and the send pages together. showMode swaps the upper
 * panel and the mail tab in for the main editor. eventFilter dispatches drops, resizes, list focus
 * and editor mouse moves, and resizes feed three width rules whose thresholds scale with f().
 */
#include "SenderUi.h"

#include "BodyFontTarget.h"
#include "SendPages.h"

#include "sender/SenderController.h"
#include "sender/SenderState.h"
#include "shell/ui/FontBar.h"
#include "shell/ui/TFrmLarksp.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTextEdit>

namespace lark::sender::ui {

SenderView::SenderView(shell::TFrmLarksp& window, SenderState& state, SenderController& controller)
    : QObject(&window), m_w(window), m_state(state), m_ctl(controller)
{
    // Both build steps must run before the connect steps, which dereference the widgets they
    // create.
    buildPanel17();
    buildTab();
    connectList();
    connectTab();
    rebuildAttachmentView();
}

double SenderView::f() const
{
    return m_w.ctx().CFunc();
}

void SenderView::showMode(bool on)
{
    if (on) {
        // Any open menu closes.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        m_w.Panel17->show();
        m_w.Panel17->raise();
        m_w.setTabVisible(m_w.TabSheet8, true);
        m_w.showPage(m_w.TabSheet8);
        m_w.Editor->hide();
        Panel18->setFixedHeight(98);
        // The width rules run again with the current widths, so button visibility matches the
        // panels as shown.
        layoutAddressPanel(Panel10->width());
        layoutAttachmentHeader(Panel13->width());
    } else {
        m_w.Panel17->hide();
        m_w.setTabVisible(m_w.TabSheet8, false);
        m_w.Editor->show();
    }
}

void SenderView::layoutAddressPanel(int width)
{
    const double k = f();
    // Hidden one after another as the panel narrows.
    const std::pair<QPushButton*, int> steps[] = {{Button4, 560}, {Button6, 530}, {Button8, 460},
                                                  {Button14, 400}, {Button15, 350}, {Button3, 300}};
    // A button hides only if the one before it did, so they go in order Del, Up, Down, 読込, 保存,
    // クリア; at f() = 1 and width 500, Del and Up hide while Down and the rest stay.
    bool previousHidden = true;
    for (const auto& [b, limit] : steps) {
        const bool hide = previousHidden && width < int(limit * k);
        b->setVisible(!hide);
        previousHidden = hide;
    }
}

void SenderView::layoutAttachmentHeader(int width)
{
    // At f() = 1 and width 160, 添付読込 hides (below 190) while Del stays (at least 140).
    Button21->setVisible(width >= int(190 * f()));
    Button25->setVisible(width >= int(140 * f()));
}

void SenderView::layoutHeaderPanel(int width)
{
    if (!m_w.ctx().actions().checked(QStringLiteral("MLSender")))
        return;
    const double k = f();
    Panel18->setFixedHeight(int(98 * k));
    // At f() = 1 and width 230, 読込 hides while 保存 and クリア show.
    if (width >= int(260 * k)) {
        Button22->show();
        Button23->show();
        Button24->show();
    } else if (width >= int(220 * k)) {
        Button22->hide();
        Button23->show();
        Button24->show();
    } else if (width >= int(180 * k)) {
        Button22->hide();
        Button23->hide();
        Button24->show();
    } else if (width >= int(140 * k)) {
        // left as they are
    } else {
        Button22->hide();
        Button23->hide();
        Button24->hide();
    }
}

bool SenderView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    // Drag events on the attachment pane or its list viewport return handleDrop's result, which
    // consumes them.
    if (watched == Panel22 || (ListView3 && watched == ListView3->viewport())) {
        if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop)
            return handleDrop(event);
    }
    if (t == QEvent::Resize) {
        const int w = static_cast<QResizeEvent*>(event)->size().width();
        if (watched == Panel10)
            layoutAddressPanel(w);
        else if (watched == Panel13)
            layoutAttachmentHeader(w);
        else if (watched == m_w.TabSheet8)
            layoutHeaderPanel(Panel18->width() > 0 ? qMin(Panel18->width(), w) : w);
    }
    if (watched == CheckListBox1 && t == QEvent::FocusIn)
        Button4->setEnabled(true); // entering the list enables "Del"
    if (MEditor && watched == MEditor->viewport() && (t == QEvent::MouseMove || t == QEvent::Enter)) {
        // Printing, both the EditorPrint action and the window's Doc1 menu item, is enabled only
        // while the body has text.
        const bool hasText = !m_state.body.isEmpty();
        m_w.ctx().actions().enable(QStringLiteral("EditorPrint"), hasText);
        for (QAction* a : m_w.PopupMenu2->actions())
            if (a->objectName() == QLatin1String("Doc1"))
                a->setEnabled(hasText);
    }
    return QObject::eventFilter(watched, event);
}

void installSenderUi(shell::TFrmLarksp& window)
{
    shell::AppContext& ctx = window.ctx();
    SenderState& state = SenderState::of(ctx);
    // Settings are loaded into the state before the controller and view read it.
    state.load(ctx);
    auto* controller = new SenderController(ctx, state, &window);
    auto* view = new SenderView(window, state, *controller);
    controller->showMode = [view](bool on) { view->showMode(on); };
    // The font bar and the caret display follow the body editor while the mode is on.
    auto* fontTarget = new BodyFontTarget(view->MEditor, view);
    window.fontBar()->setSenderTarget(fontTarget);
    window.fontBar()->watchEditor(view->MEditor);
    // Created after the view, since the send pages take it.
    installSendPages(window, *view, state);

    shell::ActionList& a = ctx.actions();
    QObject::connect(a.get(QStringLiteral("MLSender")), &QAction::triggered, controller,
                     [controller] { controller->MLSenderExecute(); });
    // Others leave the mode (connecting to the database) after unchecking the action.
    ctx.leaveSenderMode = [view] { view->showMode(false); };

    // Close: the fields and check marks go with the settings, then the side files.
    QObject::connect(&window, &shell::TFrmLarksp::closing, controller, [&ctx, &state] {
        // Without common_ConfigFlg nothing is written at close.
        if (!ctx.common_ConfigFlg)
            return;
        state.copyIntoSettings(ctx);
        state.writeSideFiles(ctx);
    });
}

} // namespace lark::sender::ui
