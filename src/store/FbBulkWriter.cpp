/*
 * Stores messages as two rows each, an index record and a file record, by calling Firebird's
 * client API directly on the attachment the Qt QIBASE driver already holds. begin takes the
 * attachment handle from the driver, starts a transaction and prepares four Statement objects in
 * it. write then runs insert-or-update on the index pair, calls the betweenRecords hook, and runs
 * insert-or-update on the file pair. Each Statement rewrites ":name" parameters to "?" and binds
 * them from the message through fixed buffers set up once at preparation. Calls go begin, then
 * write any number of times with optional retaining commits or rollbacks, then end, which drops
 * the statements before it closes the transaction.
 */
#include "FbBulkWriter.h"

#include "FirebirdStatus.h"
#include "MessageWriter.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <ibase.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace lark::store {

namespace {
// Blob segments of the size the Qt driver writes them in.
constexpr qsizetype kSegment = 16383;

// The message fields a statement can name; several of them map to the same member of
// StoredMessage.
enum class Field {
    Id,
    Date,
    OldId,
    OldDate,
    AccountKey,
    SenderName,
    SenderAddress,
    RecieveName,
    RecieveAddress,
    Subject,
    Dtype,
    Ftype,
    MailBody,
    FileName,
    FileExt,
    MailDat
};

// Maps a parameter name, compared exactly and case-sensitively, to its field; nullopt makes
// prepare fail with "unknown parameter".
std::optional<Field> fieldNamed(const QString& name)
{
    static const QList<std::pair<QString, Field>> names = {
        {QStringLiteral("Message_ID"), Field::Id},
        {QStringLiteral("Message_Date"), Field::Date},
        {QStringLiteral("old_Message_ID"), Field::OldId},
        {QStringLiteral("old_Message_Date"), Field::OldDate},
        {QStringLiteral("Account_Key"), Field::AccountKey},
        {QStringLiteral("Sender_Name"), Field::SenderName},
        {QStringLiteral("Sender_Address"), Field::SenderAddress},
        {QStringLiteral("Recieve_Name"), Field::RecieveName},
        {QStringLiteral("Recieve_Address"), Field::RecieveAddress},
        {QStringLiteral("Message_Subject"), Field::Subject},
        {QStringLiteral("Message_dtype"), Field::Dtype},
        {QStringLiteral("Message_ftype"), Field::Ftype},
        {QStringLiteral("MailBody"), Field::MailBody},
        {QStringLiteral("Message_FileName"), Field::FileName},
        {QStringLiteral("Message_FileExt"), Field::FileExt},
        {QStringLiteral("MailDat"), Field::MailDat},
    };
    for (const auto& [n, f] : names) {
        if (n == name)
            return f;
    }
    return std::nullopt;
}

// One value of a message; exactly one pointer is set.
struct Value {
    const QString* text = nullptr;
    const QByteArray* bytes = nullptr;
    const QDateTime* date = nullptr;
    // Null as the Qt driver counts it: a null text or byte array, an invalid date.
    bool isNull() const
    {
        // Relies on exactly one pointer being set: with neither text nor bytes, date is
        // dereferenced.
        return text ? text->isNull() : bytes ? bytes->isNull() : !date->isValid();
    }
};

// Id and OldId, and Date and OldDate, bind the same key members, so an update's old-key condition
// matches the row that has the message's own key.
Value valueOf(const StoredMessage& m, Field f)
{
    switch (f) {
    case Field::Id:
    case Field::OldId: return {&m.key.id};
    case Field::Date:
    case Field::OldDate: return {nullptr, nullptr, &m.key.date};
    case Field::AccountKey: return {&m.accountKey};
    case Field::SenderName: return {&m.senderName};
    case Field::SenderAddress: return {&m.senderAddress};
    case Field::RecieveName: return {&m.recieveName};
    case Field::RecieveAddress: return {&m.recieveAddress};
    case Field::Subject: return {&m.subject};
    case Field::Dtype: return {&m.dtype};
    case Field::Ftype: return {&m.ftype};
    case Field::MailBody: return {&m.mailBody};
    case Field::FileName: return {&m.fileName};
    case Field::FileExt: return {&m.fileExt};
    case Field::MailDat: return {nullptr, &m.mailDat};
    }
    // Reached only for a value outside the enumeration; it binds the id.
    return {&m.key.id};
}

struct FreeSqlda {
    void operator()(XSQLDA* da) const { std::free(da); }
};

// A prepared statement with named parameters (":name", as the Qt driver takes them) bound from
// a message's fields.
class Statement {
public:
    // Dropping the statement frees it on the server as well as in the client; the status of that
    // call is not looked at.
    ~Statement()
    {
        if (m_stmt) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
        }
    }

