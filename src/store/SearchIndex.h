#pragma once
// The search index beside the archive: character trigrams (letter case kept) of each stored
// message's subject, sender name and body in an SQLite full-text table, and the list's columns
// of each. It narrows the candidates of a search, which the archive then checks with the
// search's own condition, so a search finds the same messages with the index as without it;
// a search whose condition the trigrams decide exactly it may answer alone (IndexAnswer).
//
// Keeping in step: every change of the archive is announced before its commit (markPending)
// and settled after it (the texts added or the keys removed, then clearPending). A mark left
// behind by a crash tells the next session to compare keys with the archive (IndexSync).
#include "IndexQuery.h"
#include "IndexRows.h"
#include "MessageRecord.h"

#include "platform/Result.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace lark::store {

struct ListRow;

// What the index keeps of a message: exactly the values the archive holds (a null text where
// it holds NULL).
struct IndexedText {
    MessageKey key;
    QString subject;
    QString sender; // the sender name
    QString body;
    qint64 version = 0; // the archive's record version when read from it (0: not known)
    QString accountKey, senderAddress, recieveName, recieveAddress;
    QString fileName; // of the message's file row (null without one)
};
IndexedText indexedText(const StoredMessage& message);

// The text form of a key inside the index ("id", "yyyy/MM/dd HH:mm:ss").
QString keyText(const MessageKey& key);
// The key of such a text (none when its date is not one).
std::optional<MessageKey> keyFromText(const QString& text);

class SearchIndex {
public:
    // The index file of an archive: beside an archive the program opens itself (embedded),
    // under the user's cache folder for an archive on a server (one index per client).
    static QString locationFor(const QString& server, const QString& archivePath);

    explicit SearchIndex(QString file);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Opens the file, creating it with its tables when missing. A file that is not an index
    // (or is damaged) is replaced by an empty one.
    Status open();
    // Opens an existing index of this layout to read, changing nothing; an error for a missing
    // file or another layout.
    Status openToRead();
    bool isOpen() const { return m_db != nullptr; }
    // For a run that writes many messages: a page cache of 64 MB instead of 2 MB, and the log
    // copied back into the file every 40 MB instead of every 4 MB (fewer reads and writes of
    // the same pages while the text tables merge their segments). For this connection only.
    void prepareForBulkWriting();
    // Closes the index and removes its file: for an index that missed a change it could not
    // even record. The next use builds it from the archive.
    void discard();
    QString file() const { return m_file; }

    // Announces a change of the archive; the returned mark is cleared once the index holds it.
    Result<qint64> markPending();
    Status clearPending(qint64 mark);
    // Whether a change was announced and never settled (or the index was never filled from
    // the archive): the keys must be compared before the index can be trusted.
    Result<bool> needsCompare();
    // Whether the index was ever filled from the archive.
    Result<bool> isFilled();
    // The newest mark (0 without any).
    Result<qint64> lastMark();
    // Declares the index in step with the archive as it was when lastMark() returned upTo:
    // the marks up to it go (later ones belong to changes still under way).
    Status setInStep(qint64 upTo);

    // The archive's transaction number when the index last saw it (0 when not known). Numbers
    // only grow in the life of an archive file: a smaller one means an older copy of the file
    // (a backup put back), which the index is not in step with.
    Result<qint64> archiveTransaction();
    Status setArchiveTransaction(qint64 transaction);

    // The archive file's stamp noted beside the index when a connection last closed with the
    // index in step (empty without a note), and the noting. The note goes with the index's files.
    QByteArray archiveStamp() const;
    void noteArchiveStamp(const QByteArray& stamp) const;
    // Notes stamp, taken after the archive's last connection closed, when the index is in step
    // (filled, no change unsettled); otherwise removes the note.
    void noteArchiveStampIfInStep(const QByteArray& stamp);

    // Adds the texts in one transaction; a key already present is replaced.
    Status add(const QList<IndexedText>& texts);
    // The same, in a transaction left open: other connections see the texts only once
    // endAdding(true) commits them, and endAdding(false) takes them back. Nothing is left open
    // when the writing fails.
    Status beginAdding(const QList<IndexedText>& texts);
    Status endAdding(bool keep);
    Status remove(const QList<MessageKey>& keys);
    // A change of the archive settled in one transaction: keys removed, texts added (replacing),
    // the archive's transaction number noted and the change's mark (when not 0) cleared.
    Status settleChange(const QList<IndexedText>& added, const QList<MessageKey>& removed, qint64 transaction,
                        qint64 mark);
    // Empties the index (the first step of a rebuild).
    Status clear();

    // Every key the index holds, as keyText().
    Result<QSet<QString>> keys();
    // The same with the record version each was read at (0 when not known).
    Result<QHash<QString, qint64>> keyVersions();
    Result<qint64> size();

    // The message ids among which every match of plan lies (a message id may belong to more
    // than one message). limit: more candidates than that is an error of code kTooMany.
    static constexpr int kTooMany = 2;
    Result<QSet<QString>> candidateIds(const CandidatePlan& plan, int limit);

    // The list rows (without the body) of the messages dated from..to (an invalid date leaves
    // that end open) that plan selects, in no particular order.
    Result<IndexRows> exactRows(const ExactPlan& plan, const QDate& from, const QDate& to);

private:
    Status exec(const char* sql);
    Result<qint64> number(const char* sql); // the first column of the one row of sql
    Status writeTexts(const QList<IndexedText>& texts); // inside a transaction
    Status dropKeys(const QList<MessageKey>& keys);     // inside a transaction
    void removeFiles();
    QString stampFile() const;
    Status createTables();
    Error failure(const QString& what) const;
    QString m_file;
    sqlite3* m_db = nullptr;
};

} // namespace lark::store
