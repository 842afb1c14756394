#include "BulkPipeline.h"

#include "ArchiveConnection.h"
#include "BulkIndexer.h"
#include "SearchIndex.h"
#include "StoreOperation.h"

#include "platform/FileStamp.h"

#include <QSqlError>
#include <QSqlQuery>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lark::store {

namespace {
// Messages waiting for the writer. The reader runs up to a few batches ahead, so that it goes
// on reading while the writer waits for the page writes of a commit. It waits when this many
// messages or bytes are queued.
constexpr size_t kQueueLimit = 2000;
constexpr qsizetype kQueueBytesLimit = 64 * 1024 * 1024;
// The reader hands messages over in chunks of this many messages or bytes: one lock and one
// wake-up of the writer per chunk.
constexpr qsizetype kChunkMessages = 64;
constexpr qsizetype kChunkBytes = 4 * 1024 * 1024;

struct Item {
    QString file;
    StoredMessage message;
    qsizetype bytes() const { return message.mailDat.size() + 2 * message.mailBody.size(); }
};

struct Chunk {
    std::vector<Item> items;
    qsizetype bytes = 0;
};

bool archiveIsEmpty(ArchiveConnection& connection)
{
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    return q.exec(QStringLiteral("select first 1 1 from Message_IdxTbl")) && !q.next() && !q.lastError().isValid();
}
} // namespace

struct BulkPipeline::Shared {
    QString host, path;
    int batchSize = kDefaultBatchSize;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk> queue;
    size_t queuedMessages = 0;
    qsizetype queuedBytes = 0;
    bool ending = false;
    std::optional<Status> opened; // set by the writer once its connection is open (or not)
    QList<BulkOutcome> outcomes;  // known, not yet taken
    std::thread writer;
    Chunk filling; // the reader's side: the chunk being collected
    std::unique_ptr<BulkIndexer> indexer;
    Status indexStatus;

    void publish(QList<BulkOutcome>& done)
    {
        std::lock_guard lock(mutex);
        outcomes.append(done);
        done.clear();
    }

    void handOver()
    {
        if (filling.items.empty())
            return;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] {
                return queue.empty() || (queuedMessages < kQueueLimit && queuedBytes < kQueueBytesLimit);
            });
            queuedMessages += filling.items.size();
            queuedBytes += filling.bytes;
            queue.push_back(std::move(filling));
        }
        filling = Chunk();
        changed.notify_all();
    }

    void run()
    {
        // The connection belongs to this thread: it is made, used and closed here.
        ArchiveConnection connection;
        connection.setParameters(host, path);
        const Status s = connection.open();
        if (s.ok()) {
            indexer = std::make_unique<BulkIndexer>(SearchIndex::locationFor(connection.server(), connection.databasePath()));
            indexer->start(archiveIsEmpty(connection), connection.currentTransaction());
        }
        {
            std::lock_guard lock(mutex);
            opened = s;
        }
        changed.notify_all();
        if (!s.ok())
            return;
        {
            BulkStore bulk(connection, batchSize);
            // Outcomes since the last commit, failed messages among them, so that they come out
            // in the order the messages were handed over.
            QList<BulkOutcome> batch;
            QList<StoredMessage> committed;
            auto commit = [&] {
                // The index announces the run before anything of it is committed.
                if (indexer)
                    indexer->waitAnnounced();
                // The batch's texts go to the index before the commit, so that the index writes
                // them while the archive waits for the disk; it keeps them once told the commit
                // went through.
                const bool staged = indexer && !bulk.batch().isEmpty();
                if (staged) {
                    QList<IndexedText> texts;
                    texts.reserve(bulk.batch().size());
                    for (const StoredMessage& m : bulk.batch())
                        texts.append(indexedText(m));
                    indexer->add(std::move(texts));
                }
                const Status c = bulk.commit(&committed);
                if (staged)
                    indexer->confirm(c.ok() && !committed.isEmpty());
                if (!c.ok()) {
                    const Status failed = makeError(QStringLiteral("commit failed: ") + c.errorText(), c.error().code);
                    for (BulkOutcome& o : batch) {
                        if (o.status.ok())
                            o.status = failed;
                    }
                }
                publish(batch);
                committed.clear();
            };
            for (;;) {
                Chunk chunk;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [this] { return !queue.empty() || ending; });
                    if (queue.empty())
                        break;
                    chunk = std::move(queue.front());
                    queue.pop_front();
                    queuedMessages -= chunk.items.size();
                    queuedBytes -= chunk.bytes;
                }
                changed.notify_all();
                for (Item& item : chunk.items) {
                    // A message that fails leaves nothing in its batch; the others stay.
                    batch.append(BulkOutcome{item.file, item.message.key, bulk.add(item.message)});
                    item = Item(); // the batch keeps what it needs
                    if (bulk.batchFull())
                        commit();
                }
            }
            commit();
        }
        // Where the archive stood when the run ended, for the index to know an older copy of it.
        const qint64 lastTransaction = indexer ? connection.currentTransaction() : 0;
        connection.close();
        // The file as the run left it, noted when the index ends in step (see ArchiveConnection::close).
        const QByteArray stamp = indexer && connection.server().isEmpty() ? platform::fileStamp(path) : QByteArray();
        if (indexer) {
            indexStatus = indexer->finish(lastTransaction);
            indexer.reset();
        }
        if (indexStatus.ok() && !stamp.isEmpty()) {
            SearchIndex index(SearchIndex::locationFor(connection.server(), connection.databasePath()));
            if (index.openToRead().ok())
                index.noteArchiveStampIfInStep(stamp);
        }
    }
};

