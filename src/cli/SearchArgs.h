#pragma once
// The arguments of list and search, read alike by every command that takes them and by the
// quick search in front of the program (QuickSearch).
#include "store/ListColumns.h"
#include "store/SearchFilter.h"

#include <QString>
#include <QStringList>

namespace lark::cli {

// Takes --json, --sort FIELD, --asc and --desc out of args. False, with why, for a --sort
// without a column of MAIL_VIEW.
bool takeListArgs(QStringList& args, bool& json, store::SortOrder& order, QString& why);

// The search's own arguments (after the list options): --from, --to, --subject, --sender,
// --body (each one line), --and and --show-body. The body lines come as the dialog keeps them
// (no blank lines at the end). False, with why, for a wrong call.
bool parseSearchArgs(const QStringList& args, store::SearchCriteria& criteria, bool& withBody, QString& why);

} // namespace lark::cli
