#include "SearchIndex.h"

#include "MessageListModel.h"

#include "platform/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace lark::store {

namespace {
// keys: one row per message the index holds, with the list's columns as the archive holds them
// (NULL where it holds NULL); its rowid is the row of both text tables, version the archive's
// record version of the message row when the text was read from the archive. Rows
// of the text tables whose key went (deleted or replaced messages) are never selected again
// and disappear with the next rebuild: the tables keep no text of their own (content='').
// pending: changes of the archive announced and not yet settled; state: "filled" once the
// index was compared with the archive, "archive_tx" the archive's transaction number when the
// index last saw it. The text tables keep the positions of the trigrams, so
// that a literal run is looked up as a whole (a phrase of its trigrams), not as trigrams that
// may lie anywhere in the text; letter case is kept, as the search's comparison keeps it, so
// that a phrase finds exactly the texts that contain its run.
const char* const kSchema = R"(
create table if not exists keys(rowid integer primary key autoincrement, id text not null, date text not null,
                                version integer, account text, sender_name text, sender_address text,
                                recieve_name text, recieve_address text, subject text, file_name text,
                                unique(id, date));
create table if not exists pending(mark integer primary key autoincrement, at text);
create table if not exists state(name text primary key, value text);
create virtual table if not exists heads using fts5(subject, sender, content='',
                                                   tokenize='trigram case_sensitive 1');
create virtual table if not exists bodies using fts5(body, content='', tokenize='trigram case_sensitive 1');
)";
// The layout above; a file of another layout is made again.
constexpr int kFormat = 4;
constexpr int kOtherFormat = 3; // error code

// Between message id and date in the text form of a key; a date never holds it, so the last
// one in the text is the separator.
constexpr QChar kKeySeparator(0x1f);

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    Statement(sqlite3* db, const QString& sql) : Statement(db, sql.toUtf8().constData()) {}
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    void bind(int i, const QString& text)
    {
        const QByteArray u = text.toUtf8();
        sqlite3_bind_text(m_stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    // NULL for a null text, as the archive's driver binds it.
    void bindNullable(int i, const QString& text)
    {
        if (text.isNull())
            sqlite3_bind_null(m_stmt, i);
        else
            bind(i, text);
    }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    // The texts in order, from the first parameter on.
    void bindAll(const QStringList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values.at(i));
    }
    int step() { return sqlite3_step(m_stmt); }
    void reset() { sqlite3_reset(m_stmt); sqlite3_clear_bindings(m_stmt); }
    // Runs a statement that returns no rows and makes it ready for the next values.
    bool done()
    {
        const bool ok = this->ok() && step() == SQLITE_DONE;
        reset();
        return ok;
    }
    QString text(int col) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col));
    }
    // The text's UTF-8 bytes, valid until the next step.
    QByteArrayView bytes(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return QByteArrayView(p, sqlite3_column_bytes(m_stmt, col));
    }
    qint64 int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Runs a write transaction and rolls it back when body fails.
