#pragma once

#include "results/PlantStore.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

class PlantUploadWorker;
class PlantWaitingCounter;
struct PlantUploadControl;

// Sends the station's stored tightenings to the plant server on a thread of its own: whatever the
// station's file holds that the server has not confirmed, oldest first, in batches, each marked in the
// file only after the server committed it. A server that is down or refuses the login loses nothing
// and holds up nothing: the rows wait in the file, and the upload tries again every little while.
// The count of waiting rows is taken on a thread of its own, so it follows the file even while the
// upload waits for a server that does not answer.
class PlantUploader : public QObject
{
    Q_OBJECT

public:
    // `fileName` is the station's store, which must be opened (made, migrated) before start().
    PlantUploader(const QString& fileName, const PlantServer& server, int retryMs = 15000,
                  QObject* parent = nullptr);
    // Cancels a request in progress and waits a few seconds at most, whatever the server does; what
    // the server has not confirmed stays waiting in the file.
    ~PlantUploader() override;

    // Begins uploading: now, after every poke(), and every retry interval while rows wait.
    void start();
    // New rows were stored: counted at once, and uploaded unless the server failed the last attempt.
    void poke();
    // Waits until the upload has had one go at what is stored now, and it is counted (tests).
    void flush();
    // The retry that waits for its interval after a failed attempt runs now, as if the interval were
    // over, and has had its go on return; false, and nothing done, when no retry waits. Tests drive the
    // retries with it instead of waiting out the interval.
    bool retryNow();

signals:
    // How many stored rows the server has not confirmed: at start, after each stored row and each
    // batch the server confirmed.
    void waitingChanged(qint64 waiting);
    // Why the last attempt failed, once per distinct reason; empty once an attempt succeeds again.
    void problemChanged(const QString& message);

private:
    void count();

    std::shared_ptr<PlantUploadControl> m_control;
    // On the heap, with no parent: a thread that a hung server holds past the close is left, with
    // everything it uses, to the end of the program.
    QThread* m_uploadThread;
    // Lives on m_uploadThread.
    PlantUploadWorker* m_upload;
    QThread m_countThread;
    // Lives on m_countThread.
    PlantWaitingCounter* m_counter;
    bool m_started = false;
};
