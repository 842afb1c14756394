#pragma once
// The identification box ComboBox2 "識別文字：": its text, its history (newest first, at most
// 20, no duplicates; kept in "$RNK_Name.Txt") and RNK_StrNum, the entry last picked from the
// drop-down list.
#include <QString>
#include <QStringList>

namespace lark::backup {

inline const QString kHistoryFileName = QStringLiteral("$RNK_Name.Txt");
inline constexpr int kHistoryMax = 20;
inline const QString kSafetyWarning = QStringLiteral("安全は使いません");

class IdHistory {
public:
    // The designed items of the box.
    static QStringList designedItems()
    {
        return {QStringLiteral("【完了】"), QStringLiteral("【重要】"), QStringLiteral("【保護】"), QString()};
    }

    QStringList items = designedItems();
    QString text;
    int RNK_StrNum = 0;

    // Fills the items from the file and makes the first one the text; a file that cannot be
    // read empties the text and keeps the items.
    void load(const QString& path);
    // UTF-8 with a byte-order mark, one entry a line.
    bool save(const QString& path) const;

    // An entry chosen from the drop-down list.
    void pick(int index);
    // Enter key or double-click: underscores (full- and half-width) and blanks are taken out,
    // then a text goes to the top of the history, an empty text deletes the entry last picked.
    void enterOrDoubleClick();
    // Leaving the box: a non-empty text goes to the top of the history.
    void leave();

    // The text contains "安全" (the box then warns; the text stays).
    static bool mentionsSafety(const QString& text);

private:
    void addText();
};

} // namespace lark::backup
