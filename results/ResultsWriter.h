#pragma once

#include "results/Tightening.h"
#include "results/WrenchCheckRecord.h"

#include <QObject>
#include <QString>
#include <QThread>

// How patiently the writer treats a store that cannot take a write; tests shorten every wait.
struct WriterPatience
{
    // How long one write waits for another program's lock before it counts as failed.
    int lockWaitMs = 2000;
    // A failed write is tried again after this long, the wait doubling up to lastRetryMs.
    int firstRetryMs = 1000;
    int lastRetryMs = 15000;
    // How long a close goes on trying before it keeps what is left in the spill file.
    int closeMs = 3000;
    // Records waiting in memory; the ones after them wait in the spill file.
    int inMemory = 100;
};

// Writes tightenings, wrench checks and corrections of limits into the station's SQLite store on a
// thread of its own, so a polling tick or a fixation never waits for the disk. Writes are queued and
// made in order. Nothing is dropped: a write the store does not take (a full disk, a file another
// program holds) stays queued, in memory and then in the spill file beside the store, and is tried
// again with growing pauses until it is written; a close that cannot wait for that keeps the queue in
// the spill file, which the next writer on the same store writes first. What was committed survives
// the program being killed.
class ResultsWriter : public QObject
{
    Q_OBJECT

public:
    // The store is opened by open(), once whoever shows opened() and failed() is connected.
    explicit ResultsWriter(const QString& fileName, QObject* parent = nullptr);
    ResultsWriter(const QString& fileName, const WriterPatience& patience, QObject* parent = nullptr);
    // Writes what is queued, for as long as the patience's close allows, and keeps the rest in the spill
    // file; then closes the store.
    ~ResultsWriter() override;

    // "<store>.unsaved", beside the store.
    static QString spillFileName(const QString& storeFile);

    // Opens (creates, migrates) the store on the writer's thread, and goes on trying while it cannot.
    void open();
    // Queues the tightening and returns at once.
    void store(const Tightening& t);
    // Queues a wrench check (readings and certificate) and returns at once.
    void storeCheck(const WrenchCheckRecord& check);
    // Queues a correction of stored tightenings' limits and returns at once.
    void correctLimits(const QList<QUuid>& ids, const QString& loBorder, const QString& hiBorder,
                       const QDateTime& moment);
    // Waits until the writer has tried everything queued so far: each one written, or waiting behind a
    // write that failed (at close, in tests).
    void flush();

signals:
    // Each written tightening, also one written late from the queue or the spill file.
    void stored(const QUuid& id);
    // Each written wrench check.
    void checkStored(const QUuid& id);
    // Why a write or the opening failed, said once until everything waiting is written (a full disk is
    // not a box a minute).
    void failed(const QString& message);
    // The store was opened; `message` says what was moved aside or written elsewhere, empty when
    // nothing was.
    void opened(const QString& message);
    // How many records wait because the store did not take them, and why the last try failed; 0 once
    // every one is written.
    void unsavedChanged(int count, const QString& reason);

private:
    class Worker;

    QThread m_thread;
    // Lives on m_thread.
    Worker* m_worker;
};