template <typename Body>
Status inTransaction(sqlite3* db, Body body)
{
    if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK)
        return makeError(QStringLiteral("search index: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    Status s = body();
    if (s.ok() && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK)
        return s;
    if (s.ok())
        s = makeError(QStringLiteral("search index: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    return s;
}
} // namespace

IndexedText indexedText(const StoredMessage& m)
{
    IndexedText t;
    t.key = m.key;
    t.subject = m.subject;
    t.sender = m.senderName;
    t.body = m.mailBody;
    t.accountKey = m.accountKey;
    t.senderAddress = m.senderAddress;
    t.recieveName = m.recieveName;
    t.recieveAddress = m.recieveAddress;
    t.fileName = m.fileName;
    return t;
}

QString keyText(const MessageKey& key)
{
    return key.id + kKeySeparator + formatMessageDate(key.date);
}

std::optional<MessageKey> keyFromText(const QString& text)
{
    const qsizetype cut = text.lastIndexOf(kKeySeparator);
    const std::optional<QDateTime> date = parseMessageDate(text.mid(cut + 1));
    if (cut < 0 || !date)
        return std::nullopt;
    return MessageKey{text.left(cut), *date};
}

QString SearchIndex::locationFor(const QString& server, const QString& archivePath)
{
    if (server.isEmpty())
        return archivePath + QStringLiteral(".search");
    const QByteArray id = QCryptographicHash::hash((server + QLatin1Char('\n') + archivePath).toUtf8(),
                                                   QCryptographicHash::Sha1)
                              .toHex();
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/Brennick/LarkspurDB/search/") + QString::fromLatin1(id) + QStringLiteral(".search");
}

SearchIndex::SearchIndex(QString file) : m_file(std::move(file)) {}

SearchIndex::~SearchIndex()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

Error SearchIndex::failure(const QString& what) const
{
    return makeError(QStringLiteral("search index %1: %2: %3")
                         .arg(m_file, what, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString()));
}

Status SearchIndex::exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(QString::fromUtf8(sql).simplified().left(60));
    return {};
}

Status SearchIndex::createTables()
{
    // WAL: a search reads while another connection (the bulk store's writer) writes. Only a
    // pending mark has to reach the disk before its commit returns (markPending); the rest may
    // be lost with a crash of the system, which leaves the mark, and the next opening compares.
    if (Status s = exec("pragma journal_mode=wal"); !s)
        return s;
    if (Status s = exec("pragma synchronous=normal"); !s)
        return s;
    Statement version(m_db, "pragma user_version");
    if (!version.ok() || version.step() != SQLITE_ROW)
        return failure(QStringLiteral("format"));
    const qint64 format = version.int64(0);
    if (format != 0 && format != kFormat)
        return makeError(QStringLiteral("search index %1: format %2").arg(m_file).arg(format), kOtherFormat);
    if (Status s = exec(kSchema); !s)
        return s;
    if (format == kFormat)
        return {};
    // A new index: the text tables collect up to 16 MB of a transaction in memory before they
    // write a segment (1 MB by default), and merge 16 segments of a level at once instead of 4.
    // A bulk run then rewrites the same entries fewer times (at 100,000 messages the index's
    // work drops by a third), and a lookup still costs what it did.
    if (Status s = exec("insert into heads(heads, rank) values('hashsize', 16777216);"
                        "insert into bodies(bodies, rank) values('hashsize', 16777216);"
                        "insert into heads(heads, rank) values('automerge', 16);"
                        "insert into bodies(bodies, rank) values('automerge', 16)");
        !s)
        return s;
    return exec("pragma user_version = 4");
}

Status SearchIndex::open()
{
    if (m_db)
        return {};
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QByteArray name = QFile::encodeName(m_file);
        if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr)
            != SQLITE_OK) {
            const Status s = Status(failure(QStringLiteral("open")));
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return s;
        }
        sqlite3_busy_timeout(m_db, 30000);
        const Status s = createTables();
        if (s.ok())
            return {};
        const int code = sqlite3_errcode(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        // Not an index, a damaged one or one of another layout: it holds nothing the archive does not, so it is
        // made again (and filled by the comparison with the archive).
        if (attempt > 0 || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT && s.error().code != kOtherFormat))
            return s;
        removeFiles();
    }
    return failure(QStringLiteral("open"));
}

void SearchIndex::prepareForBulkWriting()
{
    if (m_db)
        (void)exec("pragma cache_size = -65536; pragma wal_autocheckpoint = 10000");
}

Status SearchIndex::openToRead()
{
    if (m_db)
        return {};
    const QByteArray name = QFile::encodeName(m_file);
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const Status s = Status(failure(QStringLiteral("open")));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return s;
    }
    sqlite3_busy_timeout(m_db, 30000);
    // An answer reads most pages once: a small page cache spares allocating fresh memory for
    // each page read (256 KB; the upper levels of the trees stay in it).
    (void)exec("pragma cache_size = -256");
    const Result<qint64> format = number("pragma user_version");
    if (!format || *format != kFormat) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return makeError(QStringLiteral("search index %1: not of this layout").arg(m_file), kOtherFormat);
    }
    return {};
}

QString SearchIndex::stampFile() const
{
    return m_file + QStringLiteral(".stamp");
}

