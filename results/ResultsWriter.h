#pragma once

#include "results/Tightening.h"
#include "results/WrenchCheckRecord.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

class SqliteStore;

// Writes tightenings into the station's SQLite store on a thread of its own, so a polling tick or a
// fixation never waits for the disk. Writes are queued in order; nothing is dropped while the program
// runs, and what was committed survives the program being killed.
class ResultsWriter : public QObject
{
    Q_OBJECT

public:
    // The store is opened by open(), once whoever shows opened() and failed() is connected.
    explicit ResultsWriter(const QString& fileName, QObject* parent = nullptr);
    // Writes what is queued, then closes the store.
    ~ResultsWriter() override;

    // Opens (creates, migrates) the store on the writer's thread.
    void open();
    // Queues the tightening and returns at once.
    void store(const Tightening& t);
    // Queues a wrench check (readings and certificate) and returns at once.
    void storeCheck(const WrenchCheckRecord& check);
    // Queues a correction of stored tightenings' limits and returns at once.
    void correctLimits(const QList<QUuid>& ids, const QString& loBorder, const QString& hiBorder,
                       const QDateTime& moment);
    // Waits until everything queued so far is written (at close, in tests).
    void flush();

signals:
    // Each written tightening, on the thread that made the writer.
    void stored(const QUuid& id);
    // Each written wrench check.
    void checkStored(const QUuid& id);
    // A write that failed, said once until a write succeeds again (a full disk is not a box a minute).
    void failed(const QString& message);
    // The store was opened; `message` says what was moved aside, empty when nothing was.
    void opened(const QString& message);

private:
    QThread m_thread;
    // Lives on m_thread.
    QObject* m_worker;
    std::shared_ptr<SqliteStore> m_store;
    // Touched on the writer's thread only.
    QString m_lastFailure;
};
