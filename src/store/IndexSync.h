#pragma once
// Bringing the search index in step with the archive: comparing their keys and adding what the
// index lacks (after a crash between a commit and the index, or changes by another client of a
// server), or rebuilding it from the archive.
#include "SearchIndex.h"

#include "platform/Result.h"

#include <functional>

namespace lark::store {

class ArchiveConnection;

// Called now and then with the messages done and the messages to do in all.
using IndexProgress = std::function<void(qint64 done, qint64 total)>;

struct IndexCatchUp {
    qint64 added = 0;   // messages the index lacked
    qint64 removed = 0; // keys the archive no longer holds
};

// Compares the keys of archive and index and settles the difference; the index is in step
// afterwards. compareVersions: a message whose row changed since the index read it (another
// program stored it again under its key) is read again too; messages this program added
// carry no version and are read again once.
Result<IndexCatchUp> catchUpIndex(ArchiveConnection& archive, SearchIndex& index, const IndexProgress& progress = {},
                                  bool compareVersions = false);

// Empties the index and fills it from every message of the archive; returns their number.
Result<qint64> rebuildIndex(ArchiveConnection& archive, SearchIndex& index, const IndexProgress& progress = {});

} // namespace lark::store
