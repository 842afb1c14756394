#include "ArchiveConnection.h"

#include "IndexSync.h"
#include "SearchIndex.h"

#include "platform/FileStamp.h"
#include "platform/TerminationSignals.h"
#include "shell/Caption.h"

#include <QAtomicInt>
#include <QSqlQuery>

#include <ibase.h>

namespace lark::store {

void shutdownDatabaseClient()
{
    fb_shutdown(10000, fb_shutrsn_app_stopped);
}

namespace {
QAtomicInt g_connectionCounter;
} // namespace

QString sqlErrorText(const QSqlError& error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

QString connectionString(const QString& host, const QString& path)
{
    if (shell::isEmbeddedHost(host))
        return path;
    return host + QLatin1Char(':') + path;
}

ArchiveConnection::ArchiveConnection()
    : m_name(QStringLiteral("larkspur_archive_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    db.setUserName(kDbUser);
    db.setPassword(kDbPassword);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + kDbCharacterSet);
}

ArchiveConnection::~ArchiveConnection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void ArchiveConnection::setParameters(const QString& host, const QString& databasePath)
{
    releaseSearchIndex();
    m_path = databasePath;
    m_server = shell::isEmbeddedHost(host) ? QString() : host;
    QSqlDatabase db = database();
    db.setDatabaseName(m_path);
    db.setHostName(m_server);
}

Status ArchiveConnection::open()
{
    QSqlDatabase db = database();
    if (db.isOpen())
        return {};
    if (!db.isValid())
        return makeError(QStringLiteral("the Firebird driver of Qt SQL (QIBASE) is not available"));
    if (m_path.isEmpty())
        return makeError(QStringLiteral("no database file is set"));
    if (!db.open())
        return makeError(sqlErrorText(db.lastError()));
    // The client installs its own SIGTERM and SIGINT handlers on its first connection.
    platform::reclaimTerminationSignals();
    return {};
}

void ArchiveConnection::close()
{
    QSqlDatabase db = database();
    const bool wasOpen = db.isOpen();
    if (wasOpen)
        db.close();
    // An index in step as the connection closes vouches for the archive file as it is now: until
    // the file changes, a search the index decides exactly needs no connection (IndexAnswer).
    // The stamp is taken before the index's state is read: a change that starts in between is
    // announced in the index first, and then no note is made.
    if (wasOpen && m_index && m_server.isEmpty())
        m_index->noteArchiveStampIfInStep(platform::fileStamp(m_path));
    releaseSearchIndex();
}

bool ArchiveConnection::isOpen() const
{
    return database().isOpen();
}

QSqlDatabase ArchiveConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void ArchiveConnection::releaseSearchIndex()
{
    m_index.reset();
    m_indexFailed = false;
    m_signature.clear();
}

Result<qint64> ArchiveConnection::messageCount() const
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select count(*) from Message_IdxTbl")) || !q.next())
        return makeError(sqlErrorText(q.lastError()));
    return q.value(0).toLongLong();
}

qint64 ArchiveConnection::currentTransaction() const
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select current_transaction from rdb$database")) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

QString ArchiveConnection::archiveSignature() const
{
    // Any message stored, stored again or deleted changes the number of rows or the newest
    // record version.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select count(*), max(RDB$RECORD_VERSION) from Message_IdxTbl")) || !q.next())
        return {};
    return q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
}

Status ArchiveConnection::catchUpWithServer(SearchIndex& index)
{
    // Taken before the comparison: a change made while it runs is caught by the next one.
    const QString signature = archiveSignature();
    const Result<IndexCatchUp> caught = catchUpIndex(*this, index, {}, true);
    if (!caught)
        return caught.error();
    m_signature = signature;
    return {};
}

SearchIndex* ArchiveConnection::searchIndexInStep()
{
    SearchIndex* index = searchIndex();
    if (!index || m_server.isEmpty() || archiveSignature() == m_signature)
        return index;
    // Other clients of the server changed the archive since the index was compared.
    if (Status s = catchUpWithServer(*index); !s) {
        qWarning("%s (searches read the whole archive)", qUtf8Printable(s.errorText()));
        discardSearchIndex();
        return nullptr;
    }
    return index;
}

SearchIndex* ArchiveConnection::searchIndexIfReady()
{
    if (!m_server.isEmpty())
        return nullptr;
    if (m_index)
        return m_index.get();
    if (m_indexFailed || !isOpen())
        return nullptr;
    {
        SearchIndex probe(SearchIndex::locationFor(m_server, m_path));
        if (!probe.openToRead().ok())
            return nullptr;
        const Result<bool> compare = probe.needsCompare();
        const Result<qint64> seen = probe.archiveTransaction();
        if (!compare || *compare || !seen || *seen > currentTransaction())
            return nullptr;
    }
    return searchIndex();
}

void ArchiveConnection::discardSearchIndex()
{
    if (m_index)
        m_index->discard();
    m_index.reset();
    m_indexFailed = true; // for this session; the next opening builds it anew
}

Result<bool> ArchiveConnection::bringIndexInStep(SearchIndex& index, qint64 transaction)
{
    if (Status s = index.open(); !s)
        return s.error();
    // An older copy of the archive file (a backup put back) under the index: made anew.
    const Result<qint64> seen = index.archiveTransaction();
    if (!seen)
        return seen.error();
    if (transaction > 0 && transaction < *seen) {
        if (Status s = index.clear(); !s)
            return s.error();
    }
    // The number is noted with what the index was last compared with (and with every settled
    // change), or when none is noted yet; an opening that only reads leaves the file as it is.
    bool compared = *seen == 0;
    const Result<bool> filled = index.isFilled();
    if (!filled)
        return filled.error();
    if (!*filled) {
        // Filling it would hold up the store or search that asked for it by a minute or more.
        const Result<qint64> count = messageCount();
        if (count && *count > kLargestFirstFill)
            return false;
    }
    if (!m_server.isEmpty()) {
        if (Status s = catchUpWithServer(index); !s)
            return s.error();
        compared = true;
    } else {
        const Result<bool> compare = index.needsCompare();
        if (!compare)
            return compare.error();
        if (*compare) {
            const Result<IndexCatchUp> caught = catchUpIndex(*this, index);
            if (!caught)
                return caught.error();
            compared = true;
        }
    }
    if (transaction > 0 && compared)
        (void)index.setArchiveTransaction(transaction);
    return true;
}

SearchIndex* ArchiveConnection::searchIndex()
{
    if (m_index)
        return m_index.get();
    if (m_indexFailed || !isOpen())
        return nullptr;
    auto index = std::make_unique<SearchIndex>(SearchIndex::locationFor(m_server, m_path));
    const qint64 transaction = currentTransaction();
    const Result<bool> inStep = bringIndexInStep(*index, transaction);
    if (!inStep) {
        // This session's changes will not reach the index: it goes, and the next opening
        // builds it from the archive.
        qWarning("%s (searches read the whole archive)", qUtf8Printable(inStep.errorText()));
        index->discard();
        m_indexFailed = true;
        return nullptr;
    }
    if (!*inStep) {
        qWarning("the search index of this archive is not built yet: \"larkspurctl reindex\" builds it "
                 "(searches read the whole archive meanwhile)");
        m_indexFailed = true;
        return nullptr;
    }
    m_index = std::move(index);
    return m_index.get();
}

Result<OdsInfo> ArchiveConnection::readOds() const
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select MON$ODS_MAJOR, MON$ODS_MINOR, MON$DATABASE_NAME from MON$DATABASE")))
        return makeError(sqlErrorText(q.lastError()));
    if (!q.next())
        return makeError(QStringLiteral("MON$DATABASE has no row"));
    OdsInfo ods;
    ods.major = q.value(0).toInt();
    ods.minor = q.value(1).toInt();
    ods.databaseName = q.value(2).toString();
    return ods;
}

} // namespace lark::store
