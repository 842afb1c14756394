/*
 * Classifies a path with std::filesystem and builds the selection list on that result. selectAll
 * keeps the folderless names of the browser entries that are regular and not hidden. selectOne
 * checks one path's kind, then the limit, then duplicates, before it appends the name. pickText
 * turns each outcome into its status text.
 */
#include "FileSelection.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace lark::backup {

FileKind fileKind(const QString& path)
{
    namespace fs = std::filesystem;
    const QString p = path.trimmed();
    std::error_code ec;
    const fs::path native(p.toStdString());
    // status follows symbolic links, so a link is classified by its target; a failure still
    // reports not_found for a missing path, which is tested first.
    const fs::file_status st = fs::status(native, ec);
    if (ec) {
        if (st.type() == fs::file_type::not_found)
            return FileKind::Missing;
        // A link pointing nowhere names no file; anything else could not be examined.
        std::error_code lec;
        // Looks at the link itself: when the target cannot be examined but the link exists, the
        // path counts as Unreadable.
        const fs::file_status lst = fs::symlink_status(native, lec);
        (void)lec;
        if (lst.type() == fs::file_type::not_found)
            return FileKind::Missing;
        return FileKind::Unreadable;
    }
    if (st.type() == fs::file_type::not_found)
        return FileKind::Missing;
    // Folders come out as Missing, so selectAll skips them and selectOne leaves an empty status
    // text.
    if (st.type() == fs::file_type::directory)
        return FileKind::Missing; // not a file
    if (st.type() != fs::file_type::regular)
        return FileKind::System;
    if (QFileInfo(p).fileName().startsWith(u'.'))
        return FileKind::Hidden;
    return FileKind::Regular;
}

QString pickText(PickResult r)
{
    switch (r) {
    case PickResult::Added:
        return QStringLiteral("選択されました");
    case PickResult::AlreadySelected:
        return QStringLiteral("すでに選択されています");
    case PickResult::LimitReached:
        return kLimitText;
    case PickResult::Hidden:
        return QStringLiteral("非表示ファイル");
    case PickResult::System:
        return QStringLiteral("システムファイル");
    case PickResult::AttributeError:
        return QStringLiteral("アトリビュートエラー");
    case PickResult::Missing:
        break;
    }
    // Missing and any unlisted value give an empty text.
    return {};
}

int FileSelection::selectAll(const QList<ListEntry>& entries)
{
    // The old list is dropped even when no entry qualifies, so an empty folder leaves an empty
    // selection.
    names.clear();
    for (const ListEntry& e : entries) {
        if (e.isFolder)
            continue;
        const QString p = e.path.trimmed();
        if (fileKind(p) == FileKind::Regular)
            names << QFileInfo(p).fileName();
    }
    return int(names.size());
}

PickResult FileSelection::selectOne(const QString& path)
{
    const QString p = path.trimmed();
    switch (fileKind(p)) {
    case FileKind::Missing:
        return PickResult::Missing;
    case FileKind::Unreadable:
        return PickResult::AttributeError;
    case FileKind::System:
        return PickResult::System;
    case FileKind::Hidden:
        return PickResult::Hidden;
    case FileKind::Regular:
        break;
    }
    // The limit is tested after the kind, so at 1000 names a hidden file still reports Hidden
    // rather than LimitReached.
    if (names.size() >= kSelectionLimit)
        return PickResult::LimitReached;
    const QString name = QFileInfo(p).fileName();
    // Only the bare name is compared, so "/a/x.txt" and "/b/x.txt" count as the same file.
    if (names.contains(name, Qt::CaseSensitive))
        return PickResult::AlreadySelected;
    names << name;
    return PickResult::Added;
}

void FileSelection::removeRows(QList<int> rows)
{
    // Rows are removed from the highest down so the lower indexes stay valid: rows {1,3,1} become
    // {3,1}, row 3 goes first, and row 1 still names the original entry; rows out of range are
    // skipped.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows)
        if (r >= 0 && r < names.size())
            names.removeAt(r);
}

} // namespace lark::backup
