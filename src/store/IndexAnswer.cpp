#include "IndexAnswer.h"

#include "IndexQuery.h"
#include "IndexedSearch.h"
#include "MessageListModel.h"
#include "SearchIndex.h"

#include "platform/FileStamp.h"

#include <algorithm>
#include <vector>

namespace lark::store {

namespace {
// The archive's comparison of text: code unit by code unit, the shorter text continued by
// blanks.
int padSpaceCompare(const QString& a, const QString& b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = i < a.size() ? a.at(i).unicode() : u' ';
        const char16_t y = i < b.size() ? b.at(i).unicode() : u' ';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
} // namespace

void sortByDate(QList<ListRow>& rows, bool descending)
{
    // The rows stay where they are while their places are sorted, each date read once.
    std::vector<qint64> dates;
    dates.reserve(rows.size());
    for (const ListRow& r : std::as_const(rows))
        dates.push_back(r.date.toMSecsSinceEpoch());
    std::vector<qsizetype> order(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        int c = dates[a] < dates[b] ? -1 : (dates[b] < dates[a] ? 1 : 0);
        if (c == 0)
            c = padSpaceCompare(rows.at(a).values[0], rows.at(b).values[0]);
        return descending ? c > 0 : c < 0;
    });
    QList<ListRow> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

std::optional<QList<ListRow>> answerFromIndex(const QString& server, const QString& archivePath,
                                              const SearchCriteria& criteria, const SortOrder& order)
{
    if (!server.isEmpty() || order.field != ListField::MessageDate || !searchesUseIndex())
        return std::nullopt;
    const std::optional<ExactPlan> plan = exactPlan(criteria);
    if (!plan)
        return std::nullopt;
    SearchIndex index(SearchIndex::locationFor(server, archivePath));
    const QByteArray noted = index.archiveStamp();
    if (noted.isEmpty() || !index.openToRead().ok())
        return std::nullopt;
    // The stamp after the index's state: a change that starts in between announces itself in
    // the index before its commit touches the file, and so is seen by one or the other.
    const Result<bool> compare = index.needsCompare();
    if (!compare || *compare || platform::fileStamp(archivePath) != noted)
        return std::nullopt;
    Result<QList<ListRow>> rows = index.exactRows(*plan, criteria.from, criteria.to);
    if (!rows)
        return std::nullopt;
    sortByDate(*rows, order.descending);
    return std::move(*rows);
}

} // namespace lark::store
