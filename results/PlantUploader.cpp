#include "results/PlantUploader.h"

#include "results/SqliteStore.h"

#include <QMetaObject>
#include <QTimer>

namespace {

// Rows per transaction on the server: a few megabytes of traces at most.
constexpr int kBatch = 100;

} // namespace

struct PlantUploader::Connections
{
    SqliteStore local;
    PlantStore plant;
};

PlantUploader::PlantUploader(const QString& fileName, const PlantServer& server, int retryMs, QObject* parent)
    : QObject(parent), m_worker(new QObject), m_retry(new QTimer(m_worker)), m_fileName(fileName),
      m_server(server)
{
    m_thread.setObjectName(QStringLiteral("plant upload"));
    m_retry->setSingleShot(true);
    m_retry->setInterval(retryMs);
    connect(m_retry, &QTimer::timeout, m_worker, [this] { attempt(); });
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

PlantUploader::~PlantUploader()
{
    m_stopping = true;
    // Both connections belong to the upload's thread: they are closed there.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            m_retry->stop();
            m_connections.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void PlantUploader::start()
{
    QMetaObject::invokeMethod(m_worker, [this] {
        m_started = true;
        attempt();
    });
}

void PlantUploader::poke()
{
    // Rows stored while an attempt runs are taken by that attempt or by this one; a server that failed
    // is not asked again before its retry interval is over.
    QMetaObject::invokeMethod(m_worker, [this] {
        if (m_started && m_problem.isEmpty())
            attempt();
    });
}

void PlantUploader::flush()
{
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
}

void PlantUploader::attempt()
{
    m_retry->stop();
    QString problem;
    try {
        if (!m_connections) {
            auto connections =
                std::unique_ptr<Connections>(new Connections{SqliteStore(m_fileName), PlantStore(m_server)});
            connections->local.attach();
            m_connections = std::move(connections);
        }
        SqliteStore& local = m_connections->local;
        PlantStore& plant = m_connections->plant;
        try {
            if (!plant.isOpen())
                plant.open();
            emit waitingChanged(local.waitingCount());
            while (!m_stopping) {
                const QList<QVariantList> rows = local.waiting(kBatch);
                if (rows.isEmpty())
                    break;
                plant.insert(rows);
                QStringList ids;
                ids.reserve(rows.size());
                for (const QVariantList& row : rows)
                    ids.append(row.first().toString());
                local.markUploaded(ids);
                // A long backlog (a server down for days) counts down as it goes.
                emit waitingChanged(local.waitingCount());
            }
        } catch (const std::exception&) {
            // A broken connection is not reused: the next attempt connects anew.
            plant.close();
            throw;
        }
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
        if (m_connections) {
            try {
                emit waitingChanged(m_connections->local.waitingCount());
            } catch (const std::exception&) {
            }
        }
        m_retry->start();
    }
    if (problem != m_problem) {
        m_problem = problem;
        emit problemChanged(problem);
    }
}
