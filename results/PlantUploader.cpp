#include "results/PlantUploader.h"

#include "common/Logging.h"
#include "results/SqliteStore.h"

#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Rows per transaction on the server: a few megabytes of traces at most.
constexpr int kBatch = 100;
// How long the close lets the upload end after the server was asked to cancel its request, and then
// after its connection was cut.
constexpr unsigned long kAfterCancelMs = 1000;
constexpr unsigned long kAfterCutMs = 2000;

} // namespace

// What the close tells the upload's thread, which may outlive the uploader.
struct PlantUploadControl
{
    std::atomic<bool> stopping{false};
    // The close stopped waiting for the thread.
    std::atomic<bool> abandoned{false};
    const std::shared_ptr<PlantStore::Interrupter> interrupter = std::make_shared<PlantStore::Interrupter>();
};

// The upload itself, on its thread: both connections belong to it.
class PlantUploadWorker : public QObject
{
    Q_OBJECT

public:
    PlantUploadWorker(const QString& fileName, const PlantServer& server, int retryMs,
                      std::shared_ptr<PlantUploadControl> control)
        : m_retry(new QTimer(this)), m_local(fileName), m_plant(server, control->interrupter),
          m_control(std::move(control))
    {
        m_retry->setSingleShot(true);
        m_retry->setInterval(retryMs);
        connect(m_retry, &QTimer::timeout, this, &PlantUploadWorker::attempt);
    }

    void start()
    {
        m_started = true;
        attempt();
    }

    // Rows stored while an attempt runs are taken by that attempt or by this one; a server that failed
    // is not asked again before its retry interval is over.
    void poke()
    {
        if (m_started && m_problem.isEmpty())
            attempt();
    }

    bool retryNow()
    {
        if (!m_retry->isActive())
            return false;
        attempt();
        return true;
    }

signals:
    void batchUploaded();
    void problemChanged(const QString& message);

private:
    void attempt();

    // A thread the close has given up on goes no further once its wait ends: it touches nothing more,
    // so nothing it uses is freed under it, and the end of the program takes it down.
    void parkIfAbandoned() const
    {
        while (m_control->abandoned)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    bool stopping() const
    {
        parkIfAbandoned();
        return m_control->stopping;
    }

    QTimer* m_retry;
    SqliteStore m_local;
    bool m_attached = false;
    PlantStore m_plant;
    QString m_problem;
    bool m_started = false;
    std::shared_ptr<PlantUploadControl> m_control;
};

void PlantUploadWorker::attempt()
{
    m_retry->stop();
    QString problem;
    try {
        if (!m_attached) {
            m_local.attach();
            m_attached = true;
        }
        if (!m_plant.isOpen())
            m_plant.open();
        while (!stopping()) {
            const QList<QVariantList> rows = m_local.waiting(kBatch);
            if (rows.isEmpty())
                break;
            m_plant.insert(rows);
            parkIfAbandoned();
            QStringList ids;
            ids.reserve(rows.size());
            for (const QVariantList& row : rows)
                ids.append(row.first().toString());
            m_local.markUploaded(ids);
            // A long backlog (a server down for days) counts down as it goes.
            emit batchUploaded();
        }
    } catch (const std::exception& e) {
        // The close's own cancel or cut: nothing to report, nothing to try again.
        if (stopping())
            return;
        // A broken connection is not reused: the next attempt connects anew.
        m_plant.close();
        problem = QString::fromUtf8(e.what());
        m_retry->start();
    }
    if (problem != m_problem) {
        m_problem = problem;
        emit problemChanged(problem);
    }
}

// Counts the rows that wait, on a connection and a thread of its own: only the local file is asked,
// never the server.
class PlantWaitingCounter : public QObject
{
    Q_OBJECT

public:
    explicit PlantWaitingCounter(const QString& fileName) : m_store(fileName) {}

    void count()
    {
        try {
            if (!m_attached) {
                m_store.attach();
                m_attached = true;
            }
            emit counted(m_store.waitingCount());
        } catch (const std::exception&) {
            // A file that cannot be read is the upload's problem to report; the count stays as it was.
        }
    }

signals:
    void counted(qint64 waiting);

private:
    SqliteStore m_store;
    bool m_attached = false;
};

PlantUploader::PlantUploader(const QString& fileName, const PlantServer& server, int retryMs, QObject* parent)
    : QObject(parent), m_control(std::make_shared<PlantUploadControl>()), m_uploadThread(new QThread),
      m_upload(new PlantUploadWorker(fileName, server, retryMs, m_control)),
      m_counter(new PlantWaitingCounter(fileName))
{
    m_uploadThread->setObjectName(QStringLiteral("plant upload"));
    m_upload->moveToThread(m_uploadThread);
    connect(m_uploadThread, &QThread::finished, m_upload, &QObject::deleteLater);
    m_countThread.setObjectName(QStringLiteral("plant upload count"));
    m_counter->moveToThread(&m_countThread);
    connect(&m_countThread, &QThread::finished, m_counter, &QObject::deleteLater);

    connect(m_upload, &PlantUploadWorker::batchUploaded, m_counter, &PlantWaitingCounter::count);
    connect(m_upload, &PlantUploadWorker::problemChanged, this, &PlantUploader::problemChanged);
    connect(m_counter, &PlantWaitingCounter::counted, this, &PlantUploader::waitingChanged);
    m_uploadThread->start();
    m_countThread.start();
}

PlantUploader::~PlantUploader()
{
    m_control->stopping = true;
    m_control->interrupter->cancel();
    m_uploadThread->quit();
    bool ended = m_uploadThread->wait(kAfterCancelMs);
    if (!ended) {
        // The server did not answer the cancel (or the thread waits elsewhere): the connection is cut.
        m_control->interrupter->cut();
        ended = m_uploadThread->wait(kAfterCutMs);
    }
    if (ended) {
        delete m_uploadThread;
    } else {
        // Still waiting where nothing reaches it (a name lookup, a connection being made, the file's
        // lock): the thread, its worker and the control are left as they are.
        m_control->abandoned = true;
        qCWarning(lcApp) << "the plant upload did not end in time and is left to the end of the program";
    }
    m_countThread.quit();
    m_countThread.wait();
}

void PlantUploader::start()
{
    m_started = true;
    QMetaObject::invokeMethod(m_upload, &PlantUploadWorker::start);
    count();
}

void PlantUploader::poke()
{
    if (!m_started)
        return;
    count();
    QMetaObject::invokeMethod(m_upload, &PlantUploadWorker::poke);
}

void PlantUploader::flush()
{
    QMetaObject::invokeMethod(
        m_upload, [] {}, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        m_counter, [] {}, Qt::BlockingQueuedConnection);
}

bool PlantUploader::retryNow()
{
    bool retried = false;
    QMetaObject::invokeMethod(
        m_upload, [this] { return m_upload->retryNow(); }, Qt::BlockingQueuedConnection, &retried);
    return retried;
}

void PlantUploader::count()
{
    QMetaObject::invokeMethod(m_counter, &PlantWaitingCounter::count);
}

#include "PlantUploader.moc"
