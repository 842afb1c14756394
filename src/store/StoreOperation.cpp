/*
 * Stores messages in the archive, either one message in a transaction of its own or many through a
 * BulkStore whose batches share one FbBulkWriter transaction that is committed or rolled back
 * while retaining its context. storeMessage brackets its transaction with an IndexChange, settled
 * on every path and told the message's indexed text only after the commit succeeds. BulkStore
 * keeps a copy of each written message in m_batch so that a rollback can be followed by writing
 * the batch's other messages again. DBUpdateExecute runs the store action of the display and sends
 * its outcome to the sink or to dialogs.
 */
#include "StoreOperation.h"

#include "ArchiveConnection.h"
#include "IndexChange.h"

#include "shell/AppContext.h"

#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace lark::store {

namespace {
// Failing to open is reported with the open's text but under kTransactionError, the code the
// callers here use for failures outside the records.
Status ensureOpen(ArchiveConnection& connection)
{
    if (connection.isOpen())
        return {};
    if (Status s = connection.open(); !s)
        return makeError(s.errorText(), kTransactionError);
    return {};
}

Status startTransaction(QSqlDatabase db)
{
    if (!db.transaction())
        return makeError(sqlErrorText(db.lastError()), kTransactionError);
    return {};
}

} // namespace

Status storeMessage(ArchiveConnection& connection, const StoredMessage& message,
                    const std::function<Status()>& betweenRecords, bool* replaced)
{
    if (Status s = ensureOpen(connection); !s)
        return s;
    QSqlDatabase db = connection.database();
    // The change is created before the transaction starts, and each return below settles it; only
    // the path that commits calls added() first.
    IndexChange change(connection);
    if (Status s = startTransaction(db); !s) {
        change.settle();
        return s;
    }
    Status result;
    {
        MessageWriter writer(db);
        writer.betweenRecords = betweenRecords;
        result = writer.write(message);
        if (replaced)
            *replaced = writer.lastWriteReplaced();
    } // the statements are released before the transaction ends
    if (!result.ok()) {
        db.rollback();
        change.settle();
        return result;
    }
    // A failed commit is rolled back and reported with the commit's own error text, taken before
    // the rollback can replace it.
    if (!db.commit()) {
        const QString text = sqlErrorText(db.lastError());
        db.rollback();
        change.settle();
        return makeError(text, kTransactionError);
    }
    change.added({indexedText(message)});
    change.settle();
    return {};
}

namespace {
// One column limit: value points at the StoredMessage member to check, with null meaning the key's
// id; code is the error code reported when the value is too long.
struct ColumnCheck {
    const char* column;
    const QString StoredMessage::*value;
    int size;
    int code;
};

const ColumnCheck kColumns[] = {
    {"Message_ID", nullptr, kIdSize, kIndexRecordError},
    {"Account_Key", &StoredMessage::accountKey, kAccountKeySize, kIndexRecordError},
    {"Sender_Name", &StoredMessage::senderName, kNameSize, kIndexRecordError},
    {"Sender_Address", &StoredMessage::senderAddress, kAddressSize, kIndexRecordError},
    {"Recieve_Name", &StoredMessage::recieveName, kNameSize, kIndexRecordError},
    {"Recieve_Address", &StoredMessage::recieveAddress, kAddressSize, kIndexRecordError},
    {"Message_Subject", &StoredMessage::subject, kSubjectSize, kIndexRecordError},
    {"Message_dtype", &StoredMessage::dtype, 1, kIndexRecordError},
    {"Message_ftype", &StoredMessage::ftype, 1, kIndexRecordError},
    {"Message_FileName", &StoredMessage::fileName, kFileNameSize, kFileRecordError},
    {"Message_FileExt", &StoredMessage::fileExt, kFileExtSize, kFileRecordError},
};

// The bytes a batch keeps for a message: the file data plus two bytes per body character, e.g. a
// 1000-byte file with a 300-character body counts 1600.
qsizetype batchBytes(const StoredMessage& m)
{
    return m.mailDat.size() + 2 * m.mailBody.size();
}
} // namespace

Status checkStorable(const StoredMessage& message)
{
    const QDate day = message.key.date.date();
    // Years 1 to 9999 only; an invalid date is refused before its year is read.
    if (!message.key.date.isValid() || day.year() < 1 || day.year() > 9999)
        return makeError(QStringLiteral("the message date is outside the dates the archive takes"), kIndexRecordError);
    for (const ColumnCheck& c : kColumns) {
        const QString& value = c.value ? message.*c.value : message.key.id;
        // A value is too long when fitting it to its column changes its length; the first such
        // column in kColumns order is the one named.
        if (fitToColumn(value, c.size).size() != value.size())
            return makeError(QStringLiteral("%1 is longer than its column (%2 characters)")
                                 .arg(QLatin1String(c.column))
                                 .arg(c.size),
                             c.code);
    }
    return {};
}

