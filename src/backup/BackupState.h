#pragma once
// The backup tool's state: the fields of the tab "DB File処理" that the main window carries
// (home and backup folders, view style, detail column widths, tree, masks, naming choices and
// history) and the batch under way (selection and result lists, button states). It is one
// member of the main window's context; its special members stay inline so that the context
// needs no link to this library.
#include "BackupNaming.h"
#include "FileSelection.h"
#include "IdHistory.h"

#include "shell/Settings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace lark::backup {

class BackupState {
public:
    // --- browser ---
    QString Home_HolderPath;   // HomePath
    bool Home_ShowFlg = true;  // HomeFlg
    QString Backup_HolderPath; // BUPath
    int vStyleNum = 0;         // ViewStyleNum: 0 large icons, 1 small icons, 2 list, 3 details
    int sColumnNum = 16;       // sListView ColumnNum
    std::array<int, 17> sColumnWidth{80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80};
    bool treeVisible = true;   // TreeViewSW
    int treeWidth = 160;       // TreeViewWidth
    QString rootFolder;        // the browser's root
    QString currentFolder;     // the folder shown in the path box

    // --- masks ---
    bool maskEnabled = false;  // MSKFlg, CheckBox1
    QStringList maskLines;     // Memo3, "$MSK_List.Txt"

    // --- naming ---
    bool header = false;       // ChkBx8, CheckBox8
    bool footer = false;       // ChkBx9, CheckBox9
    int separatorItem = 0;     // RGroup4
    QString Dlmt_Str = QStringLiteral("_");
    QDate footerDate;          // DateTimePicker1
    IdHistory history;         // ComboBox2 with RNK_StrNum

    // --- the batch ---
    FileSelection selection;   // JvListBox1
    QStringList results;       // JvListBox2
    bool runEnabled = false;   // Button16 "バックアップ実行"
    bool doneEnabled = false;  // Button7 "完了"

    // The naming choices in force.
    NamingOptions naming() const;
    // Enabled states of the naming controls.
    bool idBoxEnabled() const { return header; }
    bool datePickerEnabled() const { return footer; }
    bool separatorEnabled() const { return header || footer; }

    // Reads the keys of the settings and the side files "$RNK_Name.Txt" and "$MSK_List.Txt"
    // of the settings folder (a side file that cannot be read is ignored).
    void readSettings(const shell::Settings& settings, const QString& settingsFolder);
    // Puts the keys back for the writing pass at close.
    void writeSettings(shell::Settings& settings) const;
    // Writes the two side files (errors ignored).
    void saveSideFiles(const QString& settingsFolder) const;
};

} // namespace lark::backup
