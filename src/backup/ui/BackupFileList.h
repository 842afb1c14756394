#pragma once
// The file list sListView of the backup tab: a snapshot of one folder (folders first, then
// files, each sorted by name; no automatic refresh), the file masks applied when it is filled,
// shown in one of four styles: 0 large icons, 1 small icons, 2 list, 3 details. The detail
// view's column widths follow sColumnWidth.
#include "backup/FileSelection.h"

#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStringList>

#include <array>
#include <optional>

class QAbstractItemView;
class QListView;
class QTreeView;

namespace lark::backup::ui {

class BackupFileList : public QStackedWidget {
    Q_OBJECT
public:
    explicit BackupFileList(QWidget* parent = nullptr);

    // Fills the list from folder; with masks on, files that match no mask line are left out.
    void fill(const QString& folder, bool maskOn, const QStringList& maskLines);
    void clearList();
    bool hasEntries() const { return m_model.rowCount() > 0; }
    QString folder() const { return m_folder; }

    QList<ListEntry> entries() const;
    std::optional<ListEntry> selectedEntry() const;
    QStringList names() const; // shown names, in order (tests and screenshots)

    void setViewStyle(int style);
    int viewStyle() const { return m_style; }

    // The detail view's columns: stored into / put back from widths (at most columnNum).
    void storeColumnWidths(std::array<int, 17>& widths, int columnNum) const;
    void restoreColumnWidths(const std::array<int, 17>& widths, int columnNum);
    int columnCount() const { return m_model.columnCount(); }

    QListView* iconView() const { return m_icons; }
    QTreeView* detailView() const { return m_details; }
    QAbstractItemView* currentView() const;

signals:
    void folderActivated(const QString& path);   // double-click on a folder
    void fileActivated(const QString& path);     // double-click on a file
    void emptyAreaDoubleClicked();
    void focusLost();
    void focusGained();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(const QModelIndex& index);

    QStandardItemModel m_model;
    QListView* m_icons = nullptr;
    QTreeView* m_details = nullptr;
    QString m_folder;
    int m_style = 0;
};

} // namespace lark::backup::ui