    Status prepare(isc_db_handle* db, isc_tr_handle* tr, const QString& namedSql)
    {
        // The parameters in their order, each named one a "?" of the statement.
        QString sql;
        // Example: "values (:Message_ID, :Message_Date)" becomes "values (?, ?)" with m_fields
        // [Id, Date]; a colon not followed by a letter is copied as it is.
        for (qsizetype i = 0; i < namedSql.size(); ++i) {
            const QChar c = namedSql.at(i);
            if (c != QLatin1Char(':') || i + 1 >= namedSql.size() || !namedSql.at(i + 1).isLetter()) {
                sql += c;
                continue;
            }
            qsizetype end = i + 1;
            while (end < namedSql.size() && (namedSql.at(end).isLetterOrNumber() || namedSql.at(end) == QLatin1Char('_')))
                ++end;
            const std::optional<Field> f = fieldNamed(namedSql.mid(i + 1, end - i - 1));
            if (!f)
                return makeError(QStringLiteral("unknown parameter %1").arg(namedSql.mid(i, end - i)));
            m_fields.push_back(*f);
            sql += QLatin1Char('?');
            // Continues after the name; the loop's ++i lands on the character that ended it.
            i = end - 1;
        }
        ISC_STATUS_ARRAY status;
        if (isc_dsql_allocate_statement(status, db, &m_stmt) || firebirdFailed(status))
            return makeError(firebirdStatusText(status));
        const QByteArray text = sql.toUtf8();
        if (isc_dsql_prepare(status, tr, &m_stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr) || firebirdFailed(status))
            return makeError(firebirdStatusText(status));
        const short n = short(m_fields.size());
        // The block holds at least one variable, so a statement without parameters still has a
        // block for describe_bind.
        m_in.reset(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n > 0 ? n : 1))));
        m_in->version = SQLDA_VERSION1;
        m_in->sqln = n > 0 ? n : 1;
        if (isc_dsql_describe_bind(status, &m_stmt, SQLDA_VERSION1, m_in.get()) || firebirdFailed(status))
            return makeError(firebirdStatusText(status));
        // Each named parameter must match exactly one placeholder the engine sees, because execute
        // binds m_fields[i] into sqlvar[i].
        if (m_in->sqld != n)
            return makeError(QStringLiteral("the statement takes %1 values, not %2").arg(m_in->sqld).arg(n));
        // Sized once here: sqldata and sqlind keep pointers into these vectors, so they must not
        // be resized afterwards.
        m_buffers.resize(size_t(n));
        m_nulls.assign(size_t(n), 0);
        for (short i = 0; i < n; ++i) {
            XSQLVAR& var = m_in->sqlvar[i];
            size_t size = 0;
            switch (var.sqltype & ~1) {
            // A varying value is a two-byte length followed by up to sqllen bytes.
            case SQL_VARYING: size = size_t(var.sqllen) + sizeof(short); break;
            case SQL_TIMESTAMP: size = sizeof(ISC_TIMESTAMP); break;
            case SQL_BLOB: size = sizeof(ISC_QUAD); break;
            // Only text, timestamp and blob parameters are bound; any other column type fails the
            // preparation.
            default: return makeError(QStringLiteral("unexpected type %1 of parameter %2").arg(var.sqltype).arg(i + 1));
            }
            m_buffers[size_t(i)].assign(size, 0);
            var.sqldata = m_buffers[size_t(i)].data();
            var.sqlind = &m_nulls[size_t(i)];
        }
        return {};
    }

    // Binds the values of m and runs the statement; the client's words on failure.
    std::optional<QString> execute(isc_db_handle* db, isc_tr_handle* tr, const StoredMessage& m)
    {
        ISC_STATUS_ARRAY status;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            XSQLVAR& var = m_in->sqlvar[i];
            const Value v = valueOf(m, m_fields[i]);
            // The low bit of sqltype marks a nullable parameter; a null value there sets the
            // indicator to -1 and leaves the buffer untouched.
            if (var.sqltype & 1) {
                *var.sqlind = v.isNull() ? -1 : 0;
                if (v.isNull())
                    continue;
            }
            switch (var.sqltype & ~1) {
            case SQL_VARYING: {
                // As the Qt driver binds a text: UTF-8, cut at the parameter's length.
                const QByteArray u = v.text ? v.text->toUtf8() : v.bytes ? *v.bytes : QByteArray();
                // Example: a text of 300 UTF-8 bytes on a parameter with sqllen 255 stores length
                // 255 and the first 255 bytes.
                const short n = short(std::min<qsizetype>(u.size(), var.sqllen));
                std::memcpy(var.sqldata, &n, sizeof n);
                std::memcpy(var.sqldata + sizeof n, u.constData(), size_t(n));
                break;
            }
            case SQL_TIMESTAMP: {
                // The wall-clock date and time, in ten-thousandths of a second.
                const QDateTime d = v.date ? *v.date : QDateTime();
                ISC_TIMESTAMP ts;
                // The date becomes a day count from the base date given in the code, and the time
                // milliseconds since midnight times ten: 12:00:00.500 gives 432005000.
                ts.timestamp_date = ISC_DATE(QDate(1858, 11, 17).daysTo(d.date()));
                ts.timestamp_time = ISC_TIME(QTime(0, 0).msecsTo(d.time()) * 10);
                std::memcpy(var.sqldata, &ts, sizeof ts);
                break;
            }
            case SQL_BLOB: {
                const QByteArray data = v.bytes ? *v.bytes : v.text ? v.text->toUtf8() : QByteArray();
                // The blob is written first and its id lands in the parameter's buffer, so the row
                // refers to the finished blob.
                if (std::optional<QString> e = writeBlob(db, tr, reinterpret_cast<ISC_QUAD*>(var.sqldata), data))
                    return e;
                break;
            }
            }
        }
        // Runs with every value bound afresh in the caller's transaction; the client's status text
        // goes back to insertOrUpdate.
        if (isc_dsql_execute(status, tr, &m_stmt, SQLDA_VERSION1, m_in.get()) || firebirdFailed(status))
            return firebirdStatusText(status);
        return std::nullopt;
    }

    // The rows the last run of an update changed.
    long updatedRows()
    {
        ISC_STATUS_ARRAY status;
        const char items[] = {isc_info_sql_records};
        char buffer[64] = {};
        // Asks only for the record counts; the reply starts with that item's tag and a two-byte
        // length, which the loop skips by starting three bytes in.
        if (isc_dsql_sql_info(status, &m_stmt, sizeof items, items, sizeof buffer, buffer) || firebirdFailed(status))
            return -1;
        if (buffer[0] != isc_info_sql_records)
            return -1;
        // The counts come as clusters of a one-byte type, a two-byte little-endian length and a
        // value of that length, up to isc_info_end; only the update count is returned, -1 when it
        // is absent or the call failed.
        for (const char* p = buffer + 3; p < buffer + sizeof buffer && *p != isc_info_end;) {
            const char type = *p++;
            const short length = short(isc_vax_integer(p, 2));
            p += 2;
            const long value = isc_vax_integer(p, length);
            p += length;
            if (type == isc_info_req_update_count)
                return value;
        }
        return -1;
    }

