#include "MessageListModel.h"

#include "IndexedSearch.h"

#include "ArchiveConnection.h"
#include "MessageRecord.h"
#include "SearchIndex.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lark::store {

namespace {
const QString kColumns = QStringLiteral(
    "MESSAGE_ID, MESSAGE_DATE, ACCOUNT_KEY, SENDER_NAME, SENDER_ADDRESS, RECIEVE_NAME, "
    "RECIEVE_ADDRESS, MESSAGE_SUBJECT, MESSAGE_FILENAME, ");

// The body's first characters, read as UTF8. The archive's character set keeps a character
// outside the basic plane as two halves; a prefix cut between them is refused as its own
// VARCHAR ("Malformed string"), which ended the list at the first such row. A short piece of the
// body (twice the length and one more, one fewer when that would end on a first half) is read as
// UTF8, which joins the halves, and cut there.
QString bodyPrefixSql()
{
    const int piece = 2 * kBodyPrefixLength + 1;
    return QStringLiteral("CAST(SUBSTRING(CAST(SUBSTRING(MAILBODY FROM 1 FOR CASE WHEN CAST(SUBSTRING(MAILBODY FROM "
                          "%2 FOR 1) AS VARCHAR(6) CHARACTER SET OCTETS) BETWEEN x'EDA080' AND x'EDAFBF' THEN %3 "
                          "ELSE %2 END) AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8) FROM 1 FOR %1) AS VARCHAR(%1) "
                          "CHARACTER SET UTF8)")
        .arg(kBodyPrefixLength)
        .arg(piece)
        .arg(piece - 1);
}

// The case-blind sort key of a text column of that many characters. The archive's character
// set keeps a character outside the basic plane as two three-byte halves, which its own UPPER
// refuses ("Malformed string") and with it the whole list; read as UTF8, the same bytes are
// upper-cased and ordered like every other text.
QString caseBlindKey(const QString& expression, int length)
{
    return QStringLiteral("UPPER(CAST(%1 AS VARCHAR(%2) CHARACTER SET UTF8))").arg(expression).arg(length);
}

QString orderSql(const SortOrder& order)
{
    const QString dir = order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // Ties fall back to the message key in the same direction, which the date indexes cover.
    const QString tie = QStringLiteral("MESSAGE_DATE") + dir + QStringLiteral(", MESSAGE_ID") + dir;
    switch (order.field) {
    case ListField::MessageDate:
        return tie;
    case ListField::MessageId:
        return caseBlindKey(QStringLiteral("MESSAGE_ID"), kIdSize) + dir + QStringLiteral(", MESSAGE_DATE") + dir;
    case ListField::MailBody: // the prefix is UTF8 already
        return QStringLiteral("UPPER(") + bodyPrefixSql() + QLatin1Char(')') + dir + QStringLiteral(", ") + tie;
    case ListField::SenderName:
    case ListField::RecieveName:
        return caseBlindKey(fieldName(order.field), kNameSize) + dir + QStringLiteral(", ") + tie;
    default: // account key, addresses, subject and file name share one size
        static_assert(kAccountKeySize == kAddressSize && kAddressSize == kSubjectSize && kSubjectSize == kFileNameSize);
        return caseBlindKey(fieldName(order.field), kSubjectSize) + dir + QStringLiteral(", ") + tie;
    }
}

QString displayText(const QString& value, ListField field)
{
    if (field != ListField::MailBody)
        return value;
    QString flat = value;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return flat;
}
} // namespace

QString listQuerySql(BodyMode mode, const QString& where, const SortOrder& order, const QString& from)
{
    QString sql = QStringLiteral("select ") + kColumns
                  + (mode == BodyMode::Full   ? QStringLiteral("MAILBODY")
                     : mode == BodyMode::None ? QStringLiteral("CAST(NULL AS VARCHAR(1))")
                                              : bodyPrefixSql())
                  + QStringLiteral(" from ") + from;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    sql += QStringLiteral(" order by ") + orderSql(order);
    return sql;
}

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent)
{
    shell::Settings defaults;
    defaults.applyDefaultColumnsIfNeeded();
    m_columns = defaults.columns;
}

MessageListModel::~MessageListModel()
{
    closeCursor();
}

