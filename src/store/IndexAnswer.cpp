#include "IndexAnswer.h"

#include "IndexQuery.h"
#include "IndexedSearch.h"
#include "SearchIndex.h"

#include "platform/FileStamp.h"

namespace lark::store {

std::optional<IndexRows> answerFromIndex(const QString& server, const QString& archivePath,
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
    Result<IndexRows> rows = index.exactRows(*plan, criteria.from, criteria.to);
    if (!rows)
        return std::nullopt;
    rows->sortByDate(order.descending);
    return std::move(*rows);
}

} // namespace lark::store
