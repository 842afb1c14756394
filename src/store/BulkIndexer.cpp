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
// The index writes when this many messages (or a quarter of the limit's text) wait, or at the
// end. About the archive's batch: larger transactions save little (the text tables hold a
// transaction's segment in memory up to its size, see SearchIndex), and the last one is what
// the run waits for at its end.
constexpr qsizetype kIndexBatchMessages = 500;
constexpr qsizetype kIndexBatchBytes = kQueuedTextLimit / 4;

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
    std::deque<QList<IndexedText>> queue;
    qsizetype queuedBytes = 0;
    qsizetype queuedMessages = 0;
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
                changed.wait(lock, [this] {
                    return ending || queuedMessages >= kIndexBatchMessages || queuedBytes >= kIndexBatchBytes;
                });
                if (queue.empty())
                    break;
                // The batches that queued up go in one transaction.
                texts = std::move(queue.front());
                queue.pop_front();
                while (!queue.empty()) {
                    texts += std::move(queue.front());
                    queue.pop_front();
                }
                queuedBytes = 0;
                queuedMessages = 0;
            }
            changed.notify_all();
            if (!index.isOpen())
                continue;
            if (Status s = index.add(texts); !s) {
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
    if (!m->thread.joinable() || texts.isEmpty())
        return;
    const qsizetype bytes = textBytes(texts);
    {
        std::unique_lock lock(m->mutex);
        m->changed.wait(lock, [this] { return m->queue.empty() || m->queuedBytes < kQueuedTextLimit; });
        m->queuedMessages += texts.size();
        m->queue.push_back(std::move(texts));
        m->queuedBytes += bytes;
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
