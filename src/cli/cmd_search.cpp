// larkspurctl search [--from yyyy/MM/dd] [--to yyyy/MM/dd] [--subject PAT] [--sender PAT]
// [--body LINE]... [--and] [--json] [--sort FIELD] [--asc|--desc] [--show-body]: the rows the
// search dialog's filter leaves, printed like list. Patterns use "*" and "?"; each --body LINE
// is one line of the body box (its words must appear in order), joined by "or" unless --and.
// Without --from or --to that end of the date range stays open; --to takes the whole day.
#include "Commands.h"
#include "QuickSearch.h"
#include "SearchArgs.h"

#include "store/ListColumns.h"
#include "store/ListRows.h"
#include "store/SearchFilter.h"

namespace lark::cli {

bool takeListOptions(CliContext& ctx, QStringList& args, bool& json, store::SortOrder& order);
int printList(CliContext& ctx, const std::optional<store::SearchCriteria>& filter, const store::SortOrder& order,
              bool json, bool withBody);

namespace {
// The search answered by the archive's search index alone when it can answer it (no connection
// to the archive); false when the archive must answer.
bool answeredByIndex(CliContext& ctx, const store::SearchCriteria& c, const store::SortOrder& order, bool json)
{
    const shell::AppContext& app = ctx.app();
    const std::optional<store::IndexRows> rows = indexAnswer(app.Ldb_Host1, app.Ldb_Path1, app.MyAppDataPath, c, order);
    if (!rows)
        return false;
    ctx.out() << store::listRowsOutput(rows->listRows(), json, false);
    ctx.out().flush();
    return true;
}

int usage(CliContext& ctx, const QString& why = {})
{
    if (!why.isEmpty())
        ctx.err() << "larkspurctl: search: " << why << "\n";
    ctx.err() << "usage: larkspurctl search [--from yyyy/MM/dd] [--to yyyy/MM/dd] [--subject PAT] [--sender PAT] "
                 "[--body LINE]... [--and] [--json] [--sort FIELD] [--asc|--desc] [--show-body]\n";
    ctx.err().flush();
    return 2;
}
} // namespace

int cmdSearch(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    bool json = false;
    store::SortOrder order;
    if (!takeListOptions(ctx, args, json, order))
        return 2;
    store::SearchCriteria c;
    bool withBody = false;
    if (QString why; !parseSearchArgs(args, c, withBody, why))
        return usage(ctx, why);
    if (!withBody && answeredByIndex(ctx, c, order, json))
        return 0;
    return printList(ctx, c, order, json, withBody);
}

} // namespace lark::cli
