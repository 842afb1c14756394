#pragma once
// One change of the archive as its search index sees it: announced before the archive commits
// it, settled once the index holds it. When the index is not available nothing is announced
// (searches then read the archive whole); when settling fails, the announcement stays and the
// next use of the index compares keys with the archive.
#include "SearchIndex.h"

#include <QList>

namespace lark::store {

class ArchiveConnection;

class IndexChange {
public:
    explicit IndexChange(ArchiveConnection& connection);
    IndexChange(const IndexChange&) = delete;
    IndexChange& operator=(const IndexChange&) = delete;

    // After the archive's commit: the messages stored (or replaced), the messages deleted; they
    // reach the index when the change settles.
    void added(const QList<IndexedText>& texts);
    void removed(const QList<MessageKey>& keys);
    // Ends the change: the announcement goes when everything reached the index.
    void settle();

private:
    ArchiveConnection& m_connection;
    SearchIndex* m_index = nullptr;
    bool m_unannounced = false;
    QList<IndexedText> m_added;
    QList<MessageKey> m_removed;
    bool m_changed = false;
    qint64 m_mark = 0;
};

} // namespace lark::store
