#include "results/WriteQueue.h"

#include <QtGlobal>

WriteQueue::WriteQueue(const QString& spillFileName, int inMemory)
    : m_spill(spillFileName), m_inMemory(qMax(1, inMemory))
{}

void WriteQueue::resume()
{
    m_spill.load();
}

qint64 WriteQueue::size() const
{
    return qint64(m_oldest.size()) + m_spill.count() + qint64(m_newest.size());
}

void WriteQueue::spillNewest()
{
    while (!m_newest.empty() && m_spill.append(m_newest.front()))
        m_newest.pop_front();
}

void WriteQueue::push(PendingRecord record)
{
    spillNewest();
    if (!m_newest.empty()) {
        m_newest.push_back(std::move(record));
    } else if (m_spill.count() == 0 && qsizetype(m_oldest.size()) < m_inMemory) {
        m_oldest.push_back(std::move(record));
    } else if (!m_spill.append(record)) {
        m_newest.push_back(std::move(record));
    }
}

const PendingRecord& WriteQueue::front()
{
    while (m_oldest.empty() && m_spill.count() > 0)
        for (PendingRecord& r : m_spill.take(m_inMemory))
            m_oldest.push_back(std::move(r));
    if (m_oldest.empty())
        m_oldest.swap(m_newest);
    Q_ASSERT(!m_oldest.empty());
    return m_oldest.front();
}

void WriteQueue::pop()
{
    front();
    m_oldest.pop_front();
}

bool WriteQueue::keep()
{
    const QList<PendingRecord> oldest(m_oldest.begin(), m_oldest.end());
    const QList<PendingRecord> newest(m_newest.begin(), m_newest.end());
    if (!m_spill.keep(oldest, newest))
        return false;
    m_oldest.clear();
    m_newest.clear();
    return true;
}
