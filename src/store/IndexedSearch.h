#pragma once
// The search's condition narrowed by the search index: the filter's own condition, and the
// message ids the index found as candidates. The archive checks every candidate with the full
// condition, so the rows are exactly those of the filter alone; where the index decides the text
// conditions exactly (ExactPlan), the candidates are the matches and only the dates are checked.
#include "IndexQuery.h"
#include "SearchFilter.h"

#include <QSet>
#include <QString>

namespace lark::store {

class SearchIndex;

// Beyond this many candidates the archive is read whole: the statement costs more than the
// scan it saves.
inline constexpr int kMaxIndexCandidates = 15000;
// Ids per IN list. The database checks each row it fetches against the whole list again, so
// many candidates go into a union of short lists: each row meets only its own list.
inline constexpr int kIdsPerList = 250;

// The candidates as a condition term, "MESSAGE_ID IN ('a', 'b')" (up to kIdsPerList ids;
// "MESSAGE_ID = ''" without any), or, for more, as a source: the union of the rows of MAIL_VIEW with the ids of each
// list.
struct CandidateRows {
    QString term;
    QString source;
};
CandidateRows candidateRows(const QSet<QString>& ids);

// The most candidates worth fetching by id for plan in an archive of archiveSize messages
// (a share of it that is smaller for subject and sender alone, which a scan checks cheaply;
// never below one list, never above kMaxIndexCandidates). Beyond it the archive is read whole.
int candidateLimit(const CandidatePlan& plan, qint64 archiveSize);

// False when $LARKSPUR_SEARCH_INDEX is "0": searches then read the archive whole (to compare
// with); stores and deletes keep the index in step all the same.
bool searchesUseIndex();

// sqlCondition(criteria), narrowed by index when it can narrow it (index may be null).
SqlCondition indexedCondition(const SearchCriteria& criteria, SearchIndex* index);

} // namespace lark::store
