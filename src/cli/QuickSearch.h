#pragma once
// The quick search in front of larkspurctl. A search that the archive's search index answers
// alone (IndexAnswer) is answered by a program that loads little more than Qt Core and SQLite:
// no database client, no GUI module, none of the other commands' libraries. Any other run, and
// a search the index does not answer, goes to the full program with the same arguments.
#include "store/ListColumns.h"
#include "store/IndexRows.h"
#include "store/SearchFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lark::cli {

// The search answered by the index of the archive at host and path (the default archive of
// the settings folder for an embedded host and no path), or nullopt when the archive must.
std::optional<store::IndexRows> indexAnswer(const QString& host, const QString& path, const QString& settingsFolder,
                                            const store::SearchCriteria& criteria, const store::SortOrder& order);

// Runs the command line args (without the program name) when it is such a search and the index
// answers it: prints the rows as the search command does and returns the exit code (0).
// nullopt for anything else, with nothing printed.
std::optional<int> quickSearch(const QStringList& args);

} // namespace lark::cli
