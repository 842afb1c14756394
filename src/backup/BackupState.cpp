/*
 * Copies the backup tool's fields between the settings keys and its state, and loads and stores
 * the history and mask side files of the settings folder; reading clamps the stored numbers into
 * the ranges the controls accept.
 */
#include "BackupState.h"

#include "FileMask.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>

namespace lark::backup {

NamingOptions BackupState::naming() const
{
    NamingOptions n;
    n.header = header;
    n.idText = history.text;
    n.footer = footer;
    n.date = footerDate;
    n.separator = Dlmt_Str;
    return n;
}

void BackupState::readSettings(const shell::Settings& s, const QString& settingsFolder)
{
    Home_HolderPath = s.homePath;
    Home_ShowFlg = s.homeFlg;
    Backup_HolderPath = s.buPath;
    // The view style is clamped to 0–3 and the separator item to the table's range, and Dlmt_Str
    // is derived from the item, so it always holds one of the four separators.
    vStyleNum = qBound(0, s.viewStyleNum, 3);
    sColumnNum = s.columnNum;
    sColumnWidth = s.columnWidths;
    treeVisible = s.treeViewSW;
    treeWidth = s.treeViewWidth < 10 ? 160 : s.treeViewWidth;
    maskEnabled = s.mskFlg;
    header = s.chkBx8;
    footer = s.chkBx9;
    separatorItem = qBound(0, s.rGroup4, kSeparatorItems - 1);
    Dlmt_Str = separatorOf(separatorItem);
    // The footer date becomes today only with the footer checked; writeSettings never stores it,
    // and the separator goes back only as its item number.
    if (footer)
        footerDate = QDate::currentDate();
    const QDir dir(settingsFolder);
    history.load(dir.filePath(kHistoryFileName));
    if (Result<QStringList> masks = platform::readLines(dir.filePath(kMaskFileName)); masks)
        maskLines = *masks;
}

void BackupState::writeSettings(shell::Settings& s) const
{
    s.homePath = Home_HolderPath;
    s.homeFlg = Home_ShowFlg;
    s.buPath = Backup_HolderPath;
    s.viewStyleNum = vStyleNum;
    s.columnNum = sColumnNum;
    s.columnWidths = sColumnWidth;
    s.treeViewSW = treeVisible;
    s.treeViewWidth = treeWidth;
    s.mskFlg = maskEnabled;
    s.chkBx8 = header;
    s.chkBx9 = footer;
    s.rGroup4 = separatorItem;
}

void BackupState::saveSideFiles(const QString& settingsFolder) const
{
    const QDir dir(settingsFolder);
    (void)history.save(dir.filePath(kHistoryFileName));
    (void)platform::writeLinesUtf8(dir.filePath(kMaskFileName), maskLines, true);
}

} // namespace lark::backup
