#pragma once
// The message list as larkspurctl prints it (list and search): read from the archive whole
// and formatted as ListRows formats rows.
#include "ListRows.h"
#include "MessageListModel.h"

#include "platform/Result.h"

#include <QString>

#include <optional>

namespace lark::store {

// Opens the list of model with the filter (if any) and order given, reads every row and
// formats them: a JSON array (indented) or text lines. The list is closed afterwards.
Result<QString> listOutput(MessageListModel& model, const std::optional<SearchCriteria>& filter,
                           const SortOrder& order, bool json, bool withBody);

} // namespace lark::store
