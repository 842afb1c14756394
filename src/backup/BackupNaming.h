#pragma once
// Names of the backup copies: an identification mark in front, a date (yyyyMMdd) before the
// extension, joined by the separator chosen in "区切り文字：".
#include <QDate>
#include <QString>

namespace lark::backup {

// Items of RadioGroup4 and their separators (Dlmt_Str).
inline constexpr int kSeparatorItems = 4;
QString separatorCaption(int item); // "アンダーバー", "ハイフン", "スペース", "無し"
QString separatorOf(int item);      // "_", "-", " ", "" (item 0 for an unknown number)
int itemOfSeparator(const QString& separator);

struct NamingOptions {
    bool header = false;   // CheckBox8 "ヘッダーに識別表示をつける"
    QString idText;        // ComboBox2, blanks are trimmed when the name is made
    bool footer = false;   // CheckBox9 "フッターに日付をつける"
    QDate date;            // DateTimePicker1
    QString separator = QStringLiteral("_"); // Dlmt_Str
};

// The footer's date text: year, month and day with four, two and two digits.
QString footerDate(const QDate& date);

// The target name of a file name (as held in the selection list).
QString targetName(const QString& fileName, const NamingOptions& options);

// Whether the name already carries the identification mark (step 3 of the run). Only with the
// header box checked and a non-empty identification text: an empty mark would match every name.
bool alreadyMarked(const QString& fileName, const NamingOptions& options);

} // namespace lark::backup
