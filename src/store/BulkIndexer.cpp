#include "BulkIndexer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace lark::store {

namespace {
// Text waiting for the index; the archive's writer waits beyond this.
constexpr qsizetype kQueuedTextLimit = 64 * 1024 * 1024;

qsizetype textBytes(const QList<IndexedText>& texts)
{
    qsizetype n = 0;
    for (const IndexedText& t : texts)
        n += 2 * (t.subject.size() + t.sender.size() + t.body.size());
    return n;
}

// An index that was never filled, holds nothing and announces no change is in step with an
// empty archive.
Status declareEmptyInStep(SearchIndex& index)
{
    const Result<bool> filled = index.isFilled();
    if (!filled)
        return filled.error();
    if (*filled)
        return {};
    const Result<qint64> size = index.size();
    const Result<qint64> last = index.lastMark();
    if (!size)
        return size.error();
    if (!last)
        return last.error();
    if (*size != 0 || *last != 0)
        return {};
    return index.setInStep(0);
}

// An index that saw the archive at a later transaction than it has now lies over an older copy
// of the archive file (a backup put back): it starts again from nothing.
Status forgetNewerArchive(SearchIndex& index, qint64 archiveTransaction)
{
    const Result<qint64> seen = index.archiveTransaction();
    if (!seen)
        return seen.error();
    return archiveTransaction > 0 && archiveTransaction < *seen ? index.clear() : Status();
}
} // namespace

struct BulkIndexer::Shared {
    QString file;
    bool archiveEmpty = false;
    qint64 startTransaction = 0; // the archive's when the run began
    qint64 endTransaction = 0;   // and when it ended
    std::mutex mutex;
    std::condition_variable changed;
    // Batches handed over, oldest first, each with the archive's word on its commit once given.
    struct Batch {
        QList<IndexedText> texts;
        qsizetype bytes = 0;
        std::optional<bool> committed;
    };
    std::deque<Batch> queue;
    qsizetype queuedBytes = 0;
    size_t confirmed = 0; // batches of the queue whose commit is decided
    bool announced = false; // or found unavailable
    bool ending = false;
    std::optional<Status> outcome; // set when the thread ends
    std::thread thread;

    void run()
    {
        SearchIndex index(file);
        Status failed = index.open();
        index.prepareForBulkWriting();
        qint64 mark = 0;
        if (failed.ok())
            failed = forgetNewerArchive(index, startTransaction);
        if (failed.ok() && archiveEmpty)
            failed = declareEmptyInStep(index);
        if (!failed.ok()) {
            // The run's messages would not reach it: it goes, and the next opening builds it
            // from the archive.
            index.discard();
        } else if (const Result<qint64> m = index.markPending(); m) {
            mark = *m;
        }
        // Without a mark nothing would tell a later session that the run was incomplete: the
        // batches are added all the same, and the index goes when one of them fails.
        {
            std::lock_guard lock(mutex);
            announced = true;
        }
        changed.notify_all();
        for (;;) {
            QList<IndexedText> texts;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return ending || !queue.empty(); });
                if (queue.empty())
                    break;
                texts = std::move(queue.front().texts);
            }
            // The batch is written while the archive commits it, in a transaction that stays
            // open until the commit is decided: no other reader of the index sees texts the
            // archive may yet refuse, and a refused batch is taken back whole.
            bool writing = index.isOpen();
            if (writing) {
                if (Status s = index.beginAdding(texts); !s) {
                    writing = false;
                    if (failed.ok())
                        failed = s;
                    if (!mark)
                        index.discard();
                }
            }
            bool committed = false;
            {
                std::unique_lock lock(mutex);
                // At the end a batch without a word counts as not committed.
                changed.wait(lock, [this] { return queue.front().committed.has_value() || ending; });
                committed = queue.front().committed.value_or(false);
                if (queue.front().committed)
                    --confirmed;
                queuedBytes -= queue.front().bytes;
                queue.pop_front();
            }
            changed.notify_all();
            if (!writing)
                continue;
            if (Status s = index.endAdding(committed); !s) {
                if (failed.ok())
                    failed = s;
                if (!mark)
                    index.discard();
            }
        }
        if (failed.ok() && mark)
            failed = index.settleChange({}, {}, endTransaction, mark);
        std::lock_guard lock(mutex);
        outcome = failed;
    }
};

BulkIndexer::BulkIndexer(QString indexFile) : m(std::make_unique<Shared>())
{
    m->file = std::move(indexFile);
}

BulkIndexer::~BulkIndexer()
{
    (void)finish();
}

void BulkIndexer::start(bool archiveEmpty, qint64 archiveTransaction)
{
    m->archiveEmpty = archiveEmpty;
    m->startTransaction = archiveTransaction;
    if (!m->thread.joinable() && !m->outcome)
        m->thread = std::thread([this] { m->run(); });
}

void BulkIndexer::waitAnnounced()
{
    if (!m->thread.joinable())
        return;
    std::unique_lock lock(m->mutex);
    m->changed.wait(lock, [this] { return m->announced; });
}

void BulkIndexer::add(QList<IndexedText> texts)
{
    if (!m->thread.joinable())
        return;
    const qsizetype bytes = textBytes(texts);
    {
        std::unique_lock lock(m->mutex);
        // Every batch before this one is decided, so the thread works its way to here.
        m->changed.wait(lock, [this] { return m->queue.empty() || m->queuedBytes < kQueuedTextLimit; });
        m->queue.push_back(Shared::Batch{std::move(texts), bytes, std::nullopt});
        m->queuedBytes += bytes;
    }
    m->changed.notify_all();
}

void BulkIndexer::confirm(bool committed)
{
    if (!m->thread.joinable())
        return;
    {
        std::lock_guard lock(m->mutex);
        if (m->confirmed >= m->queue.size())
            return; // nothing handed over waits for a word
        m->queue[m->confirmed].committed = committed;
        ++m->confirmed;
    }
    m->changed.notify_all();
}

Status BulkIndexer::finish(qint64 archiveTransaction)
{
    if (m->thread.joinable()) {
        {
            std::lock_guard lock(m->mutex);
            m->ending = true;
            m->endTransaction = archiveTransaction;
        }
        m->changed.notify_all();
        m->thread.join();
    }
    return m->outcome.value_or(Status(makeError(QStringLiteral("the search index was not kept"))));
}

} // namespace lark::store
