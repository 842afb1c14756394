#pragma once
// Writing the two rows of many messages through Firebird's client API, on the attachment of an
// open connection and in a transaction of its own: the statements of MessageWriter with the
// values the Qt driver would bind, without the driver's work around each statement (a close of
// a cursor the statement never opened, whose error the client raises and looks up in its
// message file, and each value converted through a QVariant).
#include "MessageRecord.h"

#include "platform/Result.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace lark::store {

class FbBulkWriter {
public:
    // db must be an open connection of the QIBASE driver; it stays open while the writer lives.
    explicit FbBulkWriter(QSqlDatabase db);
    ~FbBulkWriter(); // rolls back a transaction still running
    FbBulkWriter(const FbBulkWriter&) = delete;
    FbBulkWriter& operator=(const FbBulkWriter&) = delete;

    // Starts the transaction and prepares the statements in it.
    Status begin();
    bool inTransaction() const;
    // Both rows of message, as MessageWriter::write writes them (insert, update on any refusal
    // of the insert); the error code says which record failed.
    Status write(const StoredMessage& message);
    // The transaction's work so far is kept (or undone); the transaction and its statements go on.
    Status commitRetaining();
    Status rollbackRetaining();
    // Ends the transaction: commits or rolls it back; a failed commit is rolled back.
    Status end(bool commit);

    // Called between the two records; a failure it returns aborts the write like a refused
    // file record (tests simulate a failure between the two inserts with it).
    std::function<Status()> betweenRecords;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace lark::store