QByteArray SearchIndex::archiveStamp() const
{
    QFile f(stampFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SearchIndex::noteArchiveStamp(const QByteArray& stamp) const
{
    if (stamp.isEmpty())
        QFile::remove(stampFile());
    else if (!platform::writeFileAtomicallyUnsynced(stampFile(), stamp))
        QFile::remove(stampFile());
}

void SearchIndex::noteArchiveStampIfInStep(const QByteArray& stamp)
{
    const Result<bool> compare = m_db ? needsCompare() : Result<bool>(true);
    noteArchiveStamp(compare && !*compare ? stamp : QByteArray());
}

void SearchIndex::removeFiles()
{
    // The stamp first: a note left without its index would vouch for the next one.
    QFile::remove(stampFile());
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(m_file + QLatin1String(suffix));
}

void SearchIndex::discard()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    removeFiles();
}

Result<qint64> SearchIndex::markPending()
{
    // The mark must outlive a crash of the system that the archive's commit after it outlives:
    // this commit waits for the disk (and takes the unsynced commits before it along).
    if (Status s = exec("pragma synchronous=full"); !s)
        return s.error();
    Statement st(m_db, "insert into pending(at) values(datetime('now'))");
    const bool marked = st.done();
    const qint64 mark = sqlite3_last_insert_rowid(m_db);
    const Status back = exec("pragma synchronous=normal");
    if (!marked)
        return failure(QStringLiteral("mark"));
    if (!back)
        return back.error();
    return mark;
}

Status SearchIndex::clearPending(qint64 mark)
{
    Statement st(m_db, "delete from pending where mark = ?");
    st.bind(1, mark);
    if (!st.done())
        return failure(QStringLiteral("clear mark"));
    return {};
}

Result<qint64> SearchIndex::number(const char* sql)
{
    Statement st(m_db, sql);
    if (!st.ok() || st.step() != SQLITE_ROW)
        return failure(QStringLiteral("state"));
    return st.int64(0);
}

Result<bool> SearchIndex::needsCompare()
{
    const Result<qint64> n = number("select (select count(*) from pending) > 0 or "
                                    "(select count(*) from state where name = 'filled') = 0");
    if (!n)
        return n.error();
    return *n != 0;
}

Result<bool> SearchIndex::isFilled()
{
    const Result<qint64> n = number("select count(*) from state where name = 'filled'");
    if (!n)
        return n.error();
    return *n > 0;
}

Result<qint64> SearchIndex::lastMark()
{
    return number("select coalesce(max(mark), 0) from pending");
}

Status SearchIndex::setInStep(qint64 upTo)
{
    return inTransaction(m_db, [&]() -> Status {
        Statement drop(m_db, "delete from pending where mark <= ?");
        drop.bind(1, upTo);
        if (!drop.done())
            return failure(QStringLiteral("clear marks"));
        return exec("insert or replace into state(name, value) values('filled', datetime('now'))");
    });
}

Status SearchIndex::writeTexts(const QList<IndexedText>& texts)
{
    // A key already present is replaced: its row goes, and with it its place in the text tables.
    Statement key(m_db, "insert or replace into keys(id, date, version, account, sender_name, sender_address, "
                        "recieve_name, recieve_address, subject, file_name) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement heads(m_db, "insert into heads(rowid, subject, sender) values(?, ?, ?)");
    Statement bodies(m_db, "insert into bodies(rowid, body) values(?, ?)");
    for (const IndexedText& t : texts) {
        key.bind(1, t.key.id);
        key.bind(2, formatMessageDate(t.key.date));
        if (t.version > 0)
            key.bind(3, t.version);
        key.bindNullable(4, t.accountKey);
        key.bindNullable(5, t.sender);
        key.bindNullable(6, t.senderAddress);
        key.bindNullable(7, t.recieveName);
        key.bindNullable(8, t.recieveAddress);
        key.bindNullable(9, t.subject);
        key.bindNullable(10, t.fileName);
        if (!key.done())
            return failure(QStringLiteral("add key"));
        const qint64 row = sqlite3_last_insert_rowid(m_db);
        heads.bind(1, row);
        heads.bind(2, t.subject);
        heads.bind(3, t.sender);
        bodies.bind(1, row);
        bodies.bind(2, t.body);
        if (!heads.done() || !bodies.done())
            return failure(QStringLiteral("add text"));
    }
    return {};
}

Status SearchIndex::add(const QList<IndexedText>& texts)
{
    if (texts.isEmpty())
        return {};
    return inTransaction(m_db, [&] { return writeTexts(texts); });
}

Status SearchIndex::beginAdding(const QList<IndexedText>& texts)
{
    if (sqlite3_exec(m_db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(QStringLiteral("begin"));
    const Status s = writeTexts(texts);
    if (!s)
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    return s;
}

Status SearchIndex::endAdding(bool keep)
{
    if (!keep) {
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        return {};
    }
    if (sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK)
        return {};
    const Status s = failure(QStringLiteral("commit"));
    sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    return s;
}

Status SearchIndex::dropKeys(const QList<MessageKey>& keys)
{
    Statement drop(m_db, "delete from keys where id = ? and date = ?");
    for (const MessageKey& k : keys) {
        drop.bind(1, k.id);
        drop.bind(2, formatMessageDate(k.date));
        if (!drop.done())
            return failure(QStringLiteral("remove"));
    }
    return {};
}

Status SearchIndex::remove(const QList<MessageKey>& keys)
{
    if (keys.isEmpty())
        return {};
    return inTransaction(m_db, [&] { return dropKeys(keys); });
}

Status SearchIndex::settleChange(const QList<IndexedText>& added, const QList<MessageKey>& removed, qint64 transaction,
                                 qint64 mark)
{
    return inTransaction(m_db, [&]() -> Status {
        if (Status s = dropKeys(removed); !s)
            return s;
        if (Status s = writeTexts(added); !s)
            return s;
        if (transaction > 0) {
            if (Status s = setArchiveTransaction(transaction); !s)
                return s;
        }
        return mark > 0 ? clearPending(mark) : Status();
    });
}

Result<qint64> SearchIndex::archiveTransaction()
{
    return number("select coalesce((select value from state where name = 'archive_tx'), 0)");
}

Status SearchIndex::setArchiveTransaction(qint64 transaction)
{
    Statement st(m_db, "insert or replace into state(name, value) values('archive_tx', ?)");
    st.bind(1, transaction);
    if (!st.done())
        return failure(QStringLiteral("state"));
    return {};
}

Status SearchIndex::clear()
{
    return inTransaction(m_db, [this]() -> Status {
        for (const char* sql : {"delete from keys", "delete from state", "insert into heads(heads) values('delete-all')",
                                "insert into bodies(bodies) values('delete-all')"}) {
            if (Status s = exec(sql); !s)
                return s;
        }
        return {};
    });
}

Result<QSet<QString>> SearchIndex::keys()
{
    const Result<QHash<QString, qint64>> all = keyVersions();
    if (!all)
        return all.error();
    QSet<QString> out;
    out.reserve(all->size());
    for (auto it = all->cbegin(); it != all->cend(); ++it)
        out.insert(it.key());
    return out;
}

Result<QHash<QString, qint64>> SearchIndex::keyVersions()
{
    Statement st(m_db, "select id, date, coalesce(version, 0) from keys");
    if (!st.ok())
        return failure(QStringLiteral("keys"));
    QHash<QString, qint64> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.insert(st.text(0) + kKeySeparator + st.text(1), st.int64(2));
    if (rc != SQLITE_DONE)
        return failure(QStringLiteral("keys"));
    return out;
}

Result<qint64> SearchIndex::size()
{
    return number("select count(*) from keys");
}

Result<QSet<QString>> SearchIndex::candidateIds(const CandidatePlan& plan, int limit)
{
    // select distinct k.id from keys k where k.rowid in (select rowid from heads where heads
    // match ?) and k.rowid in (...) ...
    QString sql = QStringLiteral("select distinct k.id from keys k where ");
    QStringList values;
    for (int i = 0; i < plan.allOf.size(); ++i) {
        const IndexTerm& t = plan.allOf.at(i);
        const QString table = t.table == IndexTerm::Heads ? QStringLiteral("heads") : QStringLiteral("bodies");
        if (i > 0)
            sql += QStringLiteral(" and ");
        sql += QStringLiteral("k.rowid in (select rowid from %1 where %1 match ?)").arg(table);
        QStringList any;
        for (const QString& e : t.anyOf)
            any << QLatin1Char('(') + e + QLatin1Char(')');
        values << any.join(QStringLiteral(" OR "));
    }
    sql += QStringLiteral(" limit %1").arg(qint64(limit) + 1);
    Statement st(m_db, sql);
    if (!st.ok())
        return failure(QStringLiteral("search"));
    st.bindAll(values);
    QSet<QString> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.insert(st.text(0));
    if (rc != SQLITE_DONE)
        return failure(QStringLiteral("search"));
    if (out.size() > limit)
        return makeError(QStringLiteral("too many candidates"), kTooMany);
    return out;
}

Result<IndexRows> SearchIndex::exactRows(const ExactPlan& plan, const QDate& from, const QDate& to)
{
    // The first text condition drives the statement (its matches, each key found by its row
    // number); the others are sets the keys must be in.
    QString source = QStringLiteral("keys k");
    bool driven = false;
    QString sql;
    QStringList values;
    auto matching = [&](const QString& table, const QString& expression) {
        if (!driven) {
            driven = true;
            source = QStringLiteral("%1 join keys k on k.rowid = %1.rowid").arg(table);
            sql += QStringLiteral(" and %1 match ?").arg(table);
        } else {
            sql += QStringLiteral(" and k.rowid in (select rowid from %1 where %1 match ?)").arg(table);
        }
        values << expression;
    };
    QStringList heads;
    for (const QString& e : {plan.subject, plan.sender}) {
        if (!e.isEmpty())
            heads << e;
    }
    if (!heads.isEmpty())
        matching(QStringLiteral("heads"), heads.join(QStringLiteral(" AND ")));
    if (!plan.bodyLines.isEmpty()) {
        if (plan.andJoin) {
            for (const QString& line : plan.bodyLines)
                matching(QStringLiteral("bodies"), line);
        } else {
            matching(QStringLiteral("bodies"), plan.bodyLines.join(QStringLiteral(" OR ")));
        }
    }
    // The range of MESSAGE_DATE >= from 0:00 and < the day after to, on the key's date text,
    // whose order is the dates' order.
    if (from.isValid()) {
        sql += QStringLiteral(" and k.date >= ?");
        values << formatMessageDate(wallClock(from, QTime(0, 0)));
    }
    if (to.isValid()) {
        sql += QStringLiteral(" and k.date < ?");
        values << formatMessageDate(wallClock(to.addDays(1), QTime(0, 0)));
    }
    sql = QStringLiteral("select k.id, k.date, k.account, k.sender_name, k.sender_address, k.recieve_name, "
                         "k.recieve_address, k.subject, k.file_name from ")
        + source + QStringLiteral(" where 1 = 1") + sql;
    Statement st(m_db, sql);
    if (!st.ok())
        return failure(QStringLiteral("search"));
    st.bindAll(values);
    // Columns of the statement in the order of the list's fields, the body aside.
    static_assert(int(ListField::MessageFileName) == 8 && IndexRows::kFields == 9);
    IndexRows rows;
    rows.reserve(1024, 256 * 1024);
    std::array<QByteArrayView, IndexRows::kFields> fields;
    std::array<bool, IndexRows::kFields> null;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        for (int i = 0; i < IndexRows::kFields; ++i) {
            null[i] = st.isNull(i);
            fields[i] = st.bytes(i);
        }
        // Only the form the index writes: its text orders as the dates do.
        const QByteArrayView date = fields[int(ListField::MessageDate)];
        if (!IndexRows::isDateText(date))
            return failure(QStringLiteral("date ") + QString::fromUtf8(date));
        rows.append(fields, null);
    }
    if (rc != SQLITE_DONE)
        return failure(QStringLiteral("search"));
    return rows;
}

} // namespace lark::store