void MessageListModel::setColumns(const std::array<shell::GridColumn, kListFieldCount>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

std::optional<ListField> MessageListModel::fieldOfColumn(int column) const
{
    if (column < 0 || column >= kListFieldCount)
        return std::nullopt;
    return fieldFromName(m_columns[column].fieldName);
}

void MessageListModel::closeCursor()
{
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
    m_atEnd = true;
}

Status MessageListModel::runQuery()
{
    closeCursor();
    if (!m_connection)
        return makeError(QStringLiteral("no database connection"));
    if (!m_connection->isOpen()) {
        if (Status s = m_connection->open(); !s)
            return s;
    }
    // The condition is worked out once per opening: the count uses the same.
    m_condition = m_filter ? indexedCondition(*m_filter, m_connection->searchIndexInStep()) : SqlCondition();
    const SqlCondition& condition = m_condition;
    auto q = std::make_unique<QSqlQuery>(m_connection->database());
    q->setForwardOnly(true);
    if (!q->prepare(listQuerySql(m_bodyMode, condition.where, m_sort, condition.from())))
        return makeError(sqlErrorText(q->lastError()));
    for (const QVariant& v : condition.values)
        q->addBindValue(v);
    if (!q->exec())
        return makeError(sqlErrorText(q->lastError()));
    m_query = std::move(q);
    m_atEnd = false;
    return {};
}

Result<int> MessageListModel::countRows() const
{
    const SqlCondition& condition = m_condition;
    // The whole list: an index in step holds exactly the archive's keys and counts them in its
    // own small key tree, where the archive would read every message row (and fill its page
    // cache with them: 15 MB more for 100,000 messages).
    if (condition.where.isEmpty() && condition.source.isEmpty() && searchesUseIndex()) {
        if (SearchIndex* index = m_connection->searchIndexIfReady()) {
            if (const Result<qint64> n = index->size(); n)
                return int(*n);
        }
    }
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    // The view joins each message row to its file row one to one, and the conditions read the
    // message rows only: counting those spares the join (a quarter of a second per 100,000).
    const QString from = condition.source.isEmpty() ? QStringLiteral("Message_IdxTbl") : condition.source;
    QString sql = QStringLiteral("select count(*) from ") + from;
    if (!condition.where.isEmpty())
        sql += QStringLiteral(" where ") + condition.where;
    if (!q.prepare(sql))
        return makeError(sqlErrorText(q.lastError()));
    for (const QVariant& v : condition.values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return makeError(sqlErrorText(q.lastError()));
    return q.value(0).toInt();
}

int MessageListModel::readRows(int max, QList<ListRow>& into)
{
    int n = 0;
    while (n < max && m_query && m_query->next()) {
        ListRow row;
        for (int i = 0; i < kListFieldCount; ++i) {
            row.isNull[i] = m_query->isNull(i);
            if (i == static_cast<int>(ListField::MessageDate)) {
                row.date = wallClock(m_query->value(i).toDateTime());
                row.values[i] = formatMessageDate(row.date);
            } else {
                row.values[i] = m_query->value(i).toString();
            }
        }
        into.append(std::move(row));
        ++n;
    }
    if (n < max) {
        if (m_query && m_query->lastError().isValid())
            m_lastError = sqlErrorText(m_query->lastError());
        // Every row has been read: the cursor and its transaction are released.
        closeCursor();
    }
    return n;
}

Status MessageListModel::open()
{
    if (m_open)
        return {};
    m_lastError.clear();
    if (Status s = runQuery(); !s)
        return s;
    QList<ListRow> first;
    readRows(m_pageSize, first);
    // The first page holds every row, or the database counts them.
    int total = int(first.size());
    if (!m_atEnd) {
        Result<int> counted = countRows();
        total = counted ? *counted : -1;
    }
    m_resetting = true;
    beginResetModel();
    m_total = total;
    m_rows = std::move(first);
    m_currentRow = 0;
    m_open = true;
    endResetModel();
    m_resetting = false;
    emit opened();
    return {};
}

void MessageListModel::close()
{
    if (!m_open && !m_query)
        return;
    beginResetModel();
    closeCursor();
    m_rows.clear();
    m_currentRow = 0;
    m_total = 0;
    m_open = false;
    endResetModel();
    emit closed();
}

Status MessageListModel::reopen()
{
    close();
    return open();
}

Status MessageListModel::setFilter(const SearchCriteria& criteria)
{
    m_filter = criteria;
    return m_open ? reopen() : Status();
}

Status MessageListModel::clearFilter()
{
    if (!m_filter)
        return {};
    m_filter.reset();
    return m_open ? reopen() : Status();
}

Status MessageListModel::setSort(const SortOrder& order)
{
    m_sort = order;
    return m_open ? reopen() : Status();
}

const ListRow* MessageListModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows.at(row);
}

void MessageListModel::setCurrentRow(int row)
{
    m_currentRow = row < 0 ? 0 : row;
}

Status MessageListModel::fetchAll()
{
    while (canFetchMore({}))
        fetchMore({});
    if (!m_lastError.isEmpty())
        return makeError(m_lastError);
    return {};
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kListFieldCount;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    const ListRow* row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const std::optional<ListField> f = fieldOfColumn(index.column());
        return f ? QVariant(displayText(row->value(*f), *f)) : QVariant();
    }
    case KeyIdRole:
        return row->values[0];
    case DateRole:
        return row->date;
    case FieldRole: {
        const std::optional<ListField> f = fieldOfColumn(index.column());
        return f ? QVariant(static_cast<int>(*f)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kListFieldCount)
        return {};
    return m_columns[section].titleCaption;
}

bool MessageListModel::canFetchMore(const QModelIndex& parent) const
{
    // No fetching from inside a reset or an insertion: views ask again once it has been handled.
    return !parent.isValid() && m_open && !m_atEnd && !m_resetting;
}

void MessageListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    QList<ListRow> more;
    readRows(m_pageSize, more);
    if (more.isEmpty())
        return;
    m_resetting = true;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size() - 1));
    m_rows.append(std::move(more));
    endInsertRows();
    m_resetting = false;
}

} // namespace lark::store
