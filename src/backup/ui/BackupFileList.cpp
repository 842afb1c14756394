/*
 * Builds one folder's listing into a four-column item model (name, modified time, type, size) that
 * is shared by an icon list view and a detail tree view stacked on top of each other. setViewStyle
 * picks which view is visible and sets up the list view for styles 0 to 2. fill clears and
 * rebuilds the model, folders first and then files filtered by maskMatches, and stores each row's
 * absolute path and folder flag in custom roles on the name column. entries, selectedEntry and
 * activated read those roles back. The event filter on both views and their viewports turns focus
 * changes and double-clicks on empty space into signals.
 */
#include "BackupFileList.h"

#include "backup/FileMask.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QTreeView>

namespace lark::backup::ui {

namespace {
// Custom data roles on the column 0 items; FolderRole follows PathRole, so it is Qt::UserRole + 2.
enum Role { PathRole = Qt::UserRole + 1, FolderRole };

QString sizeText(qint64 bytes)
{
    // Rounds up to whole kilobytes, so 0 bytes gives 0 KB, 1 and 1024 give 1 KB, and 1025 gives 2
    // KB; the number is grouped by the system locale.
    return QLocale::system().toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}
} // namespace

BackupFileList::BackupFileList(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("sListView"));
    // Four headers for the four items that fill appends per row, so columnCount is 4.
    m_model.setHorizontalHeaderLabels({QStringLiteral("名前"), QStringLiteral("更新日時"), QStringLiteral("種類"),
                                       QStringLiteral("サイズ")});
    m_icons = new QListView(this);
    m_icons->setObjectName(QStringLiteral("sListViewIcons"));
    m_icons->setModel(&m_model);
    m_icons->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_icons->setSelectionMode(QAbstractItemView::SingleSelection);
    m_icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Adjust lays the items out again on resize so wrapping follows the width, and Static keeps
    // the user from dragging icons around.
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    m_details = new QTreeView(this);
    m_details->setObjectName(QStringLiteral("sListViewDetails"));
    m_details->setModel(&m_model);
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setAllColumnsShowFocus(true);
    m_details->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_details->setSelectionMode(QAbstractItemView::SingleSelection);
    m_details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_details->setUniformRowHeights(true);
    m_details->header()->setStretchLastSection(false);
    addWidget(m_icons);
    addWidget(m_details);
    // Mouse events arrive at a view's viewport, not at the view, so the filter is installed on
    // both: focus is read from the view and double-clicks from the viewport.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_details)}) {
        connect(v, &QAbstractItemView::doubleClicked, this, &BackupFileList::activated);
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
    }
    // One selection for both views.
    m_details->setSelectionModel(m_icons->selectionModel());
    // Starts in the large-icon style, which also sets m_style.
    setViewStyle(0);
}

void BackupFileList::fill(const QString& folder, bool maskOn, const QStringList& maskLines)
{
    // The old rows go first, so a folder that cannot be read leaves an empty list, with m_folder
    // still set to folder.
    clearList();
    m_folder = folder;
    const QDir dir(folder);
    // Static, so the icon provider and the MIME database are built once and reused by every fill.
    static const QFileIconProvider icons;
    static const QMimeDatabase mimes;
    // Hidden folders are listed and . and .. are not; both lists are sorted by name ignoring case,
    // and folders are never filtered by the masks.
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                    QDir::Name | QDir::IgnoreCase);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
    auto addRow = [this](const QFileInfo& fi, const QIcon& icon, const QString& type, bool isFolder) {
        auto* name = new QStandardItem(icon, fi.fileName());
        name->setData(fi.absoluteFilePath(), PathRole);
        name->setData(isFolder, FolderRole);
        name->setToolTip(fi.absoluteFilePath());
        auto* date = new QStandardItem(fi.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        auto* kind = new QStandardItem(type);
        auto* size = new QStandardItem(isFolder ? QString() : sizeText(fi.size()));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model.appendRow({name, date, kind, size});
    };
    for (const QFileInfo& fi : folders)
        addRow(fi, icons.icon(QFileIconProvider::Folder), QStringLiteral("ファイル フォルダー"), true);
    for (const QFileInfo& fi : files) {
        // With maskOn false, maskLines is not looked at and every file is listed.
        if (maskOn && !maskMatches(maskLines, fi.fileName()))
            continue;
        // The type is guessed from the file name's extension alone, not from the contents.
        const QMimeType mt = mimes.mimeTypeForFile(fi, QMimeDatabase::MatchExtension);
        QIcon icon = QIcon::fromTheme(mt.iconName());
        // When the desktop theme has no icon for the MIME type, the provider's icon for the file
        // itself is used.
        if (icon.isNull())
            icon = icons.icon(fi);
        // A type the desktop does not know reads like the shell's "FDB ファイル".
        const QString type = (mt.isDefault() && !fi.suffix().isEmpty())
                                 ? fi.suffix().toUpper() + QStringLiteral(" ファイル")
                                 : mt.comment();
        addRow(fi, icon, type, false);
    }
}

