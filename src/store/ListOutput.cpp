#include "ListOutput.h"

#include <limits>

namespace lark::store {

Result<QString> listOutput(MessageListModel& model, const std::optional<SearchCriteria>& filter,
                           const SortOrder& order, bool json, bool withBody)
{
    model.close();
    model.setBodyMode(withBody ? BodyMode::Full : BodyMode::None);
    (void)model.setSort(order);
    if (filter)
        (void)model.setFilter(*filter);
    else
        (void)model.clearFilter();
    // Every row is read at once: the list needs no count of its own (a second run of the search).
    model.setPageSize(std::numeric_limits<int>::max());
    if (Status s = model.open(); !s)
        return s.error();
    if (Status s = model.fetchAll(); !s) {
        model.close();
        return s.error();
    }
    const QString out = formatListRows(
        model.fetchedRows(), [&model](qsizetype r) -> const ListRow& { return *model.rowAt(int(r)); }, json, withBody);
    model.close();
    return out;
}

} // namespace lark::store
