/*
 * Parses list and search arguments in two passes. takeListArgs pulls the list options out wherever
 * they stand and leaves the rest in order; parseSearchArgs must then consume all that is left.
 * Each reports failure through why and may leave its outputs partly set.
 */
#include "SearchArgs.h"

#include "store/KeywordHistory.h"

namespace lark::cli {

bool takeListArgs(QStringList& args, bool& json, store::SortOrder& order, QString& why)
{
    QStringList rest;
    // --asc and --desc may appear several times; the last one wins, and without either the order
    // keeps its default direction.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--asc")) {
            order.descending = false;
        } else if (a == QLatin1String("--desc")) {
            order.descending = true;
        } else if (a == QLatin1String("--sort")) {
            // A --sort at the end, or one whose name fieldFromName rejects, fails; the name is
            // consumed only on success.
            const std::optional<store::ListField> f =
                i + 1 < args.size() ? store::fieldFromName(args.at(i + 1)) : std::nullopt;
            if (!f) {
                why = QStringLiteral("--sort needs a column of MAIL_VIEW (for example MESSAGE_SUBJECT)");
                return false;
            }
            order.field = *f;
            ++i;
        } else {
            rest << a;
        }
    }
    args = rest;
    return true;
}

bool parseSearchArgs(const QStringList& args, store::SearchCriteria& c, bool& withBody, QString& why)
{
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
        // Anything other than the five valued options, --and and --show-body is refused, including
        // a bare word.
        const bool takesValue = a == QLatin1String("--from") || a == QLatin1String("--to") || a == QLatin1String("--subject")
                                || a == QLatin1String("--sender") || a == QLatin1String("--body");
        if (!takesValue) {
            why = QStringLiteral("unknown argument ") + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            why = a + QStringLiteral(" needs a value");
            return false;
        }
        const QString v = args.at(++i);
        // --from and --to must be yyyy/MM/dd. A repeated --from, --to, --subject or --sender
        // overwrites the earlier value, while each --body adds one more line.
        if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            const std::optional<QDate> d = store::parseParameterDate(v);
            if (!d) {
                why = QStringLiteral("%1 is not a date of the form yyyy/MM/dd").arg(v);
                return false;
            }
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
    return true;
}

} // namespace lark::cli