void BackupFileList::clearList()
{
    // Removes every row but keeps the columns and header labels; m_folder is not reset.
    m_model.removeRows(0, m_model.rowCount());
}

QList<ListEntry> BackupFileList::entries() const
{
    QList<ListEntry> out;
    for (int r = 0; r < m_model.rowCount(); ++r) {
        const QStandardItem* it = m_model.item(r, 0);
        out << ListEntry{it->data(PathRole).toString(), it->data(FolderRole).toBool()};
    }
    return out;
}

std::optional<ListEntry> BackupFileList::selectedEntry() const
{
    // This is the selection model that both views share, so it gives the selection in any style;
    // single selection means at most one row, and the first one is taken.
    const QModelIndexList rows = m_icons->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return std::nullopt;
    const QStandardItem* it = m_model.itemFromIndex(rows.first());
    return ListEntry{it->data(PathRole).toString(), it->data(FolderRole).toBool()};
}

QStringList BackupFileList::names() const
{
    QStringList out;
    for (int r = 0; r < m_model.rowCount(); ++r)
        out << m_model.item(r, 0)->text();
    return out;
}

QAbstractItemView* BackupFileList::currentView() const
{
    // Only style 3 uses the detail tree; styles 0 to 2 all use the list view.
    return m_style == 3 ? static_cast<QAbstractItemView*>(m_details) : m_icons;
}

void BackupFileList::setViewStyle(int style)
{
    // Out-of-range styles are clamped, so -1 becomes 0 and 7 becomes 3.
    m_style = qBound(0, style, 3);
    switch (m_style) {
    case 0: // large icons
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(96, 72));
        m_icons->setWordWrap(true);
        break;
    case 1: // small icons: side by side, in rows
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(150, 22));
        m_icons->setWordWrap(false);
        break;
    case 2: // list: in columns, top to bottom
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        // An empty grid size lets each item take its own width, so the columns fit the names.
        m_icons->setGridSize(QSize());
        m_icons->setWordWrap(false);
        break;
    // Style 3 needs no list view setup, because the detail tree is shown instead.
    default:
        break;
    }
    setCurrentWidget(m_style == 3 ? static_cast<QWidget*>(m_details) : m_icons);
}

void BackupFileList::storeColumnWidths(std::array<int, 17>& widths, int columnNum) const
{
    const int n = columnCount();
    // Nothing is stored outside the details style, with two or fewer columns, or when the model
    // has more columns than columnNum; with the four columns here and a columnNum of 4, all four
    // widths are stored.
    if (m_style != 3 || n <= 2 || n > columnNum)
        return;
    for (int c = 0; c < n && c < 17; ++c)
        widths[c] = m_details->header()->sectionSize(c);
}

void BackupFileList::restoreColumnWidths(const std::array<int, 17>& widths, int columnNum)
{
    const int n = columnCount();
    if (m_style != 3 || n <= 2 || n > columnNum)
        return;
    for (int c = 0; c < n && c < 17; ++c)
        if (widths[c] > 0)
            m_details->header()->resizeSection(c, widths[c]);
}

void BackupFileList::activated(const QModelIndex& index)
{
    // Column 0 of the clicked row is read, so a double-click on any column gives the same path.
    const QStandardItem* it = m_model.item(index.row(), 0);
    if (!it)
        return;
    const QString path = it->data(PathRole).toString();
    if (it->data(FolderRole).toBool())
        emit folderActivated(path);
    else
        emit fileActivated(path);
}

bool BackupFileList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_icons || watched == m_details))
        emit focusLost();
    else if (event->type() == QEvent::FocusIn && (watched == m_icons || watched == m_details))
        emit focusGained();
    else if (event->type() == QEvent::MouseButtonDblClick &&
             (watched == m_icons->viewport() || watched == m_details->viewport())) {
        auto* view = watched == m_icons->viewport() ? static_cast<QAbstractItemView*>(m_icons) : m_details;
        const auto* me = static_cast<QMouseEvent*>(event);
        // On an item the view's doubleClicked signal leads to activated, so only a double-click
        // where no item lies emits emptyAreaDoubleClicked.
        if (!view->indexAt(me->position().toPoint()).isValid())
            emit emptyAreaDoubleClicked();
    }
    // The event is never consumed here, so the views still handle it.
    return QStackedWidget::eventFilter(watched, event);
}

} // namespace lark::backup::ui