private:
    static std::optional<QString> writeBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD* id, const QByteArray& data)
    {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        // Created without a parameter block, as the Qt driver creates it: the engine makes it
        // the column's type as it stores it.
        if (isc_create_blob2(status, db, tr, &blob, id, 0, nullptr) || firebirdFailed(status))
            return firebirdStatusText(status);
        // Example: 40000 bytes go as segments of 16383, 16383 and 7234; empty data writes no
        // segment and still closes an empty blob.
        for (qsizetype i = 0; i < data.size(); i += kSegment) {
            const auto n = static_cast<unsigned short>(std::min(kSegment, data.size() - i));
            if (isc_put_segment(status, &blob, n, data.constData() + i) || firebirdFailed(status)) {
                // The text is taken before the cancel reuses status; the cancel keeps the failed
                // blob from staying open in the transaction.
                const QString text = firebirdStatusText(status);
                isc_cancel_blob(status, &blob);
                return text;
            }
        }
        if (isc_close_blob(status, &blob) || firebirdFailed(status))
            return firebirdStatusText(status);
        return std::nullopt;
    }

    // Stays 0 until allocation, so the destructor frees only an allocated statement.
    isc_stmt_handle m_stmt = 0;
    std::vector<Field> m_fields;
    std::unique_ptr<XSQLDA, FreeSqlda> m_in;
    std::vector<std::vector<char>> m_buffers;
    std::vector<short> m_nulls;
};
} // namespace

// The borrowed driver connection, the raw attachment and transaction handles, and the four
// statements, which exist only while tr is set.
struct FbBulkWriter::Private {
    QSqlDatabase connection;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    std::unique_ptr<Statement> indexInsert, indexUpdate, fileInsert, fileUpdate;

    // Insert, and update on any refusal of the insert; the text of the refusal when both fail.
    std::optional<QString> insertOrUpdate(Statement& insert, Statement& update, const StoredMessage& m)
    {
        // Any error of the insert, not only a duplicate key, leads to the update.
        const std::optional<QString> refused = insert.execute(&db, &tr, m);
        if (!refused)
            return std::nullopt;
        if (std::optional<QString> e = update.execute(&db, &tr, m))
            return e;
        // A count the client cannot report (-1) also counts as success; zero rows returns the
        // insert's refusal, since the row neither went in nor existed.
        if (update.updatedRows() != 0)
            return std::nullopt;
        return refused;
    }

    // Frees each statement; end calls it before the transaction closes.
    void dropStatements()
    {
        indexInsert.reset();
        indexUpdate.reset();
        fileInsert.reset();
        fileUpdate.reset();
    }
};

