/*
 * Builds the backup tab's folder browser: a toolbar, the editable path box, a folder tree over a
 * QFileSystemModel and the BackupFileList, all reading and writing the tool's BackupState.
 * Navigation from the tree, the path box, the list or the toolbar ends in showFolder, which sets
 * currentFolder, moves the tree selection, rebuilds the path box and back button, then refills the
 * list and reports to the tool through fileListChanged. The constructor gives the tool callbacks
 * for the list's entries and selection, and the tool's signals drive refreshList and emptyList.
 * applyState copies the state into the widgets; collect writes the tree's visibility and widths
 * back.
 */
#include "BackupBrowser.h"

#include "BackupFileList.h"

#include "backup/BackupTool.h"
#include "shell/AppContext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace lark::backup::ui {

namespace {

const QString kOpenHint = QStringLiteral("フォルダーを開きます");
const QString kCloseHint = QStringLiteral("フォルダーを閉じます");

// The theme's icon is used when one exists, else the style's standard pixmap, so a button still
// gets an icon when the theme lacks it.
QIcon themed(const char* name, QStyle::StandardPixmap fallback)
{
    QIcon i = QIcon::fromTheme(QString::fromLatin1(name));
    return i.isNull() ? QApplication::style()->standardIcon(fallback) : i;
}

// Falls back to the home folder when no desktop location is known or it is not an existing folder.
QString desktopFolder()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!d.isEmpty() && QFileInfo(d).isDir())
        return d;
    return QDir::homePath();
}

// Absolute and cleaned, so folders can be compared as text: "/a/b/../c/" and "/a/c" both become
// "/a/c".
QString clean(const QString& p)
{
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

} // namespace

