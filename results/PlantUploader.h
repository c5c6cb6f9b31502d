#pragma once

#include "results/PlantStore.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class QTimer;

// Sends the station's stored tightenings to the plant server on a thread of its own: whatever the
// station's file holds that the server has not confirmed, oldest first, in batches, each marked in the
// file only after the server committed it. A server that is down or refuses the login loses nothing
// and holds up nothing: the rows wait in the file, and the upload tries again every little while.
class PlantUploader : public QObject
{
    Q_OBJECT

public:
    // `fileName` is the station's store, which must be opened (made, migrated) before start().
    PlantUploader(const QString& fileName, const PlantServer& server, int retryMs = 15000,
                  QObject* parent = nullptr);
    ~PlantUploader() override;

    // Begins uploading: now, after every poke(), and every retry interval while rows wait.
    void start();
    // New rows were stored.
    void poke();
    // Waits until the upload has had one go at what is stored now (tests).
    void flush();

signals:
    // How many stored rows the server has not confirmed, after each attempt.
    void waitingChanged(qint64 waiting);
    // Why the last attempt failed, once per distinct reason; empty once an attempt succeeds again.
    void problemChanged(const QString& message);

private:
    void attempt();

    QThread m_thread;
    // Lives on m_thread, as does everything below it.
    QObject* m_worker;
    QTimer* m_retry;
    QString m_fileName;
    PlantServer m_server;
    QString m_problem;
    bool m_started = false;
    std::atomic<bool> m_stopping{false};
    struct Connections;
    std::unique_ptr<Connections> m_connections;
};
