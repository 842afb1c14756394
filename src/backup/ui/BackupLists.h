#pragma once
// The lists panel Panel15 in the main window's top panel while the backup tab is open:
// "【処理前ファイル・リスト】" (JvListBox1 with "Del", "Clear" and its pop-up menu) and
// "【処理後ファイル・リスト】" (JvListBox2), side by side with a splitter.
#include <QWidget>

class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;

namespace lark::backup {
class BackupTool;
}

namespace lark::backup::ui {

class BackupLists : public QObject {
    Q_OBJECT
public:
    // Builds the lists into panel (the window's Panel15).
    BackupLists(BackupTool& tool, QWidget* panel);

    void render();

    QListWidget* JvListBox1 = nullptr;
    QListWidget* JvListBox2 = nullptr;
    QPushButton* Button13 = nullptr; // "Del"
    QPushButton* Button12 = nullptr; // "Clear"
    QMenu* PopupMenu = nullptr;
    QSplitter* Splitter = nullptr;

private:
    QList<int> selectedRows() const;

    BackupTool& m_tool;
};

} // namespace lark::backup::ui