// A batch size of zero or less becomes 1, so every message is then committed alone.
BulkStore::BulkStore(ArchiveConnection& connection, int batchSize)
    : m_connection(connection), m_batchSize(batchSize > 0 ? batchSize : 1)
{
}

BulkStore::~BulkStore()
{
    end(false);
}

void BulkStore::end(bool commit)
{
    if (m_writer)
        (void)m_writer->end(commit);
    m_writer.reset();
}

Status BulkStore::begin()
{
    // A writer whose transaction was ended, for example by loseTransaction, is replaced by a new
    // one here.
    if (m_writer && m_writer->inTransaction())
        return {};
    if (Status s = ensureOpen(m_connection); !s)
        return s;
    // One transaction for the whole run, committed and rolled back retaining its context: the
    // statements prepared in it stay valid from batch to batch.
    m_writer = std::make_unique<FbBulkWriter>(m_connection.database());
    if (Status s = m_writer->begin(); !s) {
        m_writer.reset();
        return s;
    }
    return {};
}

void BulkStore::loseTransaction()
{
    if (m_writer)
        (void)m_writer->end(false);
}

Status BulkStore::add(const StoredMessage& message)
{
    if (Status s = checkStorable(message); !s)
        return s;
    if (Status s = begin(); !s)
        return s;
    m_writer->betweenRecords = betweenRecords;
    const Status s = m_writer->write(message);
    m_writer->betweenRecords = nullptr;
    if (s.ok()) {
        m_batch.append(message);
        m_batchBytes += batchBytes(message);
        return {};
    }
    // A refused index record leaves nothing behind (a statement that fails changes nothing);
    // after it, the message's first record is in the transaction and only a rollback of the
    // batch takes it out.
    if (s.error().code != kIndexRecordError) {
        if (Status back = m_writer->rollbackRetaining(); !back)
            abandonBatch(back.errorText());
        else if (Status again = rewriteBatch(); !again)
            abandonBatch(again.errorText());
    }
    return s;
}

Status BulkStore::rewriteBatch()
{
    for (const StoredMessage& m : std::as_const(m_batch)) {
        if (Status s = m_writer->write(m); !s)
            return s;
    }
    return {};
}

void BulkStore::abandonBatch(const QString& reason)
{
    // Nothing of the batch may be committed: what is left of it goes with its transaction.
    end(false);
    m_abandoned = QStringLiteral("the batch was rolled back after a failed message could not be taken out alone (%1)")
                      .arg(reason);
}

Status BulkStore::commit(QList<StoredMessage>* committed)
{
    // The batch is taken out before anything is checked, so after any return it is empty; on a
    // failed commit its messages are gone with the rolled-back transaction.
    const QList<StoredMessage> batch = std::exchange(m_batch, {});
    m_batchBytes = 0;
    if (!m_abandoned.isEmpty()) {
        end(false);
        return makeError(std::exchange(m_abandoned, QString()), kTransactionError);
    }
    // No writer or an empty batch means nothing was written since the last commit, which counts as
    // success and leaves committed untouched.
    if (!m_writer || batch.isEmpty())
        return {};
    if (Status c = m_writer->commitRetaining(); !c) {
        end(false);
        return c;
    }
    if (committed)
        *committed = batch;
    return {};
}

void DBUpdateExecute(shell::AppContext& ctx, ArchiveConnection& connection,
                     const std::function<Status()>& betweenRecords)
{
    using shell::StoreOutcome;
    shell::StoreOutcomeSink* sink = ctx.storeOutcomeSink;
    ctx.setStatus(2, kStoreRunning);
    ctx.actions().disable(QStringLiteral("DBUpdate"));

    const shell::ShownMessage shown = ctx.shownMessage ? ctx.shownMessage() : shell::ShownMessage{};
    Result<StoredMessage> message = prepareStoredMessage(shown);
    if (!message) {
        // Nothing has been written; the action stays disabled until another message is shown.
        if (sink)
            sink->storeOutcome({StoreOutcome::Kind::Failed, message.errorText()});
        else
            ctx.dialogs().error(message.errorText());
        return;
    }
    bool replaced = false;
    const Status s = storeMessage(connection, *message, betweenRecords, &replaced);
    if (!s.ok()) {
        ctx.actions().enable(QStringLiteral("DBUpdate"));
        // A file-record failure shows the fixed text alone; any other failure shows the
        // index-record text followed by the error text.
        const QString text =
            s.error().code == kFileRecordError ? kFileRecordFailed : kIndexRecordFailed + s.errorText();
        if (sink)
            sink->storeOutcome({StoreOutcome::Kind::Failed, text});
        else
            ctx.dialogs().message(text);
        ctx.setStatus(2, QString());
        return;
    }
    if (sink)
        sink->storeOutcome({replaced ? StoreOutcome::Kind::Replaced : StoreOutcome::Kind::Stored, {}});
    ctx.setStatus(2, kStoreDone);
    // After a successful store the action is disabled again, so the same message is not stored
    // twice from one showing.
    ctx.actions().disable(QStringLiteral("DBUpdate"));
}

} // namespace lark::store
