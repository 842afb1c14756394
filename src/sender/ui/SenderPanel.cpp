// Panel17: the address entry, the recipient list with its buttons and the files to attach.
#include "SenderUi.h"
#include "SenderButtons.h"

#include "intake/FileAssociationDetails.h"
#include "sender/SenderController.h"
#include "sender/SenderState.h"
#include "shell/ui/TFrmLarksp.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::sender::ui {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return senderButton(parent, name, caption);
}

// The four-line hint of the address entry.
QString addressHint()
{
    return QStringLiteral("\u201D宛先名\" <メールアドレス>") + QStringLiteral("\r\n") +
           QStringLiteral("(オプションのシンボル)\u3000") + QStringLiteral("\r\n") +
           QStringLiteral("  >J : ISO-2022-JP\u3000Encode") + QStringLiteral("\r\n") +
           QStringLiteral("  >U : UTF-8 Encode");
}

// Collects the local paths of the dragged URLs; a null mime object or one without URLs yields an
// empty list, and non-local URLs such as web links are skipped, so a drag of only those counts as
// empty.
QStringList localFiles(const QMimeData* m)
{
    QStringList out;
    if (!m || !m->hasUrls())
        return out;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile())
            out << u.toLocalFile();
    return out;
}

} // namespace

// Builds the upper panel as a horizontal splitter of the address pane Panel10 and the attachment
// pane Panel22; the event filters installed here route resizes, list focus and drops back to
// SenderView::eventFilter.
void SenderView::buildPanel17()
{
    QWidget* host = m_w.Panel17;
    host->setAutoFillBackground(true);
    auto* outer = new QHBoxLayout(host);
    outer->setContentsMargins(2, 2, 2, 2);
    Panel17Split = new QSplitter(Qt::Horizontal, host);
    Panel17Split->setObjectName(QStringLiteral("Panel17Split"));
    // With collapsing off, dragging the handle stops at each pane's minimum width (120 and 100)
    // instead of hiding a pane.
    Panel17Split->setChildrenCollapsible(false);
    outer->addWidget(Panel17Split);

    Panel10 = new QWidget(Panel17Split);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setMinimumWidth(120);
    auto* l10 = new QVBoxLayout(Panel10);
    l10->setContentsMargins(0, 0, 0, 0);
    l10->setSpacing(2);
    auto* entryRow = new QHBoxLayout;
    Edit12 = new QLineEdit(Panel10);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    Edit12->setToolTip(addressHint());
    Button18 = button(Panel10, "Button18", QStringLiteral("追加"));
    // Stays off until the controller's addEnabledFor accepts the text typed into Edit12.
    Button18->setEnabled(false);
    entryRow->addWidget(Edit12, 1);
    entryRow->addWidget(Button18);
    l10->addLayout(entryRow);
    CheckListBox1 = new QListView(Panel10);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // The view shows the state's recipient model itself, so changes made by the controller appear
    // without any copying here.
    CheckListBox1->setModel(&m_state.recipients);
    CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    CheckListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CheckListBox1->installEventFilter(this);
    l10->addWidget(CheckListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    Button4 = button(Panel10, "Button4", QStringLiteral("Del"));
    Button6 = button(Panel10, "Button6", QStringLiteral("Up"));
    Button8 = button(Panel10, "Button8", QStringLiteral("Down"));
    Button17 = button(Panel10, "Button17", m_state.checkAllCaption());
    Button17->setToolTip(QStringLiteral("全選択および選択解除をおこないます"));
    Button27 = button(Panel10, "Button27", QStringLiteral("規定のアプリで編集"));
    Button14 = button(Panel10, "Button14", QStringLiteral("読込"));
    Button15 = button(Panel10, "Button15", QStringLiteral("保存"));
    Button3 = button(Panel10, "Button3", QStringLiteral("クリア"));
    // Del, Up and Down start disabled because no row is selected yet; a click on a row sets Up and
    // Down, and focus entering the list turns Del on.
    for (QPushButton* b : {Button4, Button6, Button8})
        b->setEnabled(false);
    for (QPushButton* b : {Button4, Button6, Button8, Button17, Button27, Button14, Button15, Button3})
        buttons->addWidget(b); // never narrower than their captions: the width rules hide them
    buttons->addStretch(1);
    l10->addLayout(buttons);
    // Resize events of Panel10 drive layoutAddressPanel, which hides list buttons as the pane
    // narrows.
    Panel10->installEventFilter(this);

    Panel22 = new QWidget(Panel17Split);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    Panel22->setMinimumWidth(100);
    auto* l22 = new QVBoxLayout(Panel22);
    l22->setContentsMargins(0, 0, 0, 0);
    l22->setSpacing(2);
    Panel13 = new QWidget(Panel22);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    auto* l13 = new QHBoxLayout(Panel13);
    l13->setContentsMargins(0, 0, 0, 0);
    Button21 = button(Panel13, "Button21", QStringLiteral("添付読込"));
    Button25 = button(Panel13, "Button25", QStringLiteral("Del"));
    l13->addStretch(1);
    l13->addWidget(Button21);
    l13->addWidget(Button25);
    l22->addWidget(Panel13);
    Panel13->installEventFilter(this);
    ListView3 = new QListWidget(Panel22);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setViewMode(QListView::IconMode);
    ListView3->setResizeMode(QListView::Adjust);
    ListView3->setMovement(QListView::Static);
    ListView3->setWordWrap(true);
    ListView3->setGridSize(QSize(110, 76));
    ListView3->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l22->addWidget(ListView3, 1);
    // The drop target: the panel and its list take file drops while the sender mode is on.
    Panel22->setAcceptDrops(true);
    ListView3->setAcceptDrops(true);
    // The list's drag events arrive at its viewport, so the viewport needs drops enabled and its
    // own filter as well as the list widget.
    ListView3->viewport()->setAcceptDrops(true);
    Panel22->installEventFilter(this);
    ListView3->viewport()->installEventFilter(this);

    Panel17Split->addWidget(Panel10);
    Panel17Split->addWidget(Panel22);
    // Extra width is shared 3 to 2: 50 more pixels give about 30 to the address pane and 20 to the
    // attachments.
    Panel17Split->setStretchFactor(0, 3);
    Panel17Split->setStretchFactor(1, 2);
}

int SenderView::selectedRow() const
{
    // The list is single-selection, so the first selected index is the only one.
    const QModelIndexList sel = CheckListBox1->selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
}

void SenderView::selectRow(int row)
{
    // Any row outside the model, including -1 for no row, clears the selection instead of
    // selecting.
    if (row < 0 || row >= m_state.recipients.count()) {
        CheckListBox1->clearSelection();
        return;
    }
    const QModelIndex i = m_state.recipients.index(row);
    CheckListBox1->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    CheckListBox1->setCurrentIndex(i);
}

void SenderView::connectList()
{
    connect(Edit12, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            CheckListBox1->clearSelection();
        // The add button is turned on when the controller accepts the text; this handler only ever
        // enables it.
        if (m_ctl.addEnabledFor(t))
            Button18->setEnabled(true);
    });
    connect(Button18, &QPushButton::clicked, this, [this] { m_ctl.Button18Click(Edit12->text()); });
    connect(CheckListBox1, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (!i.isValid())
            return;
        // Clicking a row copies its entry into Edit12 and sets Up and Down by position: with 4
        // rows, row 0 leaves Up off and row 3 leaves Down off.
        Edit12->setText(m_state.recipients.entry(i.row()));
        Button6->setEnabled(i.row() > 0);
        Button8->setEnabled(i.row() < m_state.recipients.count() - 1);
    });
    connect(Button4, &QPushButton::clicked, this, [this] {
        // Disabled while the controller removes the selected row; selectedRow() gives -1 when
        // nothing is selected, and the controller receives that value as it is.
        Button4->setEnabled(false);
        m_ctl.Button4Click(selectedRow());
        Button4->setEnabled(true);
    });
    connect(Button6, &QPushButton::clicked, this, [this] {
        Button6->setEnabled(false);
        const int row = selectedRow();
        if (row < 0)
            return;
        // The controller returns the row's new position: moving row 3 up returns 2, which is
        // reselected and keeps Up on since 2 > 0; Down is turned on because a row moved up has one
        // below it.
        const int now = m_ctl.Button6Click(row);
        selectRow(now);
        Button6->setEnabled(now > 0);
        Button8->setEnabled(true);
    });
    connect(Button8, &QPushButton::clicked, this, [this] {
        Button8->setEnabled(false);
        const int row = selectedRow();
        if (row < 0)
            return;
        const int now = m_ctl.Button8Click(row);
        selectRow(now);
        // With 5 rows, moving row 3 down returns 4, and Down turns off since 4 equals the last
        // index 5 - 1.
        Button8->setEnabled(now < m_state.recipients.count() - 1);
        Button6->setEnabled(true);
    });
    connect(Button17, &QPushButton::clicked, this, [this] {
        // The selection is cleared before the controller toggles the check marks; the new caption
        // comes back through checkAllCaptionChanged.
        CheckListBox1->clearSelection();
        m_ctl.Button17Click();
    });
    connect(&m_state, &SenderState::checkAllCaptionChanged, Button17, &QPushButton::setText);
    connect(Button3, &QPushButton::clicked, this, [this] { m_ctl.Button3Click(); });
    connect(Button14, &QPushButton::clicked, this, [this] {
        Button14->setEnabled(false);
        m_ctl.Button14Click();
        Button14->setEnabled(true);
    });
    connect(Button15, &QPushButton::clicked, this, [this] { m_ctl.Button15Click(); });
    connect(Button27, &QPushButton::clicked, this, [this] {
        Button27->setEnabled(false);
        m_ctl.Button27Click();
        Button27->setEnabled(true);
    });
    connect(&m_ctl, &SenderController::listReloaded, CheckListBox1, &QListView::clearSelection);

    connect(Button21, &QPushButton::clicked, this, [this] { m_ctl.Button21Click(); });
    connect(Button25, &QPushButton::clicked, this, [this] {
        // Rows are read from the selected items under extended selection, so several attachments
        // can go in one click; with none selected nothing is removed.
        QList<int> rows;
        for (QListWidgetItem* it : ListView3->selectedItems())
            rows << ListView3->row(it);
        if (rows.isEmpty())
            return;
        Button25->setEnabled(false);
        m_state.attachments.removeRows(rows);
        Button25->setEnabled(true);
    });
    // Every change signal of the attachment list rebuilds the icon view from scratch.
    connect(&m_state.attachments, &AttachmentFiles::changed, this, &SenderView::rebuildAttachmentView);
}

