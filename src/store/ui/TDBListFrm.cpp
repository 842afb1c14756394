/*
 * Builds the list window around a table view over the data module's message list model. It
 * forwards the grid's clicks, key releases, header clicks and row changes to the ListWindowLogic
 * member. It also moves the same widget between a page of the main window's PageControl1 and a
 * top-level window of its own: isWindow() means floating, and a page index in PageControl1 means
 * docked. Dragging the list's own tab vertically off the bar runs floatOut, and the tab bar's
 * filtered mouse moves then carry the window until release. Release, and each pause of 300 ms
 * after a move, run dropCheck, which docks the window back over the tabs or hands a drop on the
 * tool bars to endDock. The constructor registers show and close callbacks in the shared context,
 * and the destructor clears them.
 */
#include "TDBListFrm.h"

#include "shell/AppContext.h"
#include "shell/ui/TFrmLarksp.h"
#include "store/DmLdb.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace lark::store::ui {

namespace {
const QString kDesignedCaption = QStringLiteral("DBList View");
// How far the pointer has to leave the tab bar before the dragged page comes out.
constexpr int kUndockDistance = 40;
} // namespace

// The widget is parented to the main window from the start, so until it is added to a tab it is a
// hidden child. WA_DeleteOnClose is off because a close only hides or redocks this same object;
// closeEvent ignores the event itself.
TDBListFrm::TDBListFrm(TDm_Ldb& dm, shell::TFrmLarksp& main)
    : QWidget(&main), m_dm(dm), m_main(main), m_logic(dm)
{
    setObjectName(QStringLiteral("DBListFrm"));
    setWindowTitle(kDesignedCaption);
    setFont(QFont(QStringLiteral("Meiryo UI"), 8));
    setAttribute(Qt::WA_DeleteOnClose, false);
    hide();

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // No proxy model sits between the grid and the model, so view column i is model column i;
    // applyColumnLayout and the settings' columns array rely on that.
    DBGrid1->setModel(&m_dm.FDTbl1());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->horizontalHeader()->setFont(QFont(QStringLiteral("Meiryo UI"), 8));
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->verticalHeader()->setVisible(true);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    ListCountLabel = new QLabel(this);
    ListCountLabel->setObjectName(QStringLiteral("ListCountLabel"));
    ListCountLabel->setContentsMargins(6, 2, 6, 2);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(DBGrid1);
    box->addWidget(ListCountLabel);

    MessageListModel& list = m_dm.FDTbl1();
    // After each reset of the model, the column layout is reapplied, the first row becomes current
    // and the label and indicator are refreshed, in that order. selectFirstRow looks at hidden
    // columns, so it has to run after applyColumnLayout.
    connect(&list, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        selectFirstRow();
        showListState();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        // Widths the user drags are written into the settings. m_applyingLayout suppresses the
        // echo while applyColumnLayout sets widths itself, a size of 0 (a column being hidden) is
        // ignored so the saved width survives, and columns at or past kListFieldCount have no
        // settings slot.
        if (!m_applyingLayout && size > 0 && i >= 0 && i < kListFieldCount)
            m_dm.ctx().settings.columns[i].width = size;
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The selection is cleared before titleClick runs. A failed Status is shown in an error
        // dialog, and the label and sort indicator are refreshed either way.
        DBGrid1->clearSelection();
        if (Status s = m_logic.titleClick(column); !s)
            m_dm.ctx().dialogs().error(s.errorText());
        showListState();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only a valid index moves the model's current row; an invalid one leaves the
                // model's row as it was.
                if (current.isValid())
                    m_dm.FDTbl1().setCurrentRow(current.row());
            });
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { m_logic.autoDisplay(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { m_logic.doubleClick(); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The grid's context menu is the main window's PopupMenu1, opened at the click point
        // mapped from viewport to screen coordinates.
        m_main.PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    DBGrid1->installEventFilter(this);

    // The pop-up's shortcuts work while the grid has the focus.
    addActions(m_main.PopupMenu1->actions());
    // Only the actions named S1 and S2 get a handler here. Each one runs its logic method and then
    // reapplies the grid font from the setting that method changes.
    for (QAction* a : m_main.PopupMenu1->actions()) {
        if (a->objectName() == QLatin1String("S1"))
            connect(a, &QAction::triggered, this, [this] {
                m_logic.S1Click();
                applyGridFont();
            });
        else if (a->objectName() == QLatin1String("S2"))
            connect(a, &QAction::triggered, this, [this] {
                m_logic.S2Click();
                applyGridFont();
            });
    }

    // This filter on the main window's tab bar drives the drag-out of the list tab; see
    // eventFilter.
    m_main.PageControl1->tabBar()->installEventFilter(this);
    // moveEvent restarts this single-shot timer, so dropCheck runs once, 300 ms after the floating
    // window stops moving, rather than on every move.
    m_dropTimer.setSingleShot(true);
    m_dropTimer.setInterval(300);
    connect(&m_dropTimer, &QTimer::timeout, this, &TDBListFrm::dropCheck);

    // Registers this widget with the shared context and the main window. The destructor clears
    // both callbacks, so a call through the context cannot reach a destroyed widget.
    shell::AppContext& ctx = m_dm.ctx();
    ctx.StartDocNum = 0;
    ctx.showListWindow = [this] { showDocked(); };
    ctx.closeListWindow = [this] { requestClose(); };
    m_main.listWindow = this;
    // The constructor applies the same state the modelReset handler sets, for the model's current
    // content, except that it does not select a row.
    applyColumnLayout();
    applyGridFont();
    showListState();
}

TDBListFrm::~TDBListFrm()
{
    // Empties the two callbacks the constructor set, so calls through the context after
    // destruction find empty functions.
    shell::AppContext& ctx = m_dm.ctx();
    ctx.showListWindow = nullptr;
    ctx.closeListWindow = nullptr;
}

bool TDBListFrm::isDocked() const
{
    // Docked means being a page of PageControl1, and a hidden tab still counts. indexOf takes a
    // non-const pointer, hence the cast.
    return m_main.PageControl1->indexOf(const_cast<TDBListFrm*>(this)) >= 0;
}

void TDBListFrm::applyColumnLayout()
{
    // The flag brackets the loop so the sectionResized signals raised by setColumnHidden and
    // setColumnWidth are not written back into the settings.
    m_applyingLayout = true;
    const auto& columns = m_dm.ctx().settings.columns;
    for (int i = 0; i < kListFieldCount; ++i) {
        DBGrid1->setColumnHidden(i, !columns[i].visible);
        if (columns[i].visible)
            DBGrid1->setColumnWidth(i, columns[i].width);
    }
    m_applyingLayout = false;
}

void TDBListFrm::applyGridFont()
{
    QFont f = DBGrid1->font();
    // qMax keeps the point size at 1 or more, so a setting of 0 or below never reaches
    // setPointSize (0 becomes 1).
    f.setPointSize(qMax(1, m_dm.ctx().settings.dLstFrmFntSize));
    DBGrid1->setFont(f);
}

void TDBListFrm::showListState()
{
    const MessageListModel& list = m_dm.FDTbl1();
    ListCountLabel->setText(listCountText(list.totalRows(), list.isFiltered(), list.isOpen()));
    // Finds the first view column whose field is the sort field, stopping there; with the sort
    // field on column 3 the loop ends with sorted = 3. With no match it stays -1, and
    // setSortIndicator(-1, ...) shows no indicator.
    int sorted = -1;
    for (int i = 0; i < kListFieldCount && sorted < 0; ++i)
        if (list.fieldOfColumn(i) == list.sort().field)
            sorted = i;
    DBGrid1->horizontalHeader()->setSortIndicator(sorted, list.sort().descending ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder);
}

void TDBListFrm::selectFirstRow()
{
    QAbstractItemModel* model = DBGrid1->model();
    // With an empty list nothing is selected, and the model's current row is left unchanged.
    if (model->rowCount() == 0)
        return;
    int column = 0;
    // Skips hidden columns so the current cell is a visible one; if every column is hidden it
    // stops at the last column. Example: 5 columns with 0 and 1 hidden gives column 2.
    while (column < model->columnCount() - 1 && DBGrid1->isColumnHidden(column))
        ++column;
    DBGrid1->setCurrentIndex(model->index(0, column));
    // The model row is also set directly, because setCurrentIndex emits currentRowChanged only
    // when the row actually changes.
    m_dm.FDTbl1().setCurrentRow(0);
}

void TDBListFrm::takeOutOfPageControl()
{
    const int i = m_main.PageControl1->indexOf(this);
    if (i >= 0)
        m_main.PageControl1->removeTab(i);
}

void TDBListFrm::showDocked()
{
    // Read before reparenting, because setParent with Qt::Widget makes isWindow() false.
    const bool wasFloating = isWindow();
    m_dropTimer.stop();
    if (wasFloating) {
        hide();
        // Turns the floating window back into a hidden child, so that addTab can place it in a
        // page.
        setParent(&m_main, Qt::Widget);
    }
    QTabWidget* pages = m_main.PageControl1;
    int i = pages->indexOf(this);
    // The tab is added only when it is missing; an existing tab, possibly hidden, is reused and
    // made visible.
    if (i < 0)
        i = pages->addTab(this, kListPageCaption);
    pages->setTabText(i, kListPageCaption);
    pages->setTabVisible(i, true);
    setWindowTitle(kListPageCaption);
    show();
    pages->setCurrentIndex(pages->count() - 1);
    // Only a move from floating to docked is reported to the logic; showing a page that was
    // already docked is not.
    if (wasFloating)
        endDock(DockHost::TabSheet);
}

void TDBListFrm::floatOut(const QPoint& globalPos)
{
    // Only a docked window can float out.
    if (!isDocked())
        return;
    // pageUndocked is called only when the list page was the active page.
    if (m_main.PageControl1->currentWidget() == this)
        m_logic.pageUndocked();
    takeOutOfPageControl();
    hide();
    // A window of its own with the system menu (close) only.
    setParent(&m_main, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
    const shell::Settings& s = m_dm.ctx().settings;
    // The floating size comes from the saved lstWidth and lstHeight. The pointer is kept at the
    // middle of the top edge, 10 pixels down, and eventFilter reuses m_dragOffset while the drag
    // goes on. Example: width 400 with the pointer at (900, 300) gives a top-left corner of (700,
    // 290).
    resize(s.lstWidth, s.lstHeight);
    m_dragOffset = QPoint(width() / 2, 10);
    move(globalPos - m_dragOffset);
    show();
    endDock(DockHost::Floating);
}

void TDBListFrm::endDock(DockHost host)
{
    // The logic decides, from the new host and the current size, whether to resize the window
    // (applied only when floating) or to close it. A close goes through requestClose, so the
    // closeQuery veto still applies.
    const EndDockResult r = m_logic.endDock(host, size());
    if (r.resizeTo && isWindow())
        resize(*r.resizeTo);
    if (r.close)
        requestClose();
}

void TDBListFrm::requestClose()
{
    // When closeQuery refuses, the close docks the window back instead of hiding it.
    if (!m_logic.closeQuery()) {
        showDocked();
        return;
    }
    // Stops a drop check that is still pending from the last move.
    m_dropTimer.stop();
    takeOutOfPageControl();
    hide();
    // A floating window becomes a hidden child of the main window again, so the next showDocked
    // starts from the docked state.
    if (isWindow())
        setParent(&m_main, Qt::Widget);
}

void TDBListFrm::dropCheck()
{
    // Returns when the window is docked or hidden, or while the tab drag still holds the pointer;
    // the release handler calls this again once that drag ends.
    if (!isWindow() || !isVisible() || m_floatDrag)
        return;
    // The point the user holds: the middle of the title bar.
    const QRect frame = frameGeometry();
    // titleHeight is the height of the frame above the client area. The probe sits half of that
    // below the frame top, but at least 5 pixels down. Example: frame top 100 and client top 130
    // give a probe y of 115.
    const int titleHeight = geometry().top() - frame.top();
    const QPoint probe(frame.center().x(), frame.top() + qMax(5, titleHeight / 2));
    QTabWidget* pages = m_main.PageControl1;
    // The tab strip in screen coordinates: the full width of the page control and the height of
    // its tab bar.
    const QRect tabs(pages->mapToGlobal(QPoint(0, 0)), QSize(pages->width(), pages->tabBar()->height()));
    if (m_main.isVisible() && tabs.contains(probe)) {
        showDocked();
        return;
    }
    QRect bars;
    // The union of the main window's visible, non-floating tool bars; null bars are skipped. The
    // union stays an empty rectangle when none qualify, and an empty rectangle contains no point.
    for (QToolBar* bar : {m_main.ControlBar1, m_main.ButtonBar, m_main.FontBar})
        if (bar && bar->isVisible() && !bar->isFloating())
            bars = bars.united(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
    // A drop over the bar area hands the ControlBar host to the logic through endDock, which may
    // resize or close the window.
    if (m_main.isVisible() && bars.contains(probe))
        endDock(DockHost::ControlBar);
}

void TDBListFrm::closeEvent(QCloseEvent* e)
{
    // The window-system close is always ignored so the widget survives; requestClose then hides it
    // or docks it back.
    e->ignore();
    requestClose();
}

void TDBListFrm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Only activation changes of the visible floating window are handled here.
    if (e->type() != QEvent::ActivationChange || !isWindow() || !isVisible())
        return;
    // The active one of the two windows stays in front of the other.
    const bool active = isActiveWindow();
    // Exactly one of the two windows is kept on top: the list while it is active, the main window
    // otherwise.
    m_main.setStayOnTop(!active);
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, active);
}

void TDBListFrm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only floating sizes are passed to the logic; resizes of the docked page are not.
    if (isWindow())
        m_logic.floatingResized(size());
}

void TDBListFrm::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // Each move restarts the single-shot drop timer.
    if (isWindow() && isVisible())
        m_dropTimer.start();
}

