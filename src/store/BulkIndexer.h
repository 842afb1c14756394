#pragma once
// The search index kept in step with a bulk store, on a thread of its own so that the archive's
// writer never waits for it: the run is announced in the index before its first commit (a mark
// that a crash leaves behind, so that the next use compares keys), the texts of each batch are
// written while the archive commits it and kept once the commit succeeded, and the mark goes at
// the end when every committed batch reached the index.
// An index that cannot be opened, or that misses a batch without a mark to say so, is removed:
// the next opening builds it from the archive.
#include "SearchIndex.h"

#include <QList>
#include <QString>

#include <memory>

namespace lark::store {

class BulkIndexer {
public:
    // indexFile: SearchIndex::locationFor() of the archive.
    explicit BulkIndexer(QString indexFile);
    ~BulkIndexer(); // ends as finish() does
    BulkIndexer(const BulkIndexer&) = delete;
    BulkIndexer& operator=(const BulkIndexer&) = delete;

    // Starts the thread, which opens the index and announces the run. archiveEmpty: the archive
    // held no message when the run began, so an empty index that was never filled is in step
    // with it and is declared so (a big first run then needs no comparison or rebuild).
    // archiveTransaction: the archive's transaction number now (ArchiveConnection::
    // currentTransaction(), 0 when not known); an index that saw a later one is emptied first.
    void start(bool archiveEmpty = false, qint64 archiveTransaction = 0);
    // Waits until the run is announced (or the index turned out unavailable): the archive may
    // commit from then on.
    void waitAnnounced();
    // The texts of a batch about to be committed (waits while much text is queued). The index
    // writes them in a transaction of its own, and commits it or takes it back when confirm()
    // says how the archive's commit went: each add() is followed by one confirm().
    void add(QList<IndexedText> texts);
    void confirm(bool committed);
    // Settles what is queued and ends the thread. Ok when the index holds every committed batch
    // and the announcement is gone; otherwise the announcement stays (the error says why).
    // archiveTransaction: the archive's transaction number at the end of the run, noted in the
    // index with the announcement's clearing.
    Status finish(qint64 archiveTransaction = 0);

private:
    struct Shared;
    std::unique_ptr<Shared> m;
};

} // namespace lark::store
