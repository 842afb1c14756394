/*
 * Creates a new Firebird archive file and fills it with the schema, and checks an open archive for
 * the relations the program relies on. createArchive makes the file through the client library and
 * attaches to it with an ArchiveConnection. It then runs each statement that splitSqlStatements
 * cuts from the built-in schema script, and on success drops any search index left at that
 * location. missingSchemaObjects reads the catalogue of an archive that is already open.
 */
#include "ArchiveSchema.h"

#include "ArchiveConnection.h"
#include "FirebirdStatus.h"
#include "SearchIndex.h"
#include "store/SchemaSql.h"

#include "shell/Caption.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <ibase.h>

namespace lark::store {

// Cuts a script at semicolons that lie outside quotes. Text inside '...' or "..." is copied
// untouched, so a semicolon or -- there stays. A doubled quote closes and reopens the quote, so
// 'it''s' survives whole. Example: "a; 'x;y' ;b" gives a, 'x;y' and b. Each piece is trimmed and
// empty pieces are dropped.
QStringList splitSqlStatements(const QString& script)
{
    QStringList out;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        // A -- comment runs to the end of its line. A newline stands in for it so the statement's
        // lines stay apart, and the newline itself is then skipped by the loop's ++i.
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement needs no closing semicolon.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QStringList schemaStatements()
{
    return splitSqlStatements(QString::fromUtf8(kSchemaSql));
}

namespace {

// Makes a SQL string literal by doubling inner quotes: it's becomes 'it''s'.
QString sqlQuoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// CREATE DATABASE through the client library: Qt's driver only attaches to existing files.
Status createDatabaseFile(const QString& host, const QString& path)
{
    const QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 16384 "
                                       "DEFAULT CHARACTER SET %4")
                            .arg(sqlQuoted(connectionString(host, path)), sqlQuoted(kDbUser),
                                 sqlQuoted(kDbPassword), kDbCharacterSet);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With both handles zero, the statement creates the file in dialect 3 and leaves db attached
    // to it. The attachment is dropped at once because the schema goes through Qt's driver, and a
    // failed detach is not reported.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr))
        return makeError(firebirdStatusText(status));
    ISC_STATUS_ARRAY detachStatus{};
    isc_detach_database(detachStatus, &db);
    return {};
}

} // namespace

Status createArchive(const QString& host, const QString& path)
{
    if (path.trimmed().isEmpty())
        return makeError(QStringLiteral("no database file name given"));
    const bool embedded = shell::isEmbeddedHost(host);
    // The file's presence is checked only for the embedded host, where the path is a local file.
    if (embedded && QFileInfo::exists(path))
        return makeError(QStringLiteral("%1 exists already; an existing database is never changed").arg(path));
    if (Status s = createDatabaseFile(host, path); !s)
        return s;

    ArchiveConnection connection;
    connection.setParameters(host, path);
    Status failure;
    if (Status s = connection.open(); !s) {
        failure = s;
    } else {
        // Statements run in script order, each on a query of its own. The first failure stops the
        // run, and its error names the first line of that statement.
        for (const QString& statement : schemaStatements()) {
            QSqlQuery q(connection.database());
            if (!q.exec(statement)) {
                failure = makeError(QStringLiteral("%1 (in: %2)").arg(sqlErrorText(q.lastError()),
                                                                     statement.section(QLatin1Char('\n'), 0, 0)));
                break;
            }
        }
    }
    // The connection is closed before the file is removed or the index is discarded, so no
    // attachment holds the file.
    connection.close();
    // A half-made archive is of no use: remove it so the next attempt starts afresh.
    if (!failure.ok() && embedded)
        QFile::remove(path);
    // A search index left by an earlier archive of that name describes other messages: it would
    // only be found out and emptied at the first use.
    if (failure.ok())
        SearchIndex(SearchIndex::locationFor(embedded ? QString() : host, path)).discard();
    return failure;
}

Result<QStringList> missingSchemaObjects(const ArchiveConnection& connection)
{
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    // Only user relations are read (RDB$SYSTEM_FLAG = 0). The catalogue pads names with blanks,
    // hence trim, and it keeps unquoted names in upper case, hence toUpper before comparing.
    if (!q.exec(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                               "where RDB$SYSTEM_FLAG = 0")))
        return makeError(sqlErrorText(q.lastError()));
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toUpper();
    QStringList missing;
    for (const char* name : {"MESSAGE_IDXTBL", "MESSAGE_DATTBL", "MAIL_VIEW"}) {
        if (!present.contains(QString::fromLatin1(name)))
            missing << QString::fromLatin1(name);
    }
    // An empty list means every expected relation is there; a failed catalogue query gives an
    // error instead.
    return missing;
}

} // namespace lark::store
