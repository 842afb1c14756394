#pragma once
// Rows of the message list as larkspurctl prints them: JSON objects keyed by the view's column
// names in lower case (a contract: keep the keys stable), or one tab-separated line per row.
#include "MessageListModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace lark::store {

// "message_id", "message_date" ("yyyy/MM/dd HH:mm:ss"), ... "message_filename" (null when the
// file row is missing); "mailbody" only when withBody.
QJsonObject listRowJson(const ListRow& row, bool withBody);

// The fields in view order (the body last, only when withBody), separated by tabs; tabs and
// line ends inside a value become blanks, other control characters are escaped ("\x1B").
QString listRowText(const ListRow& row, bool withBody);
// One value as listRowText writes it.
QString listFieldText(QString value);

// count rows (rowAt(i) for each) as a JSON array (indented) or as text lines.
template <typename RowAt>
QString formatListRows(qsizetype count, RowAt rowAt, bool json, bool withBody)
{
    if (json) {
        QJsonArray a;
        for (qsizetype r = 0; r < count; ++r)
            a.append(listRowJson(rowAt(r), withBody));
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented));
    }
    QString out;
    out.reserve(count * 160);
    for (qsizetype r = 0; r < count; ++r) {
        out += listRowText(rowAt(r), withBody);
        out += QLatin1Char('\n');
    }
    return out;
}

QString listRowsOutput(const QList<ListRow>& rows, bool json, bool withBody);

} // namespace lark::store
