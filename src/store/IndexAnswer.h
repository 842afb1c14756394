#pragma once
// A search answered by the search index alone, without opening the archive: for a search whose
// text conditions the index decides exactly (ExactPlan), listed by date, from an index that can
// show it holds what the archive holds. That takes an archive the program opens itself, an
// index of this layout that was filled and has no change announced and left unsettled, and the
// archive file exactly as it was when a connection last closed with the index in step (the
// stamp noted then). Changes of the archive all pass through the index in the same way as when
// the archive is opened (announced, committed, settled), so such an index holds every message of
// the file, with the values the archive holds. Any other search goes to the archive.
#include "IndexRows.h"
#include "ListColumns.h"
#include "SearchFilter.h"

#include <QList>
#include <QString>

#include <optional>

namespace lark::store {

// The rows (without the body) in the order given, or nullopt when the search must go to the
// archive: another order than by date, a condition the index does not decide exactly, an
// archive on a server, or an index that cannot show it is in step.
std::optional<IndexRows> answerFromIndex(const QString& server, const QString& archivePath,
                                         const SearchCriteria& criteria, const SortOrder& order);

} // namespace lark::store
