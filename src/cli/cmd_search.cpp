// larkspurctl search [--from yyyy/MM/dd] [--to yyyy/MM/dd] [--subject PAT] [--sender PAT]
// [--body LINE]... [--and] [--json] [--sort FIELD] [--asc|--desc] [--show-body]: the rows the
// search dialog's filter leaves, printed like list. Patterns use "*" and "?"; each --body LINE
// is one line of the body box (its words must appear in order), joined by "or" unless --and.
// Without --from or --to that end of the date range stays open; --to takes the whole day.
#include "Commands.h"

#include "shell/Caption.h"
#include "store/DmLdb.h"
#include "store/IndexAnswer.h"
#include "store/KeywordHistory.h"
#include "store/ListColumns.h"
#include "store/ListOutput.h"
#include "store/MessageListModel.h"
#include "store/SearchFilter.h"
#include "store/SearchForm.h"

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
    const bool embedded = shell::isEmbeddedHost(app.Ldb_Host1);
    QString path = app.Ldb_Path1;
    if (path.isEmpty() && embedded && !app.MyAppDataPath.isEmpty())
        path = store::defaultArchivePath(app.MyAppDataPath);
    if (path.isEmpty())
        return false;
    const std::optional<QList<store::ListRow>> rows =
        store::answerFromIndex(embedded ? QString() : app.Ldb_Host1, path, c, order);
    if (!rows)
        return false;
    ctx.out() << store::listRowsOutput(*rows, json, false);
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
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--and")) {
            c.andJoin = true;
            continue;
        }
        if (a == QLatin1String("--show-body")) {
            withBody = true;
            continue;
        }
        const bool takesValue = a == QLatin1String("--from") || a == QLatin1String("--to") || a == QLatin1String("--subject")
                                || a == QLatin1String("--sender") || a == QLatin1String("--body");
        if (!takesValue)
            return usage(ctx, QStringLiteral("unknown argument ") + a);
        if (i + 1 >= args.size())
            return usage(ctx, a + QStringLiteral(" needs a value"));
        const QString v = args.at(++i);
        if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            const std::optional<QDate> d = store::parseParameterDate(v);
            if (!d)
                return usage(ctx, QStringLiteral("%1 is not a date of the form yyyy/MM/dd").arg(v));
            (a == QLatin1String("--from") ? c.from : c.to) = *d;
        } else if (a == QLatin1String("--subject")) {
            c.subject = v;
        } else if (a == QLatin1String("--sender")) {
            c.sender = v;
        } else {
            c.bodyLines << v;
        }
    }
    c.bodyLines = store::bodySearchLines(c.bodyLines); // as the dialog: no blank lines at the end
    if (!withBody && answeredByIndex(ctx, c, order, json))
        return 0;
    return printList(ctx, c, order, json, withBody);
}

} // namespace lark::cli