BackupBrowser::BackupBrowser(BackupTool& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName(QStringLiteral("Panel16"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("【カレントフォルダー／ファイル・リスト】"), this);
    v->addWidget(heading);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar6"));
    // Icon size follows ctx().CDpi: 24 pixels up to 120, 32 above.
    const int icon = m_tool.ctx().CDpi <= 120 ? 24 : 32;
    bar->setIconSize(QSize(icon, icon));
    // Makes an auto-raised tool button on the bar; the checkable ones are the tree toggle and the
    // four view-style buttons.
    auto button = [this, bar](const char* name, const QString& hint, const QIcon& ic, bool checkable = false) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(ic);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    btnBrowse = button("btnBrowse", QStringLiteral("フォルダーの参照"), themed("document-open", QStyle::SP_DirOpenIcon));
    ToolButton22 = button("ToolButton22", QStringLiteral("フォルダー・ツリー表示"),
                          themed("sidebar-show-symbolic", QStyle::SP_FileDialogListView), true);
    btnBack = button("btnBack", QStringLiteral("上の階層へ"), themed("go-up-symbolic", QStyle::SP_FileDialogToParent));
    bar->addSeparator();
    btnLargeIcons = button("btnLargeIcons", QStringLiteral("アイコン表示"), themed("view-grid-symbolic", QStyle::SP_FileDialogContentsView), true);
    btnSmallIcons = button("btnSmallIcons", QStringLiteral("小アイコン表示"), themed("view-app-grid-symbolic", QStyle::SP_FileDialogListView), true);
    btnList = button("btnList", QStringLiteral("一覧表示"), themed("view-list-symbolic", QStyle::SP_FileDialogListView), true);
    btnReport = button("btnReport", QStringLiteral("詳細表示"), themed("view-paged-symbolic", QStyle::SP_FileDialogDetailedView), true);
    bar->addSeparator();
    ToolButton14 = button("ToolButton14", QStringLiteral("ホームフォルダーに設定します"), themed("go-home-symbolic", QStyle::SP_DirHomeIcon));
    // ToolButton9 shares the context's "ListOnOff" action, so its icon and tooltip follow
    // updateOpenCloseButton.
    ToolButton9 = new QToolButton(bar);
    ToolButton9->setObjectName(QStringLiteral("ToolButton9"));
    ToolButton9->setAutoRaise(true);
    ToolButton9->setDefaultAction(m_tool.ctx().actions().get(QStringLiteral("ListOnOff")));
    bar->addWidget(ToolButton9);
    v->addWidget(bar);

    const QList<QToolButton*> styleButtons = {btnLargeIcons, btnSmallIcons, btnList, btnReport};
    // The index is the view style number (0 large icons, 1 small icons, 2 list, 3 details), the
    // same order used by applyState and setViewStyle.
    for (int i = 0; i < styleButtons.size(); ++i)
        connect(styleButtons[i], &QToolButton::clicked, this, [this, i] { setViewStyle(i); });

    scbPath = new QComboBox(this);
    scbPath->setObjectName(QStringLiteral("scbPath"));
    scbPath->setEditable(true);
    // Typed paths are not added as items; the items are rebuilt by updatePathBox.
    scbPath->setInsertPolicy(QComboBox::NoInsert);
    // Catches double-clicks in the box's line edit; see eventFilter.
    scbPath->lineEdit()->installEventFilter(this);
    v->addWidget(scbPath);

    Splitter9 = new QSplitter(Qt::Horizontal, this);
    Splitter9->setObjectName(QStringLiteral("Splitter9"));
    Splitter9->setChildrenCollapsible(false);
    m_dirs = new QFileSystemModel(this);
    // The tree model holds folders only; files are listed by BackupFileList.
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirs->setReadOnly(true);
    // Rooting the model at the file system's top lets index() find any folder the browser is
    // given.
    m_dirs->setRootPath(QDir::rootPath());
    sTreeView = new QTreeView(Splitter9);
    sTreeView->setObjectName(QStringLiteral("sTreeView"));
    sTreeView->setModel(m_dirs);
    sTreeView->setHeaderHidden(true);
    // Only the name column stays; the other model columns are hidden.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        sTreeView->hideColumn(c);
    sTreeView->setMinimumWidth(10);
    sListView = new BackupFileList(Splitter9);
    Splitter9->setStretchFactor(1, 1);
    v->addWidget(Splitter9, 1);

    // The model loads folders in the background, so hiding the root's siblings has to be retried
    // each time a folder finishes loading.
    connect(m_dirs, &QFileSystemModel::directoryLoaded, this, &BackupBrowser::hideRootSiblings);
    connect(sTreeView, &QTreeView::clicked, this, [this](const QModelIndex& i) { showFolder(m_dirs->filePath(i)); });
    connect(sTreeView, &QTreeView::activated, this, [this](const QModelIndex& i) { showFolder(m_dirs->filePath(i)); });
    // Each item's data holds its full path.
    connect(scbPath, &QComboBox::activated, this, [this](int i) { showFolder(scbPath->itemData(i).toString()); });
    // Enter with an existing folder opens it; any other text is replaced by the current folder
    // again.
    connect(scbPath->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString p = scbPath->lineEdit()->text().trimmed();
        if (QFileInfo(p).isDir())
            showFolder(p);
        else
            updatePathBox();
    });
    connect(sListView, &BackupFileList::folderActivated, this, &BackupBrowser::showFolder);
    connect(sListView, &BackupFileList::fileActivated, &m_tool, &BackupTool::fileDoubleClicked);
    // Column widths are saved when the list loses focus and put back when it gains focus or its
    // empty area is double-clicked.
    connect(sListView, &BackupFileList::focusLost, this, &BackupBrowser::storeWidths);
    connect(sListView, &BackupFileList::focusGained, this, &BackupBrowser::restoreWidths);
    connect(sListView, &BackupFileList::emptyAreaDoubleClicked, this, &BackupBrowser::restoreWidths);
    connect(btnBack, &QToolButton::clicked, this, &BackupBrowser::btnBackClick);
    connect(btnBrowse, &QToolButton::clicked, this, &BackupBrowser::btnBrowseClick);
    connect(ToolButton14, &QToolButton::clicked, this, &BackupBrowser::ToolButton14Click);
    connect(ToolButton22, &QToolButton::clicked, this, &BackupBrowser::ToolButton22Click);
    connect(m_tool.ctx().actions().get(QStringLiteral("ListOnOff")), &QAction::triggered, this,
            &BackupBrowser::ListOnOffExecute);
    connect(&m_tool, &BackupTool::fileListRefreshNeeded, this, &BackupBrowser::refreshList);
    connect(&m_tool, &BackupTool::fileListEmptied, this, &BackupBrowser::emptyList);

    // The tool reads the list's contents only through these callbacks.
    m_tool.fileListEntries = [this] { return sListView->entries(); };
    m_tool.selectedEntry = [this] { return sListView->selectedEntry(); };
    updateOpenCloseButton();
}

BackupState& BackupBrowser::state()
{
    return m_tool.state();
}

void BackupBrowser::applyState()
{
    BackupState& s = state();
    const QString home = s.Home_HolderPath.trimmed();
    // Home_HolderPath becomes the root when it names an existing folder, otherwise the desktop
    // folder does.
    setRoot(!home.isEmpty() && QFileInfo(home).isDir() ? home : desktopFolder());
    // The list is not filled here; showCurrentFolderOnce or a later navigation does that.
    s.currentFolder = s.rootFolder;
    updatePathBox();
    sListView->setViewStyle(s.vStyleNum);
    const QList<QToolButton*> styleButtons = {btnLargeIcons, btnSmallIcons, btnList, btnReport};
    for (int i = 0; i < styleButtons.size(); ++i)
        styleButtons[i]->setChecked(i == s.vStyleNum);
    sTreeView->setVisible(s.treeVisible);
    ToolButton22->setChecked(s.treeVisible);
    // The tree gets its stored width and the list the rest, at least 100 pixels.
    Splitter9->setSizes({s.treeWidth, qMax(100, width() - s.treeWidth)});
    updateBackButton();
}

