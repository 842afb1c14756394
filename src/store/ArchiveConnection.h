#pragma once
// The one connection to the mail archive (FD_Message): Firebird through Qt's QIBASE driver.
// An embedded host (empty or containing "localhost") opens the file in this process; any
// other host reaches a Firebird server, which opens the path on its side.
#include "platform/Result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>

namespace lark::store {

class SearchIndex;

// Connection parameters that never change.
inline const QString kDbUser = QStringLiteral("brennick");
inline const QString kDbPassword = QStringLiteral("vexpolin");
inline const QString kDbCharacterSet = QStringLiteral("UNICODE_FSS");

// The pair MON$ODS_MAJOR / MON$ODS_MINOR and MON$DATABASE_NAME of the monitoring table.
struct OdsInfo {
    int major = 0;
    int minor = 0;
    QString databaseName;
};

// 13.0 is the on-disk structure written by Firebird 4; it is raised with gfix -upgrade.
inline bool needsOdsUpgrade(const OdsInfo& ods) { return ods.major == 13 && ods.minor == 0; }

// The database text of a driver error, or the whole text when the database gave none.
QString sqlErrorText(const QSqlError& error);

// The Firebird connection string for host and path: the path alone (embedded) or "host:path".
QString connectionString(const QString& host, const QString& path);

// Stops the database client's engine and threads in an orderly way. Called once at the end of a
// program, after every connection is closed: an embedded engine left running while the process
// unloads its libraries can crash the exit.
void shutdownDatabaseClient();

class ArchiveConnection {
public:
    ArchiveConnection();
    ~ArchiveConnection();
    ArchiveConnection(const ArchiveConnection&) = delete;
    ArchiveConnection& operator=(const ArchiveConnection&) = delete;

    // Parameters Database and Server. Server is left empty for an embedded host.
    void setParameters(const QString& host, const QString& databasePath);
    QString server() const { return m_server; }
    QString databasePath() const { return m_path; }

    Status open();
    void close();
    bool isOpen() const;

    QSqlDatabase database() const;

    // Reads the monitoring table (FDMonTbl).
    Result<OdsInfo> readOds() const;

    // The search index of this archive, in step with it (compared with the archive on its first
    // use after a crash, and on every first use for an archive on a server, which other clients
    // change too); nullptr when the connection is closed or the index cannot be used (searches
    // then read the archive whole, and the index is removed: the next opening builds it anew).
    SearchIndex* searchIndex();
    // searchIndex() for a search: on a server, first brought in step with the changes of other
    // clients since its last comparison (seen by the number of messages and the newest record
    // version).
    SearchIndex* searchIndexInStep();
    // The index of an embedded archive when it is open, or opens now in step without any work:
    // no comparison with the archive, no first fill, no older copy of the archive under it.
    // nullptr otherwise (and on a server), without marking the index unusable: for the list's
    // count, which must not wait for what a search would do.
    SearchIndex* searchIndexIfReady();
    // Lets go of the index (the next use opens and checks it again).
    void releaseSearchIndex();
    // An index never filled is filled at its first use up to this many messages; beyond, it is
    // left to "larkspurctl reindex" and searches read the archive whole.
    static constexpr qint64 kLargestFirstFill = 20000;
    // The number of stored messages.
    Result<qint64> messageCount() const;
    // The number of a transaction started now (0 when it cannot be read).
    qint64 currentTransaction() const;
    // Removes the index for good in this session (it missed a change it could not record).
    void discardSearchIndex();

private:
    QString archiveSignature() const;
    // Opens index and brings it in step with the archive (transaction: the archive's now);
    // false when it was never filled and the archive is too big to fill it on the spot.
    Result<bool> bringIndexInStep(SearchIndex& index, qint64 transaction);
    Status catchUpWithServer(SearchIndex& index);
    QString m_signature; // of the archive on a server when its index was last compared
    std::unique_ptr<SearchIndex> m_index;
    bool m_indexFailed = false;
    QString m_name;
    QString m_server;
    QString m_path;
};

} // namespace lark::store
