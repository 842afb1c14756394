#pragma once
// File masks of the backup tab (the mask editor Memo3, kept in "$MSK_List.Txt"). Each line,
// blanks trimmed, is one of three kinds:
//  - a line whose last three characters contain "*.*": every file matches;
//  - a line starting with "*.": a file matches when the line's last four characters contain the
//    file name's last four characters (letter case ignored);
//  - anything else: ignored.
// An empty set of lines matches nothing. Folders are not masked (the caller lists them always).
#include <QString>
#include <QStringList>

namespace lark::backup {

inline const QString kMaskFileName = QStringLiteral("$MSK_List.Txt");
inline const QString kMaskInputMessage = QStringLiteral("マスク設定を入力してください");

// Whether a file name passes the mask lines.
bool maskMatches(const QStringList& maskLines, const QString& fileName);

// The editor's text is not empty but holds only ";" and blanks: the user is asked for a mask and
// the editor is emptied.
bool isSeparatorOnlyMask(const QString& editorText);

} // namespace lark::backup
