#pragma once
// Storing messages: one message in a transaction of its own (the store action of the main
// window), or many in batches (larkspurctl store), each message still whole or absent.
#include "FbBulkWriter.h"
#include "MessageRecord.h"
#include "MessageWriter.h"

#include "platform/Result.h"

#include <functional>
#include <memory>

namespace lark::shell {
class AppContext;
}

namespace lark::store {

class ArchiveConnection;

// Writes both rows of message in one transaction; opens the connection when it is closed.
// betweenRecords, when given, runs between the two records (a failure point for tests).
// replaced, when given, tells whether a message of the same key was stored before (and is now
// replaced).
Status storeMessage(ArchiveConnection& connection, const StoredMessage& message,
                    const std::function<Status()>& betweenRecords = {}, bool* replaced = nullptr);

// Whether every value of message fits its column and the key is one the archive takes, so that
// its insert cannot be refused for its values: the error (code kIndexRecordError or
// kFileRecordError, by record) names the first value that does not.
Status checkStorable(const StoredMessage& message);

// Messages per commit of a bulk store. Each commit of a big archive writes most leaf pages of
// its key and date indexes again (keys arrive in no order), so fewer, larger commits write far
// fewer pages; beyond about this many the pages a batch changes no longer fit the engine's
// page cache and are written before the commit as well.
constexpr int kDefaultBatchSize = 1000;

// Many messages, committed in batches, each message whole or absent. The batches share one
// transaction on the connection's attachment (FbBulkWriter), committed retaining its context,
// so that the statements are prepared once and kept across batches; it ends with the BulkStore
// (or a failed commit). A message is checked before it is written; one that still fails after
// its first record is taken out by rolling the batch back and writing the batch's other
// messages again, so the others of its batch stay.
class BulkStore {
public:
    BulkStore(ArchiveConnection& connection, int batchSize = kDefaultBatchSize);
    ~BulkStore(); // an uncommitted batch is rolled back

    // Writes one message into the running batch (starting one when needed).
    Status add(const StoredMessage& message);
    // True when the running batch holds batchSize messages, holds more bytes than a batch
    // keeps for writing again, or was rolled back, and should be committed.
    bool batchFull() const
    {
        return m_batch.size() >= m_batchSize || m_batchBytes >= kBatchBytes || !m_abandoned.isEmpty();
    }
    int pending() const { return int(m_batch.size()); }
    // The messages written since the last commit, in the order they were added.
    const QList<StoredMessage>& batch() const { return m_batch; }
    // Commits the running batch (nothing to do without one); committed, when given, receives
    // its messages in the order they were added. On failure the whole batch is rolled back and
    // none of its messages is stored. When a failed message could not be taken out of its
    // batch alone, the batch was rolled back then: commit reports that failure for every
    // message added since the last commit, and none of them is stored.
    Status commit(QList<StoredMessage>* committed = nullptr);

    // Runs between the two records of each message added (a failure point for tests); not
    // when a batch is written again.
    std::function<Status()> betweenRecords;
    // Ends the run's transaction at once, as a broken connection would (tests).
    void loseTransaction();

    // Bytes of the messages a batch keeps for writing them again.
    static constexpr qsizetype kBatchBytes = 64 * 1024 * 1024;

private:
    Status begin();
    void end(bool commit); // ends the transaction of the run
    Status rewriteBatch(); // after a rollback: the batch's messages into a new transaction
    void abandonBatch(const QString& reason);
    ArchiveConnection& m_connection;
    qsizetype m_batchSize;
    QString m_abandoned; // why the batch was rolled back before its commit
    QList<StoredMessage> m_batch; // written since the last commit
    qsizetype m_batchBytes = 0;
    std::unique_ptr<FbBulkWriter> m_writer; // the run's transaction and statements
};

// The texts the store action shows.
inline const QString kStoreRunning = QStringLiteral("DB更新中です");
inline const QString kStoreDone = QStringLiteral("DB更新が完了しました");
inline const QString kIndexRecordFailed = QStringLiteral("更新できませんでした(Message_IdxTbl)");
inline const QString kFileRecordFailed = QStringLiteral("UPdate できませんでした(Message_DatTBL)");

// The execute handler of DBUpdate: stores the message the display shows (ctx.shownMessage).
// With ctx.storeOutcomeSink set, the outcome goes there instead of into message boxes.
void DBUpdateExecute(shell::AppContext& ctx, ArchiveConnection& connection,
                     const std::function<Status()>& betweenRecords = {});

} // namespace lark::store
