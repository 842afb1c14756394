#pragma once
// The selection list "【処理前ファイル・リスト】" (JvListBox1): file names without folder, in the
// order of selection. "一括選択" takes every plain file of the file list; "個別選択" takes one
// file, with the attribute checks, the 1000 limit and the duplicate test.
// Attributes on this platform: "hidden" = the name starts with "."; "system file" = not a
// regular file (device, socket, FIFO); a symbolic link counts as what it points to.
#include <QList>
#include <QString>
#include <QStringList>

namespace lark::backup {

inline constexpr int kSelectionLimit = 1000;

enum class FileKind { Regular, Hidden, System, Unreadable, Missing };

// What a path names, by the rules above.
FileKind fileKind(const QString& path);

// One entry of the browser's file list.
struct ListEntry {
    QString path;  // full path
    bool isFolder = false;
};

enum class PickResult { Added, AlreadySelected, LimitReached, Hidden, System, AttributeError, Missing };

// The status text a pick leaves ("選択されました", "すでに選択されています", ...); empty for a
// missing file. The limit's text is shown in a message box.
QString pickText(PickResult r);

inline const QString kNothingToSelect = QStringLiteral("選択対象ファイルはありません");
inline const QString kLimitText = QStringLiteral("選択ファイル数が1000になりました\r\nこれ以上選択できません");

class FileSelection {
public:
    QStringList names;

    // "一括選択": the names of every entry that is a plain file, neither hidden nor system.
    // The list is replaced. Returns the number of names.
    int selectAll(const QList<ListEntry>& entries);
    // "個別選択" of one file (full path).
    PickResult selectOne(const QString& path);

    // "Del" / "切り取り(&T)": removes the rows given (indexes into names).
    void removeRows(QList<int> rows);
    void clear() { names.clear(); }
    bool isEmpty() const { return names.isEmpty(); }
};

} // namespace lark::backup
