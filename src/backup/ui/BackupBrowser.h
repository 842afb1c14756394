#pragma once
// The browser panel Panel16 of the backup tab: heading, tool bar (btnBrowse, ToolButton22,
// btnBack, the four view styles, ToolButton14, ToolButton9 for ListOnOff), the path box scbPath,
// the folder tree sTreeView (folders only) with Splitter9, and the file list sListView. Tree,
// path box and list follow each other.
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QSplitter;
class QToolButton;
class QTreeView;

namespace lark::backup {
class BackupTool;
class BackupState;
}

namespace lark::backup::ui {

class BackupFileList;

class BackupBrowser : public QWidget {
    Q_OBJECT
public:
    BackupBrowser(BackupTool& tool, QWidget* parent = nullptr);

    // The root from the home folder (or the desktop), the tree and the view style from the state.
    void applyState();
    // The first time the tab is shown the list is filled from the current folder.
    void showCurrentFolderOnce();

    // Shows a folder in the tree, the path box and the list (the list is filled).
    void showFolder(const QString& path);
    void setRoot(const QString& path);
    void ListOnOffExecute();
    void setViewStyle(int style);
    void btnBackClick();
    void btnBrowseClick();
    void ToolButton14Click();
    void ToolButton22Click();
    // After a run: the list is filled again with the current masks; "完了": the list is emptied.
    void refreshList();
    void emptyList();
    // Tree width and visibility into the state (before the settings are written).
    void collect();

    BackupFileList* sListView = nullptr;
    QTreeView* sTreeView = nullptr;
    QComboBox* scbPath = nullptr;
    QSplitter* Splitter9 = nullptr;
    QToolButton* btnBrowse = nullptr;
    QToolButton* ToolButton22 = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnLargeIcons = nullptr;
    QToolButton* btnSmallIcons = nullptr;
    QToolButton* btnList = nullptr;
    QToolButton* btnReport = nullptr;
    QToolButton* ToolButton14 = nullptr;
    QToolButton* ToolButton9 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BackupState& state();
    void fillList();
    void updateOpenCloseButton();
    void updateBackButton();
    void updatePathBox();
    void hideRootSiblings(const QString& loadedFolder);
    void storeWidths();
    void restoreWidths();

    BackupTool& m_tool;
    QFileSystemModel* m_dirs = nullptr;
    bool m_filledOnce = false;
    bool m_changing = false;
};

} // namespace lark::backup::ui
