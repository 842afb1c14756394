/*
 * Keeps the identification box's text and its history list. load and save move the items through a
 * line file, and pick copies a drop-down entry into the text. Enter, double-click or leaving the
 * box push the text to the top through addText, which removes the older copy and cuts the list at
 * kHistoryMax.
 */
#include "IdHistory.h"

#include "platform/AtomicFile.h"

namespace lark::backup {

void IdHistory::load(const QString& path)
{
    Result<QStringList> lines = platform::readLines(path);
    if (!lines) {
        text.clear();
        return;
    }
    items = *lines;
    text = items.value(0);
}

bool IdHistory::save(const QString& path) const
{
    return platform::writeLinesUtf8(path, items, true).ok();
}

void IdHistory::pick(int index)
{
    RNK_StrNum = index;
    if (index >= 0 && index < items.size())
        text = items[index];
}

void IdHistory::addText()
{
    // Example: items {A,B,C} with text B give {B,A,B,C}, the later B at index 2 is removed,
    // leaving {B,A,C}; a 21st item would be cut at index 20.
    items.insert(0, text);
    if (items.size() > 1) {
        const qsizetype later = items.indexOf(text, 1);
        if (later > 0)
            items.removeAt(later);
    }
    if (items.size() > kHistoryMax)
        items.removeAt(kHistoryMax);
    text = items.first();
}

void IdHistory::enterOrDoubleClick()
{
    // Each listed character is removed once the text contains it, so "ab_c " becomes "abc".
    for (const QString& gone : {QStringLiteral("＿"), QStringLiteral("_"), QStringLiteral(" ")}) {
        if (text.contains(gone))
            text = text.trimmed().remove(gone);
    }
    if (!text.isEmpty()) {
        addText();
        return;
    }
    // An emptied text deletes the item last picked through pick, if that index is still in range.
    if (RNK_StrNum >= 0 && RNK_StrNum < items.size())
        items.removeAt(RNK_StrNum);
}

void IdHistory::leave()
{
    if (!text.isEmpty())
        addText();
}

bool IdHistory::mentionsSafety(const QString& t)
{
    return t.contains(QStringLiteral("安全"), Qt::CaseInsensitive);
}

} // namespace lark::backup