FbBulkWriter::FbBulkWriter(QSqlDatabase db) : d(std::make_unique<Private>())
{
    // Kept for the writer's whole life, since begin reads the attachment from its driver.
    d->connection = std::move(db);
}

FbBulkWriter::~FbBulkWriter()
{
    (void)end(false);
}

bool FbBulkWriter::inTransaction() const
{
    // tr is nonzero from a successful begin until end.
    return d->tr != 0;
}

Status FbBulkWriter::begin()
{
    // Calling begin while a transaction runs does nothing and succeeds.
    if (d->tr)
        return {};
    const QVariant handle = d->connection.isOpen() && d->connection.driver() ? d->connection.driver()->handle() : QVariant();
    // The size check refuses a handle whose type is not the size of a Firebird attachment handle.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return makeError(QStringLiteral("the archive's connection gives no Firebird attachment"), kTransactionError);
    d->db = *static_cast<const isc_db_handle*>(handle.constData());
    ISC_STATUS_ARRAY status;
    // The defaults of a transaction, as the Qt driver starts one: snapshot, waiting on locks.
    if (isc_start_transaction(status, &d->tr, 1, &d->db, 0, nullptr) || firebirdFailed(status)) {
        // Reset on failure so inTransaction stays false.
        d->tr = 0;
        return makeError(firebirdStatusText(status), kTransactionError);
    }
    struct {
        std::unique_ptr<Statement>* slot;
        const QString* sql;
    } statements[] = {{&d->indexInsert, &kIndexInsertSql},
                      {&d->indexUpdate, &kIndexUpdateSql},
                      {&d->fileInsert, &kFileInsertSql},
                      {&d->fileUpdate, &kFileUpdateSql}};
    // Prepared in order; if one fails, end(false) drops those already prepared and rolls the new
    // transaction back.
    for (auto& s : statements) {
        *s.slot = std::make_unique<Statement>();
        if (Status p = (*s.slot)->prepare(&d->db, &d->tr, *s.sql); !p) {
            (void)end(false);
            return makeError(QStringLiteral("cannot prepare the store statements: ") + p.errorText(),
                             kTransactionError);
        }
    }
    return {};
}

Status FbBulkWriter::write(const StoredMessage& message)
{
    // Needs begin first; without it the error carries the index-record code.
    if (!d->tr)
        return makeError(QStringLiteral("no transaction"), kIndexRecordError);
    // The index row goes first; if the file row then fails, the index row stays in the transaction
    // until the caller rolls back or ends it.
    if (std::optional<QString> e = d->insertOrUpdate(*d->indexInsert, *d->indexUpdate, message))
        return makeError(*e, kIndexRecordError);
    // The hook's failure is reported with the file-record code, as if the file row had been
    // refused.
    if (betweenRecords) {
        if (Status s = betweenRecords(); !s)
            return makeError(s.errorText(), kFileRecordError);
    }
    if (std::optional<QString> e = d->insertOrUpdate(*d->fileInsert, *d->fileUpdate, message))
        return makeError(*e, kFileRecordError);
    return {};
}

namespace {
// Ends the transaction's work one way or the other, keeping the transaction.
Status retaining(ISC_STATUS (*end)(ISC_STATUS*, isc_tr_handle*), isc_tr_handle* tr)
{
    // end is isc_commit_retaining or isc_rollback_retaining; both keep tr valid, so the prepared
    // statements stay usable.
    ISC_STATUS_ARRAY status;
    if (!*tr)
        return makeError(QStringLiteral("no transaction"), kTransactionError);
    if (end(status, tr) || firebirdFailed(status))
        return makeError(firebirdStatusText(status), kTransactionError);
    return {};
}
} // namespace

Status FbBulkWriter::commitRetaining()
{
    return retaining(isc_commit_retaining, &d->tr);
}

Status FbBulkWriter::rollbackRetaining()
{
    return retaining(isc_rollback_retaining, &d->tr);
}

Status FbBulkWriter::end(bool commit)
{
    if (!d->tr)
        return {};
    // The statements go before the transaction they were prepared in.
    d->dropStatements();
    ISC_STATUS_ARRAY status;
    Status result;
    // A failed commit turns into a rollback and its error is returned; the rollback's own status
    // is ignored.
    if (commit && (isc_commit_transaction(status, &d->tr) || firebirdFailed(status))) {
        result = makeError(firebirdStatusText(status), kTransactionError);
        commit = false;
    }
    if (!commit && d->tr) {
        ISC_STATUS_ARRAY rollbackStatus;
        isc_rollback_transaction(rollbackStatus, &d->tr);
    }
    // Cleared in every case, so a second end, the destructor's included, does nothing.
    d->tr = 0;
    return result;
}

} // namespace lark::store
