#pragma once

#include "results/PendingRecord.h"
#include "results/SpillFile.h"

#include <deque>

// The records the results writer has not stored yet, oldest first: the oldest in memory, up to a bound,
// so a store that is down for a shift does not fill the memory; the ones after them in the spill file;
// and should not even the spill file take one (the same full disk), the newest in memory again, until
// it does.
class WriteQueue
{
public:
    WriteQueue(const QString& spillFileName, int inMemory);

    // Takes the records a previous run kept in the spill file: they come before any pushed since.
    void resume();

    void push(PendingRecord record);
    bool isEmpty() const { return size() == 0; }
    qint64 size() const;
    // The oldest record; the queue must not be empty.
    const PendingRecord& front();
    void pop();

    // Keeps every record still queued in the spill file for the next start, leaving the queue empty.
    // False, with the records still queued, when the file cannot be written.
    bool keep();

private:
    void spillNewest();

    std::deque<PendingRecord> m_oldest;
    SpillFile m_spill;
    std::deque<PendingRecord> m_newest;
    qsizetype m_inMemory;
};
