#include "SourceMemo.h"

#include "IntakeTexts.h"
#include "TextCodec.h"

namespace lark::intake {

namespace {

// The length of the start of raw to show: all of it within the limit; else up to the last CR
// or LF within it; else up to the start of the UTF-8 sequence the limit falls into.
qsizetype shownLength(const QByteArray& raw, qsizetype limit)
{
    if (raw.size() <= limit)
        return raw.size();
    if (limit <= 0)
        return 0;
    const QByteArrayView head = QByteArrayView(raw).first(limit);
    const qsizetype lineEnd = std::max(head.lastIndexOf('\n'), head.lastIndexOf('\r'));
    if (lineEnd >= 0)
        return lineEnd + 1;
    qsizetype cut = limit;
    // Back over continuation bytes (10xxxxxx) to the lead byte of the cut character.
    for (int back = 0; back < 3 && cut > 0 && (uchar(raw[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return cut;
}

} // namespace

SourceMemo sourceMemo(const QByteArray& raw, qsizetype limit)
{
    SourceMemo memo;
    memo.totalBytes = raw.size();
    memo.shownBytes = shownLength(raw, limit);
    memo.lines = splitLines(QString::fromUtf8(QByteArrayView(raw).first(memo.shownBytes)));
    return memo;
}

SourceMemos sourceMemos(const SourceMemo& memo, int headerCount)
{
    SourceMemos out;
    out.memo1 = memo.lines;
    out.memo2 = memo.lines.mid(headerCount);
    if (memo.isCut()) {
        const QString note = texts::sourceCutNote(memo.totalBytes, memo.shownBytes);
        out.memo1 << note;
        out.memo2 << note;
    }
    return out;
}

} // namespace lark::intake