BulkPipeline::BulkPipeline(QString host, QString databasePath, int batchSize) : m(std::make_unique<Shared>())
{
    m->host = std::move(host);
    m->path = std::move(databasePath);
    m->batchSize = batchSize > 0 ? batchSize : 1;
}

BulkPipeline::~BulkPipeline()
{
    if (!m->writer.joinable())
        return;
    m->handOver();
    {
        std::lock_guard lock(m->mutex);
        m->ending = true;
    }
    m->changed.notify_all();
    m->writer.join();
}

Status BulkPipeline::start()
{
    if (m->writer.joinable())
        return {};
    m->writer = std::thread([this] { m->run(); });
    std::unique_lock lock(m->mutex);
    m->changed.wait(lock, [this] { return m->opened.has_value(); });
    const Status s = *m->opened;
    lock.unlock();
    if (!s.ok()) {
        m->writer.join();
        m->writer = std::thread();
    }
    return s;
}

void BulkPipeline::add(const QString& file, const StoredMessage& message)
{
    if (!m->writer.joinable()) {
        std::lock_guard lock(m->mutex);
        m->outcomes.append(BulkOutcome{file, message.key, makeError(QStringLiteral("the archive is not open"))});
        return;
    }
    m->filling.items.push_back(Item{file, message});
    m->filling.bytes += m->filling.items.back().bytes();
    if (qsizetype(m->filling.items.size()) >= kChunkMessages || m->filling.bytes >= kChunkBytes)
        m->handOver();
}

QList<BulkOutcome> BulkPipeline::takeOutcomes()
{
    std::lock_guard lock(m->mutex);
    QList<BulkOutcome> out;
    out.swap(m->outcomes);
    return out;
}

QList<BulkOutcome> BulkPipeline::finish()
{
    if (m->writer.joinable()) {
        m->handOver();
        {
            std::lock_guard lock(m->mutex);
            m->ending = true;
        }
        m->changed.notify_all();
        m->writer.join();
        m->writer = std::thread();
    }
    return takeOutcomes();
}

Status BulkPipeline::searchIndexStatus() const
{
    return m->indexStatus;
}

} // namespace lark::store