bool TDBListFrm::eventFilter(QObject* watched, QEvent* event)
{
    // A key release in the grid, such as an arrow key moving the row, refreshes the auto display
    // the way a click does. Returning false lets the event still reach the grid.
    if (watched == DBGrid1 && event->type() == QEvent::KeyRelease) {
        m_logic.autoDisplay();
        return false;
    }
    QTabBar* tabBar = m_main.PageControl1->tabBar();
    if (watched != tabBar)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const int i = tabBar->tabAt(me->position().toPoint());
        // A press counts only when it is the left button on this widget's own tab.
        m_tabPressed = me->button() == Qt::LeftButton && i >= 0 && m_main.PageControl1->widget(i) == this;
        m_tabPressPos = me->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // After floatOut the tab bar still grabs the mouse, so its moves are turned into moves of
        // the floating window and consumed.
        if (m_floatDrag && (me->buttons() & Qt::LeftButton)) {
            move(me->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (!m_tabPressed || !(me->buttons() & Qt::LeftButton))
            break;
        const int y = me->position().toPoint().y();
        // Undocks once the pointer is more than kUndockDistance above or below the bar; with a
        // 24-pixel bar that means y < -40 or y > 64.
        if (y < -kUndockDistance || y > tabBar->height() + kUndockDistance) {
            m_tabPressed = false;
            floatOut(me->globalPosition().toPoint());
            // The tab bar keeps the pointer until the button is let go: the window follows it.
            m_floatDrag = isWindow();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // Release ends both the tab press and the float drag. Ending a float drag runs dropCheck
        // at once instead of waiting for the timer.
        m_tabPressed = false;
        if (m_floatDrag) {
            m_floatDrag = false;
            dropCheck();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lark::store::ui
