/*
 * Builds two list widgets side by side in a horizontal splitter inside the given panel: the left
 * one with Del and Clear buttons and a pop-up menu, and the right one for results. User actions
 * pass the row numbers selected in the left list to BackupTool. Each stateChanged from the tool
 * renders both lists again from the state's selection names and results.
 */
#include "BackupLists.h"

#include "backup/BackupTool.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace lark::backup::ui {

// The object is parented to panel, so it is deleted with the panel, and every widget it builds is
// a child of panel.
BackupLists::BackupLists(BackupTool& tool, QWidget* panel) : QObject(panel), m_tool(tool)
{
    setObjectName(QStringLiteral("BackupLists"));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, panel);
    Splitter->setObjectName(QStringLiteral("Splitter10"));
    outer->addWidget(Splitter);

    auto* left = new QWidget(Splitter);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(2, 2, 2, 2);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("【処理前ファイル・リスト】"), left), 1);
    Button13 = new QPushButton(QStringLiteral("Del"), left);
    Button13->setObjectName(QStringLiteral("Button13"));
    Button12 = new QPushButton(QStringLiteral("Clear"), left);
    Button12->setObjectName(QStringLiteral("Button12"));
    head->addWidget(Button13);
    head->addWidget(Button12);
    lv->addLayout(head);
    JvListBox1 = new QListWidget(left);
    JvListBox1->setObjectName(QStringLiteral("JvListBox1"));
    JvListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv->addWidget(JvListBox1);

    auto* right = new QWidget(Splitter);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(2, 2, 2, 2);
    auto* rhead = new QLabel(QStringLiteral("【処理後ファイル・リスト】"), right);
    // The right heading is made as tall as the Del button so that both lists start at the same
    // height.
    rhead->setMinimumHeight(Button13->sizeHint().height());
    rv->addWidget(rhead);
    JvListBox2 = new QListWidget(right);
    JvListBox2->setObjectName(QStringLiteral("JvListBox2"));
    rv->addWidget(JvListBox2);

    // The pop-up menu; its shortcuts work while the list has the focus.
    PopupMenu = new QMenu(JvListBox1);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu4"));
    QAction* cut = PopupMenu->addAction(QStringLiteral("切り取り(&T)"));
    cut->setObjectName(QStringLiteral("Cut1"));
    cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    QAction* all = PopupMenu->addAction(QStringLiteral("すべてを削除(&A)"));
    all->setObjectName(QStringLiteral("DeleteAll1"));
    all->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // A menu's actions only answer shortcuts while some widget that is shown holds them, so they
    // are also added to the list; WidgetShortcut keeps Ctrl+A from firing anywhere else.
    for (QAction* act : {cut, all}) {
        act->setShortcutContext(Qt::WidgetShortcut);
        JvListBox1->addAction(act);
    }
    JvListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(JvListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(JvListBox1->viewport()->mapToGlobal(p)); });

    connect(cut, &QAction::triggered, this, [this] { m_tool.cutSelected(selectedRows()); });
    connect(all, &QAction::triggered, &m_tool, &BackupTool::deleteAll);
    connect(Button13, &QPushButton::clicked, this, [this] { m_tool.Button13Click(selectedRows()); });
    connect(Button12, &QPushButton::clicked, &m_tool, &BackupTool::Button12Click);
    connect(&m_tool, &BackupTool::stateChanged, this, &BackupLists::render);
    render();
}

QList<int> BackupLists::selectedRows() const
{
    QList<int> rows;
    // Row numbers, not items, are handed to the tool, so they index into the state's selection
    // names in the same order.
    for (const QListWidgetItem* it : JvListBox1->selectedItems())
        rows << JvListBox1->row(it);
    return rows;
}

void BackupLists::render()
{
    const BackupState& s = m_tool.state();
    // A list is rebuilt only when its shown text differs from the state, so a render that changes
    // nothing keeps the user's selection and scroll position.
    auto fill = [](QListWidget* list, const QStringList& names) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        if (shown == names)
            return;
        list->clear();
        list->addItems(names);
    };
    fill(JvListBox1, s.selection.names);
    fill(JvListBox2, s.results);
    // The result list is redrawn after each name of a run.
    JvListBox2->repaint();
}

} // namespace lark::backup::ui
