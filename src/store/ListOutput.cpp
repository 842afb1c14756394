#include "ListOutput.h"

#include <limits>

#include "platform/TerminalText.h"

#include <QJsonDocument>

namespace lark::store {

QJsonObject listRowJson(const ListRow& row, bool withBody)
{
    QJsonObject o;
    for (int i = 0; i < kListFieldCount; ++i) {
        const auto f = static_cast<ListField>(i);
        if (f == ListField::MailBody && !withBody)
            continue;
        const QString key = fieldName(f).toLower();
        o.insert(key, row.isNull[i] ? QJsonValue(QJsonValue::Null) : QJsonValue(row.values[i]));
    }
    return o;
}

QString listRowText(const ListRow& row, bool withBody)
{
    QStringList parts;
    for (int i = 0; i < kListFieldCount; ++i) {
        if (static_cast<ListField>(i) == ListField::MailBody && !withBody)
            continue;
        QString v = row.values[i];
        v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
            v.replace(c, QLatin1Char(' '));
        parts << platform::escapeControls(v);
    }
    return parts.join(QLatin1Char('\t'));
}

namespace {
template <typename RowAt>
QString formatRows(qsizetype count, RowAt rowAt, bool json, bool withBody)
{
    if (json) {
        QJsonArray a;
        for (qsizetype r = 0; r < count; ++r)
            a.append(listRowJson(rowAt(r), withBody));
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented));
    }
    QString out;
    for (qsizetype r = 0; r < count; ++r)
        out += listRowText(rowAt(r), withBody) + QLatin1Char('\n');
    return out;
}
} // namespace

QString listRowsOutput(const QList<ListRow>& rows, bool json, bool withBody)
{
    return formatRows(rows.size(), [&rows](qsizetype r) -> const ListRow& { return rows.at(r); }, json, withBody);
}

Result<QString> listOutput(MessageListModel& model, const std::optional<SearchCriteria>& filter,
                           const SortOrder& order, bool json, bool withBody)
{
    model.close();
    model.setBodyMode(withBody ? BodyMode::Full : BodyMode::None);
    (void)model.setSort(order);
    if (filter)
        (void)model.setFilter(*filter);
    else
        (void)model.clearFilter();
    // Every row is read at once: the list needs no count of its own (a second run of the search).
    model.setPageSize(std::numeric_limits<int>::max());
    if (Status s = model.open(); !s)
        return s.error();
    if (Status s = model.fetchAll(); !s) {
        model.close();
        return s.error();
    }
    const QString out = formatRows(
        model.fetchedRows(), [&model](qsizetype r) -> const ListRow& { return *model.rowAt(int(r)); }, json, withBody);
    model.close();
    return out;
}

} // namespace lark::store
