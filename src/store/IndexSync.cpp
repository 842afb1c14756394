/*
 * Brings the search index in step with the archive's Message_IdxTbl. catchUpIndex reads every
 * archive key with its record version and matches it against the index's key versions. It removes
 * index keys the archive no longer has, copies in the texts of messages the index lacks (or whose
 * version differs, when asked), and then records the mark read at the start. rebuildIndex marks
 * the index pending, clears it and copies every message. Both copy through copyTexts, which adds
 * to the index in chunks of kChunk and reports progress after each added chunk.
 */
#include "IndexSync.h"

#include "ArchiveConnection.h"

#include <QSqlQuery>

namespace lark::store {

namespace {
// Messages added per index transaction.
constexpr int kChunk = 1000;

// The join is on both id and date because the key is the pair. It is a left join, so a message
// without a Message_DatTBL row is still read, with a null file name.
const QString kTextsSql = QStringLiteral(
    "select i.Message_ID, i.Message_Date, i.Message_Subject, i.Sender_Name, i.MailBody, i.RDB$RECORD_VERSION, "
    "i.Account_Key, i.Sender_Address, i.Recieve_Name, i.Recieve_Address, d.Message_FileName from Message_IdxTbl i "
    "left join Message_DatTBL d on d.Message_ID = i.Message_ID and d.Message_Date = i.Message_Date");

struct ArchiveKey {
    MessageKey key;
    // The row's RDB$RECORD_VERSION, compared with the version the index stored.
    qint64 version;
};

Result<QList<ArchiveKey>> archiveKeys(ArchiveConnection& archive)
{
    QSqlQuery q(archive.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select Message_ID, Message_Date, RDB$RECORD_VERSION from Message_IdxTbl")))
        return makeError(sqlErrorText(q.lastError()));
    QList<ArchiveKey> keys;
    while (q.next())
        keys.append(ArchiveKey{MessageKey{q.value(0).toString(), wallClock(q.value(1).toDateTime())}, q.value(2).toLongLong()});
    // A failure during fetching ends next() early. It is reported here, because a partial list
    // would make the index drop keys that still exist.
    if (q.lastError().isValid())
        return makeError(sqlErrorText(q.lastError()));
    return keys;
}

// A text column as the archive holds it: a null text for NULL, an empty one for ''.
QString textValue(const QSqlQuery& q, int column)
{
    if (q.isNull(column))
        return {};
    const QString v = q.value(column).toString();
    // An empty value that converts to a null QString is turned into "", so '' stays distinct from
    // NULL.
    return v.isNull() ? QStringLiteral("") : v;
}

IndexedText textOf(const QSqlQuery& q)
{
    IndexedText t;
    t.key = MessageKey{q.value(0).toString(), wallClock(q.value(1).toDateTime())};
    t.subject = textValue(q, 2);
    t.sender = textValue(q, 3);
    t.body = textValue(q, 4);
    t.version = q.value(5).toLongLong();
    t.accountKey = textValue(q, 6);
    t.senderAddress = textValue(q, 7);
    t.recieveName = textValue(q, 8);
    t.recieveAddress = textValue(q, 9);
    t.fileName = textValue(q, 10);
    return t;
}

// Reads the texts of the archive's messages (those wanted, or all without wanted) into the index.
Result<qint64> copyTexts(ArchiveConnection& archive, SearchIndex& index, const QSet<QString>* wanted,
                         qint64 total, const IndexProgress& progress)
{
    QSqlQuery q(archive.database());
    q.setForwardOnly(true);
    // Fewer than 200 wanted keys are fetched one by one with a prepared statement. Otherwise the
    // whole table is scanned and filtered against the set, with the index prepared for bulk
    // writing.
    const bool oneByOne = wanted && wanted->size() < 200;
    if (!oneByOne)
        index.prepareForBulkWriting();
    qint64 done = 0;
    QList<IndexedText> chunk;
    // flush also runs once at the end on a possibly empty chunk, so add and progress are called at
    // least once.
    auto flush = [&]() -> Status {
        if (Status s = index.add(chunk); !s)
            return s;
        done += chunk.size();
        chunk.clear();
        if (progress)
            progress(done, total);
        return {};
    };
    if (oneByOne) {
        // A few messages: each by its key.
        if (!q.prepare(kTextsSql + QStringLiteral(" where i.Message_ID = ? and i.Message_Date = ?")))
            return makeError(sqlErrorText(q.lastError()));
        // Keys that do not parse, and keys the archive no longer finds, are skipped, so the count
        // returned can be below wanted's size.
        for (const QString& k : *wanted) {
            const std::optional<MessageKey> key = keyFromText(k);
            if (!key)
                continue;
            q.addBindValue(key->id);
            q.addBindValue(key->date);
            if (!q.exec())
                return makeError(sqlErrorText(q.lastError()));
            if (q.next())
                chunk.append(textOf(q));
        }
    } else {
        if (!q.exec(kTextsSql))
            return makeError(sqlErrorText(q.lastError()));
        while (q.next()) {
            IndexedText t = textOf(q);
            if (wanted && !wanted->contains(keyText(t.key)))
                continue;
            chunk.append(std::move(t));
            // Only the scan flushes mid-way; the one-by-one path collects its fewer than 200 texts
            // for the final flush.
            if (chunk.size() >= kChunk) {
                if (Status s = flush(); !s)
                    return s.error();
            }
        }
        if (q.lastError().isValid())
            return makeError(sqlErrorText(q.lastError()));
    }
    if (Status s = flush(); !s)
        return s.error();
    return done;
}
} // namespace

Result<IndexCatchUp> catchUpIndex(ArchiveConnection& archive, SearchIndex& index, const IndexProgress& progress,
                                  bool compareVersions)
{
    // The mark is read before the keys, and this value is what setInStep records at the end.
    const Result<qint64> upTo = index.lastMark();
    if (!upTo)
        return upTo.error();
    const Result<QList<ArchiveKey>> stored = archiveKeys(archive);
    if (!stored)
        return stored.error();
    Result<QHash<QString, qint64>> indexed = index.keyVersions();
    if (!indexed)
        return indexed.error();
    QSet<QString> missing;
    for (const ArchiveKey& k : *stored) {
        const QString t = keyText(k.key);
        const auto it = indexed->constFind(t);
        if (it == indexed->cend()) {
            missing.insert(t);
            continue;
        }
        // A message stored again under its key by another program: its row is a new version.
        if (compareVersions && it.value() != k.version)
            missing.insert(t);
        // Matched keys are erased, so the keys left afterwards exist only in the index.
        indexed->erase(it);
    }
    // What is left in indexed: keys of messages that are gone.
    QList<MessageKey> gone;
    for (const QString& k : indexed->keys()) {
        if (const std::optional<MessageKey> key = keyFromText(k))
            gone.append(*key);
    }
    // Removal runs before adding, even with an empty list.
    if (Status s = index.remove(gone); !s)
        return s.error();
    IndexCatchUp out;
    out.removed = gone.size();
    if (!missing.isEmpty()) {
        // total is the number of keys asked for, even if some are not found.
        const Result<qint64> added = copyTexts(archive, index, &missing, missing.size(), progress);
        if (!added)
            return added.error();
        out.added = *added;
    }
    if (Status s = index.setInStep(*upTo); !s)
        return s.error();
    return out;
}

Result<qint64> rebuildIndex(ArchiveConnection& archive, SearchIndex& index, const IndexProgress& progress)
{
    const Result<qint64> upTo = index.lastMark();
    if (!upTo)
        return upTo.error();
    const Result<qint64> total = archive.messageCount();
    if (!total)
        return total.error();
    // Until the rebuild ends, a crash leaves the index to be compared at the next start.
    const Result<qint64> mark = index.markPending();
    if (!mark)
        return mark.error();
    if (Status s = index.clear(); !s)
        return s.error();
    const Result<qint64> done = copyTexts(archive, index, nullptr, *total, progress);
    if (!done)
        return done.error();
    // The larger of the two marks is recorded, so a pending mark newer than the earlier one is
    // covered.
    if (Status s = index.setInStep(std::max(*upTo, *mark)); !s)
        return s.error();
    return *done;
}

} // namespace lark::store
