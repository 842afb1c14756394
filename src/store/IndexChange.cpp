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
    if (m_index && !m_index->add(texts).ok())
        m_failed = true;
}

void IndexChange::removed(const QList<MessageKey>& keys)
{
    if (m_index && !m_index->remove(keys).ok())
        m_failed = true;
}

void IndexChange::settle()
{
    if (m_index && m_failed && m_unannounced)
        m_connection.discardSearchIndex();
    else if (m_index && !m_failed && m_mark) {
        (void)m_index->setArchiveTransaction(m_connection.currentTransaction());
        (void)m_index->clearPending(m_mark); // a mark left behind only costs a comparison
    }
    m_index = nullptr;
    m_mark = 0;
}

} // namespace lark::store
