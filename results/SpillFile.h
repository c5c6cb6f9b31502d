#pragma once

#include "results/PendingRecord.h"

#include <QList>
#include <QString>

// Records the results writer could not store yet, kept in a file beside the store ("<store>.unsaved"):
// those past the number it holds in memory, and at a close that could not wait for the store, all that
// were left. Read back in order, by this run or the next start. A record torn by a killed program is
// cut off; every record before it stays.
class SpillFile
{
public:
    explicit SpillFile(const QString& fileName);

    const QString& fileName() const { return m_fileName; }
    // The records in the file not taken yet.
    qint64 count() const { return m_count; }

    // Finds the records a previous run left.
    void load();
    // Adds a record after the others; false when it cannot be written (a full disk), and the file is
    // as it was.
    bool append(const PendingRecord& record);
    // Takes up to `n` records from the front, oldest first; the file goes once all are taken.
    QList<PendingRecord> take(qsizetype n);
    // Writes `before`, the records not taken yet and `after`, in that order, in place of the file (none:
    // the file goes). False when it cannot, and the file is as it was.
    bool keep(const QList<PendingRecord>& before, const QList<PendingRecord>& after);

private:
    void clear();

    QString m_fileName;
    qint64 m_count = 0;
    // Where the first record not taken starts.
    qint64 m_readAt = 0;
};