void BackupBrowser::showCurrentFolderOnce()
{
    // Any earlier showFolder or ListOnOffExecute has already set m_filledOnce, so the current
    // folder is then not listed again.
    if (m_filledOnce)
        return;
    m_filledOnce = true;
    showFolder(state().currentFolder);
}

void BackupBrowser::setRoot(const QString& path)
{
    BackupState& s = state();
    s.rootFolder = clean(path);
    const QModelIndex rootIndex = m_dirs->index(s.rootFolder);
    const QModelIndex parent = rootIndex.parent();
    // The parent of the root becomes the tree's root so that the root folder itself shows as the
    // top node, with its siblings hidden below.
    sTreeView->setRootIndex(parent);
    if (parent.isValid()) {
        // If the parent's rows are already loaded, the siblings are hidden now; otherwise
        // directoryLoaded calls hideRootSiblings once they are.
        m_dirs->fetchMore(parent);
        hideRootSiblings(m_dirs->filePath(parent));
    }
    sTreeView->expand(rootIndex);
    updatePathBox();
    updateBackButton();
}

void BackupBrowser::hideRootSiblings(const QString& loadedFolder)
{
    const QModelIndex rootIndex = m_dirs->index(state().rootFolder);
    const QModelIndex parent = rootIndex.parent();
    // Only a load of the root's parent matters; loads of other folders are ignored.
    if (!parent.isValid() || clean(m_dirs->filePath(parent)) != clean(loadedFolder))
        return;
    for (int r = 0; r < m_dirs->rowCount(parent); ++r)
        sTreeView->setRowHidden(r, parent, r != rootIndex.row());
}

void BackupBrowser::storeWidths()
{
    // Nothing is stored while no column count is known.
    if (state().sColumnNum <= 0)
        return;
    sListView->storeColumnWidths(state().sColumnWidth, state().sColumnNum);
}

void BackupBrowser::restoreWidths()
{
    sListView->restoreColumnWidths(state().sColumnWidth, state().sColumnNum);
}

void BackupBrowser::fillList()
{
    const BackupState& s = state();
    sListView->fill(s.currentFolder, s.maskEnabled, s.maskLines);
    restoreWidths();
    updateOpenCloseButton();
    m_tool.fileListChanged(sListView->hasEntries());
}

void BackupBrowser::showFolder(const QString& path)
{
    // m_changing stops a nested call from running while a change is in progress; an empty path or
    // one that is not a folder changes nothing.
    if (m_changing || path.isEmpty() || !QFileInfo(path).isDir())
        return;
    m_changing = true;
    // The widths of the old listing are saved before it is replaced.
    storeWidths();
    BackupState& s = state();
    s.currentFolder = clean(path);
    const QModelIndex i = m_dirs->index(s.currentFolder);
    if (i.isValid()) {
        sTreeView->setCurrentIndex(i);
        sTreeView->scrollTo(i);
    }
    updatePathBox();
    updateBackButton();
    fillList();
    m_filledOnce = true;
    m_changing = false;
}

void BackupBrowser::updatePathBox()
{
    const BackupState& s = state();
    // Blocking the box's signals keeps the item rebuild from triggering navigation.
    const QSignalBlocker block(scbPath);
    scbPath->clear();
    // The root first, then every folder down to the current one.
    scbPath->addItem(QIcon::fromTheme(QStringLiteral("folder")), s.rootFolder, s.rootFolder);
    // Example: root "/home/u" and current "/home/u/a/b" give rest "/a/b" and the items "/home/u",
    // "/home/u/a", "/home/u/a/b"; a current folder outside the root gets one item after the root.
    if (s.currentFolder.startsWith(s.rootFolder) && s.currentFolder != s.rootFolder) {
        const QString rest = s.currentFolder.mid(s.rootFolder.size());
        QString p = s.rootFolder;
        for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
            p = QDir(p).filePath(part);
            scbPath->addItem(QIcon::fromTheme(QStringLiteral("folder")), p, p);
        }
    } else if (s.currentFolder != s.rootFolder && !s.currentFolder.isEmpty()) {
        scbPath->addItem(QIcon::fromTheme(QStringLiteral("folder")), s.currentFolder, s.currentFolder);
    }
    // The last item, the current folder, is selected, and the text is set explicitly so that the
    // box shows a path even with no current folder.
    scbPath->setCurrentIndex(scbPath->count() - 1);
    scbPath->lineEdit()->setText(s.currentFolder.isEmpty() ? s.rootFolder : s.currentFolder);
}