void SenderView::rebuildAttachmentView()
{
    ListView3->clear();
    // A new icon lookup for the list, each part's extension registered in order.
    intake::TFileAssociationDetails icons(m_w.ctx().CDpi);
    ListView3->setIconSize(QSize(icons.iconSize(), icons.iconSize()));
    const QList<AttachmentFile>& files = m_state.attachments.files();
    for (int i = 0; i < files.size(); ++i) {
        const AttachmentFile& f = files[i];
        // The lookup's images are read by position, so each file is added in row order and
        // image(i) belongs to the file at row i.
        icons.AddFile(f.fileName);
        icons.GetFileIconsAndDescriptions();
        auto* item = new QListWidgetItem(QIcon(icons.image(i)), f.fileName, ListView3);
        item->setData(Qt::UserRole, f.contentType);     // first sub-column
        item->setData(Qt::UserRole + 1, f.path);        // second sub-column
        item->setToolTip(f.contentType + QLatin1Char('\n') + f.path);
    }
}

bool SenderView::handleDrop(QEvent* event)
{
    // Drops are taken only while the MLSender action is checked; otherwise every drag is refused.
    const bool on = m_w.ctx().actions().checked(QStringLiteral("MLSender"));
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!on || localFiles(e->mimeData()).isEmpty()) {
            e->ignore();
            // Returning true consumes the event, so the list widget's own drag handling never sees
            // it, whether accepted or ignored.
            return true;
        }
        // A proposed link stays a link; any other action, such as move, becomes a copy.
        e->setDropAction(e->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
        e->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // The mode is checked again at drop time, so a drop with the mode off is ignored like one
        // with no local files.
        const QStringList files = on ? localFiles(e->mimeData()) : QStringList();
        if (files.isEmpty()) {
            e->ignore();
            return true;
        }
        e->setDropAction(e->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
        e->accept();
        // Added after the drag has ended.
        QTimer::singleShot(0, this, [this, files] { m_ctl.addAttachmentFiles(files); });
        return true;
    }
    default:
        return false;
    }
}

} // namespace lark::sender::ui
