/*
 * Turns message list rows into the two output forms. listRowJson builds one object per row, keyed
 * by the lower-cased field names. listRowText joins the field values with tabs after listFieldText
 * has flattened line breaks and escaped control characters. listRowsOutput hands a row list to the
 * formatListRows template through an accessor that reads that list by index.
 */
#include "ListRows.h"

#include "platform/TerminalText.h"

#include <algorithm>

namespace lark::store {

QJsonObject listRowJson(const ListRow& row, bool withBody)
{
    QJsonObject o;
    for (int i = 0; i < kListFieldCount; ++i) {
        const auto f = static_cast<ListField>(i);
        if (f == ListField::MailBody && !withBody)
            continue;
        const QString key = fieldName(f).toLower();
        // A NULL field becomes JSON null rather than a string, so null and empty stay apart in
        // JSON. The text form writes the value text only.
        o.insert(key, row.isNull[i] ? QJsonValue(QJsonValue::Null) : QJsonValue(row.values[i]));
    }
    return o;
}

QString listFieldText(QString v)
{
    const bool breaks = std::any_of(v.cbegin(), v.cend(), [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    });
    if (breaks) {
        // CR LF is replaced first, so a Windows line end gives one blank, not two.
        v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
            v.replace(c, QLatin1Char(' '));
    }
    return platform::escapeControls(v);
}

QString listRowText(const ListRow& row, bool withBody)
{
    QString line;
    line.reserve(256);
    for (int i = 0; i < kListFieldCount; ++i) {
        if (static_cast<ListField>(i) == ListField::MailBody && !withBody)
            continue;
        if (i > 0)
            line += QLatin1Char('\t');
        line += listFieldText(row.values[i]);
    }
    return line;
}

QString listRowsOutput(const QList<ListRow>& rows, bool json, bool withBody)
{
    return formatListRows(rows.size(), [&rows](qsizetype r) -> const ListRow& { return rows.at(r); }, json, withBody);
}

} // namespace lark::store