void BackupBrowser::updateBackButton()
{
    const BackupState& s = state();
    const QString cur = s.currentFolder.isEmpty() ? s.rootFolder : s.currentFolder;
    // Enabled only while the current folder lies below the root, so going up stops at the root.
    btnBack->setEnabled(cur != s.rootFolder && cur.startsWith(s.rootFolder));
}

void BackupBrowser::updateOpenCloseButton()
{
    QAction* a = m_tool.ctx().actions().get(QStringLiteral("ListOnOff"));
    const bool filled = sListView->hasEntries();
    a->setToolTip(filled ? kCloseHint : kOpenHint);
    a->setIcon(filled ? themed("folder-open", QStyle::SP_DirOpenIcon) : themed("folder", QStyle::SP_DirClosedIcon));
}

void BackupBrowser::ListOnOffExecute()
{
    // Works as a toggle: a filled list is emptied and the tool is told it has no entries; an empty
    // list is filled from the current folder.
    if (sListView->hasEntries()) {
        sListView->clearList();
        updateOpenCloseButton();
        m_tool.fileListChanged(false);
        return;
    }
    m_filledOnce = true;
    fillList();
}

void BackupBrowser::setViewStyle(int style)
{
    state().vStyleNum = style;
    sListView->setViewStyle(style);
    const QList<QToolButton*> styleButtons = {btnLargeIcons, btnSmallIcons, btnList, btnReport};
    for (int i = 0; i < styleButtons.size(); ++i)
        styleButtons[i]->setChecked(i == style);
    restoreWidths();
}

void BackupBrowser::btnBackClick()
{
    const BackupState& s = state();
    // At the root or with no current folder, only the button state is refreshed.
    if (s.currentFolder == s.rootFolder || s.currentFolder.isEmpty()) {
        updateBackButton();
        return;
    }
    // The absolute path of a folder's QFileInfo is its parent folder.
    const QString parent = QFileInfo(s.currentFolder).absolutePath();
    showFolder(parent);
}

void BackupBrowser::btnBrowseClick()
{
    const std::optional<QString> f =
        m_tool.ctx().dialogs().chooseFolder(QStringLiteral("【フォルダーを選択します】"), state().currentFolder);
    if (!f || f->isEmpty())
        return;
    // The chosen folder becomes both the root and the current folder.
    setRoot(*f);
    showFolder(*f);
}

void BackupBrowser::ToolButton14Click()
{
    BackupState& s = state();
    if (s.currentFolder.isEmpty())
        return;
    // The current folder becomes the root and is remembered as Home_HolderPath, which applyState
    // uses the next time.
    setRoot(s.currentFolder);
    s.Home_HolderPath = s.currentFolder;
}

void BackupBrowser::ToolButton22Click()
{
    BackupState& s = state();
    if (sTreeView->isHidden()) {
        // Without Home_ShowFlg the tree is re-rooted at the desktop each time it is shown; the
        // current folder and the list stay as they are.
        if (!s.Home_ShowFlg) {
            setRoot(desktopFolder());
        }
        // A width under the tree's minimum of 10 is replaced by 100 so that the tree does not
        // appear collapsed.
        if (s.treeWidth < 10)
            s.treeWidth = 100;
        sTreeView->show();
        Splitter9->setSizes({s.treeWidth, qMax(100, Splitter9->width() - s.treeWidth)});
        ToolButton22->setChecked(true);
        s.treeVisible = true;
    } else {
        // collect runs before hide, while the tree still has its width to store.
        collect();
        sTreeView->hide();
        ToolButton22->setChecked(false);
        s.treeVisible = false;
    }
}

bool BackupBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Double-clicking the path box opens or closes the list like ToolButton9.
    if (watched == scbPath->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        ListOnOffExecute();
        // Returning true consumes the double-click, so the line edit does not also handle it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BackupBrowser::refreshList()
{
    // Without a current folder there is nothing to list.
    if (!state().currentFolder.isEmpty())
        fillList();
}

void BackupBrowser::emptyList()
{
    sListView->clearList();
    updateOpenCloseButton();
}

void BackupBrowser::collect()
{
    BackupState& s = state();
    s.treeVisible = !sTreeView->isHidden();
    // The width is taken only from a shown tree of at least 10 pixels in a visible browser, so a
    // hidden or collapsed tree does not overwrite the stored width.
    if (s.treeVisible && sTreeView->width() >= 10 && isVisible())
        s.treeWidth = sTreeView->width();
    storeWidths();
}

} // namespace lark::backup::ui
