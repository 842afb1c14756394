/*
 * Keeps one QListWidget in step with one attachment list of the MessageDisplay. Display signals
 * rebuild the items or move the selection. The widget's selection, double-click, mouse-leave and
 * context menu call into AttachmentActions. The m_syncing flag, together with QSignalBlocker,
 * keeps changes that come from the display from being sent back as user choices. The context menu
 * holds copies of the window's actions, looked up by name in the AppContext, that mirror their
 * enabled state and trigger them.
 */
#include "AttachmentListBinder.h"

#include <QAction>
#include <QEvent>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>

namespace lark::intake::ui {

AttachmentListBinder::AttachmentListBinder(int list, QListWidget* widget, shell::AppContext& ctx,
                                           MessageDisplay& display, AttachmentActions& actions, QObject* parent)
    : QObject(parent), m_list(list), m_widget(widget), m_ctx(ctx), m_display(display), m_actions(actions)
{
    // The menu is built before the context-menu signal is connected, so the popup handler below
    // always has an m_menu to show.
    buildMenu();
    m_widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets eventFilter see the widget's Leave event.
    m_widget->installEventFilter(this);

    connect(&m_display, &MessageDisplay::listChanged, this, [this](int l) {
        if (l == m_list)
            rebuild();
    });
    connect(&m_display, &MessageDisplay::selectionChanged, this, [this](int l, int index) {
        if (l == m_list)
            showSelection(index);
    });
    connect(m_widget, &QListWidget::itemSelectionChanged, this, &AttachmentListBinder::forwardSelection);
    connect(m_widget, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Only ListView1 has a double-click action; a double-click in the second list does
        // nothing.
        if (m_list != 1 || !item)
            return;
        // When the clicked row is not yet the display's selection, it is selected first, so the
        // double-click action works on that row.
        if (m_display.selectedIndex(1) != m_widget->row(item))
            m_actions.ListView1SelectItem(m_widget->row(item));
        m_actions.ListView1DblClick();
    });
    connect(m_widget, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_menu->popup(m_widget->viewport()->mapToGlobal(p));
    });
    // Fills the widget at once from the entries the display holds now, since listChanged only
    // announces later changes.
    rebuild();
}

void AttachmentListBinder::buildMenu()
{
    m_menu = new QMenu(m_widget);
    m_menu->setObjectName(QStringLiteral("pmAttachments%1").arg(m_list));
    for (const MenuEntry& entry : attachmentMenu(m_list)) {
        QAction* target = m_ctx.actions().get(entry.action);
        auto* item = new QAction(entry.caption, m_menu);
        item->setObjectName(entry.action);
        // The shortcut is shown; the window's action carries it.
        item->setShortcut(target->shortcut());
        // With a widget shortcut context, the copy reacts only while the menu itself has focus, so
        // a key press elsewhere is left to the window's action.
        item->setShortcutContext(Qt::WidgetShortcut);
        // The copy's enabled state starts as the target's and follows each later change of it.
        auto sync = [item, target] { item->setEnabled(target->isEnabled()); };
        sync();
        connect(target, &QAction::changed, item, sync);
        // Choosing the copy triggers the window's action, so the menu and the shortcut run the
        // same handler.
        connect(item, &QAction::triggered, target, [target] { target->trigger(); });
        m_menu->addAction(item);
    }
}

void AttachmentListBinder::rebuild()
{
    m_syncing = true;
    {
        const QSignalBlocker block(m_widget);
        const QList<ListEntry>& entries = m_display.entries(m_list);
        // Entries are only ever appended until the list is emptied: the items already shown
        // stay, so filling a long list one entry at a time is not quadratic.
        int kept = m_widget->count();
        // With 5 items shown and 3 entries, the widget is cleared. With 3 items shown and the
        // third caption equal to entries[2], the items stay and entries[3] onward are appended.
        // Checking the last caption catches a list that was emptied and refilled with other files.
        if (kept > entries.size() || (kept > 0 && m_widget->item(kept - 1)->text() != entries[kept - 1].caption)) {
            m_widget->clear();
            kept = 0;
        }
        const auto details = m_display.fileDetails(m_list);
        if (details)
            m_widget->setIconSize(QSize(details->iconSize(), details->iconSize()));
        // Icons of the kept items are redone only when the details object changed (another
        // pointer, or appearing or going away) or its revision moved. New items get their icons
        // below in any case.
        const bool iconsRefreshed = details.get() != m_iconSource || (details && details->revision() != m_iconRevision);
        m_iconSource = details.get();
        m_iconRevision = details ? details->revision() : 0;
        // Without details, or when the entry's image is null, the item gets an empty icon, so a
        // stale one is cleared.
        auto setIcon = [&details](QListWidgetItem* item, const ListEntry& entry) {
            if (details && !details->image(entry.imageIndex).isNull())
                item->setIcon(QIcon(details->image(entry.imageIndex)));
            else
                item->setIcon(QIcon());
        };
        if (iconsRefreshed)
            for (int i = 0; i < kept; ++i)
                setIcon(m_widget->item(i), entries[i]);
        for (qsizetype i = kept; i < entries.size(); ++i) {
            auto* item = new QListWidgetItem(entries[i].caption, m_widget);
            item->setToolTip(entries[i].caption);
            setIcon(item, entries[i]);
        }
    }
    m_syncing = false;
    // The selection is applied again because clear() and the new items drop it; showSelection sets
    // m_syncing itself.
    showSelection(m_display.selectedIndex(m_list));
}

void AttachmentListBinder::showSelection(int index)
{
    m_syncing = true;
    {
        const QSignalBlocker block(m_widget);
        // An index out of range, such as -1 or a row not yet added, clears both the selection and
        // the current row.
        if (index >= 0 && index < m_widget->count()) {
            m_widget->setCurrentRow(index);
        } else {
            m_widget->clearSelection();
            m_widget->setCurrentRow(-1);
        }
    }
    m_syncing = false;
}

void AttachmentListBinder::forwardSelection()
{
    // Skips selection changes that the binder makes itself while it updates the widget.
    if (m_syncing)
        return;
    const QList<QListWidgetItem*> chosen = m_widget->selectedItems();
    // An empty selection is passed on as row -1.
    const int row = chosen.isEmpty() ? -1 : m_widget->row(chosen.first());
    if (m_list == 1)
        m_actions.ListView1SelectItem(row);
    else
        m_actions.ListView2SelectItem(row);
}

bool AttachmentListBinder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Leave) {
        if (m_list == 1)
            m_actions.ListView1MouseLeave();
        else
            m_actions.ListView2MouseLeave();
    }
    // The event is never consumed, so the widget still gets its Leave.
    return QObject::eventFilter(watched, event);
}

} // namespace lark::intake::ui
