#include "IndexChange.h"

#include "ArchiveConnection.h"

namespace lark::store {

IndexChange::IndexChange(ArchiveConnection& connection)
    : m_connection(connection), m_index(connection.searchIndex())
{
    if (!m_index)
        return;
    const Result<qint64> mark = m_index->markPending();
    if (mark)
        m_mark = *mark;
    else
        m_unannounced = true; // settled all the same if the index lets it; given up if not
}

void IndexChange::added(const QList<IndexedText>& texts)
{
    m_added += texts;
    m_changed = true;
}

void IndexChange::removed(const QList<MessageKey>& keys)
{
    m_removed += keys;
    m_changed = true;
}

void IndexChange::settle()
{
    if (m_index && m_changed) {
        // One index transaction for the whole change, the mark's clearing with it.
        const Status s = m_index->settleChange(m_added, m_removed, m_connection.currentTransaction(), m_mark);
        if (!s.ok() && m_unannounced)
            m_connection.discardSearchIndex(); // missed a change it had no mark for
    } else if (m_index && m_mark) {
        (void)m_index->clearPending(m_mark); // nothing changed; a mark left behind only costs a comparison
    }
    m_index = nullptr;
    m_mark = 0;
    m_added.clear();
    m_removed.clear();
    m_changed = false;
}

} // namespace lark::store
