#pragma once
// The mail file as the hidden source memos (Memo1, Memo2) hold it: its bytes read as UTF-8,
// one entry per line. A huge file is held only up to a bound: its first whole lines, then one
// line that says how much of it is not shown. The stored file is never cut; only this copy is.
#include <QByteArray>
#include <QStringList>

namespace lark::intake {

// The most of a mail file the memos hold: far above any ordinary message, small beside the
// text views' cost of a 100 MB file (each byte held as UTF-16 text several times over).
inline constexpr qsizetype kSourceMemoBytes = 4 * 1024 * 1024;

struct SourceMemo {
    QStringList lines;     // the shown bytes' lines (the note not among them)
    qsizetype shownBytes = 0;
    qsizetype totalBytes = 0;
    bool isCut() const { return shownBytes < totalBytes; }
};

// The lines of raw, or of its first bytes when it is bigger than limit: the bytes up to the
// last line break within the limit (a single line longer than the limit is cut before a
// character that does not fit whole).
SourceMemo sourceMemo(const QByteArray& raw, qsizetype limit = kSourceMemoBytes);

// Memo1 and Memo2 of a reading: every line of the memo, and the lines from the index
// headerCount on (the number of raw header fields); each ends with the cut note when the memo
// is cut.
struct SourceMemos {
    QStringList memo1, memo2;
};
SourceMemos sourceMemos(const SourceMemo& memo, int headerCount);

} // namespace lark::intake
