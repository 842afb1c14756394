#pragma once
// The recipient list: ordered address entries, each with a checked flag (only checked entries
// are sent to). A list model, so the check list box renders it directly.
#include "platform/Result.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace lark::sender {

struct Recipient {
    QString entry;
    bool checked = false;
};

class RecipientList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RecipientList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return int(m_items.size()); }
    const QList<Recipient>& items() const { return m_items; }
    QString entry(int row) const { return row >= 0 && row < count() ? m_items[row].entry : QString(); }
    bool isChecked(int row) const { return row >= 0 && row < count() && m_items[row].checked; }
    QStringList entries() const;
    QList<bool> flags() const;
    // The checked entries in list order.
    QStringList checkedEntries() const;
    bool contains(const QString& entry) const; // exact, case-sensitive
    bool anyUnchecked() const;

    void setEntries(const QStringList& entries); // all unchecked
    void setFlags(const QList<bool>& flags);     // by position; missing ones unchecked
    void append(const QString& entry, bool checked = false);
    void removeAt(int row);
    void swap(int a, int b);
    void setChecked(int row, bool on);
    void setAllChecked(bool on);
    void clear();

signals:
    // A check mark changed through the view.
    void checkToggled(int row, bool checked);

private:
    QList<Recipient> m_items;
};

// The list file: UTF-8 (a byte-order mark skipped), one entry per line. Bytes that are not valid
// UTF-8 fail with an error; a final empty line is not an entry.
Result<QStringList> readRecipientFile(const QString& path);
// UTF-8 with a byte-order mark, lines ended by CR LF, written atomically.
Status writeRecipientFile(const QString& path, const QStringList& entries);

} // namespace lark::sender
