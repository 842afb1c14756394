#pragma once
// The rows of a search the index answers alone, held as the index gives them: the list's fields
// before the body as UTF-8 bytes in one buffer. A search that finds thousands of messages is
// sorted and printed from there without a text object per field.
#include "ListColumns.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <vector>

namespace lark::store {

struct ListRow;

class IndexRows {
public:
    // The fields of a row in the list's order up to the file name; the body is never held.
    static constexpr int kFields = int(ListField::MailBody);

    // Whether text has the form of a date in the rows, "yyyy/MM/dd HH:mm:ss" (digits and those
    // separators), whose order is the dates' order.
    static bool isDateText(QByteArrayView text);

    // Adds a row: each field's UTF-8 bytes, or a null value (the archive's NULL) where null is set.
    // The date (field 1) is in the form isDateText accepts.
    void append(const std::array<QByteArrayView, kFields>& fields, const std::array<bool, kFields>& null);
    void reserve(qsizetype rows, qsizetype bytes);
    qsizetype size() const { return qsizetype(m_rows.size()); }

    QByteArrayView field(qsizetype row, int field) const;
    bool isNull(qsizetype row, int field) const { return (m_rows[size_t(row)].nulls >> field) & 1; }

    // Orders the rows as the archive orders them by date: by the wall-clock date and time, ties
    // by message id, which it compares by UTF-16 code units with the shorter text padded by
    // blanks; both in the direction given.
    void sortByDate(bool descending);

    // The row as the list reads it from the archive (the date parsed, no body).
    ListRow listRow(qsizetype row) const;
    QList<ListRow> listRows() const;

    // The rows as the search command prints them: the same bytes as the list rows' text lines
    // (listRowText) in UTF-8, one line each, or their JSON array.
    QByteArray output(bool json) const;

private:
    struct Row {
        qsizetype start = 0;
        std::array<quint32, kFields> ends{}; // each field's end, from start
        quint32 nulls = 0;
        qint64 when = 0; // the date's digits as one number (yyyyMMddHHmmss)
    };
    void appendText(QByteArray& out, qsizetype row) const;

    QByteArray m_bytes;
    std::vector<Row> m_rows;
};

} // namespace lark::store
