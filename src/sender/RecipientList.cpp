/*
 * Keeps the recipient entries with their check marks as a flat Qt list model and reads and writes
 * the recipient file. Views edit only the check state through setData. The list itself changes
 * through the public edit calls, and each one emits the matching model signals: reset, insert,
 * remove or dataChanged. readRecipientFile and writeRecipientFile round-trip entries as UTF-8
 * lines with a byte-order mark and CR LF endings.
 */
#include "RecipientList.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace lark::sender {

RecipientList::RecipientList(QObject* parent) : QAbstractListModel(parent) {}

int RecipientList::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no rows.
    return parent.isValid() ? 0 : count();
}

QVariant RecipientList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Recipient& r = m_items[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return r.entry;
    if (role == Qt::CheckStateRole)
        return r.checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool RecipientList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= count() || role != Qt::CheckStateRole)
        return false;
    // Any value other than Qt::Checked, including partial, clears the mark.
    const bool on = value.toInt() == Qt::Checked;
    setChecked(index.row(), on);
    // Emitted even when setChecked found no change and sent no dataChanged.
    emit checkToggled(index.row(), on);
    return true;
}

Qt::ItemFlags RecipientList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QStringList RecipientList::entries() const
{
    QStringList out;
    for (const Recipient& r : m_items)
        out << r.entry;
    return out;
}

// Gives the check marks in row order, parallel to entries(); setFlags restores them.
QList<bool> RecipientList::flags() const
{
    QList<bool> out;
    for (const Recipient& r : m_items)
        out << r.checked;
    return out;
}

QStringList RecipientList::checkedEntries() const
{
    QStringList out;
    for (const Recipient& r : m_items)
        if (r.checked)
            out << r.entry;
    return out;
}

bool RecipientList::contains(const QString& entry) const
{
    for (const Recipient& r : m_items)
        if (r.entry == entry)
            return true;
    return false;
}

bool RecipientList::anyUnchecked() const
{
    for (const Recipient& r : m_items)
        if (!r.checked)
            return true;
    return false;
}

void RecipientList::setEntries(const QStringList& entries)
{
    beginResetModel();
    m_items.clear();
    // New entries start unchecked; setFlags usually follows to restore marks.
    for (const QString& e : entries)
        m_items.push_back({e, false});
    endResetModel();
}

void RecipientList::setFlags(const QList<bool>& flags)
{
    // Missing flags mean unchecked and extra flags are ignored. For example, three rows with flags
    // {true} become checked, unchecked, unchecked.
    for (int i = 0; i < count(); ++i)
        m_items[i].checked = i < flags.size() && flags[i];
    if (count())
        emit dataChanged(index(0), index(count() - 1), {Qt::CheckStateRole});
}

void RecipientList::append(const QString& entry, bool checked)
{
    beginInsertRows({}, count(), count());
    m_items.push_back({entry, checked});
    endInsertRows();
}

void RecipientList::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
}

void RecipientList::swap(int a, int b)
{
    if (a < 0 || b < 0 || a >= count() || b >= count() || a == b)
        return;
    m_items.swapItemsAt(a, b);
    // Notifies every row between a and b for all roles, although only the two ends moved.
    emit dataChanged(index(qMin(a, b)), index(qMax(a, b)));
}

void RecipientList::setChecked(int row, bool on)
{
    // An out-of-range row, or a mark already in that state, does nothing and emits nothing.
    if (row < 0 || row >= count() || m_items[row].checked == on)
        return;
    m_items[row].checked = on;
    emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
}

void RecipientList::setAllChecked(bool on)
{
    for (Recipient& r : m_items)
        r.checked = on;
    if (count())
        emit dataChanged(index(0), index(count() - 1), {Qt::CheckStateRole});
}

void RecipientList::clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
}

Result<QStringList> readRecipientFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return makeError(f.errorString());
    QByteArray bytes = f.readAll();
    // A leading byte-order mark is dropped, so files with or without it read the same.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(bytes);
    // Any byte that is not valid UTF-8 makes the whole read fail.
    if (dec.hasError())
        return makeError(QStringLiteral("not UTF-8"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Drops the empty piece after a final line break. For example, "a\r\nb\r\n" gives ["a","b"],
    // and an empty file gives no entries.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

Status writeRecipientFile(const QString& path, const QStringList& entries)
{
    // Writes the byte-order mark and ends every entry with CR LF, so readRecipientFile returns the
    // same list for entries without line breaks.
    QByteArray out = "\xEF\xBB\xBF";
    for (const QString& e : entries)
        out += e.toUtf8() + "\r\n";
    return platform::writeFileAtomically(path, out);
}

} // namespace lark::sender
