#include "results/ResultsWriter.h"

#include "results/SqliteStore.h"
#include "results/StoreError.h"

#include <QMetaObject>

ResultsWriter::ResultsWriter(const QString& fileName, QObject* parent)
    : QObject(parent), m_worker(new QObject), m_store(std::make_shared<SqliteStore>(fileName))
{
    m_thread.setObjectName(QStringLiteral("results writer"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

void ResultsWriter::open()
{
    QMetaObject::invokeMethod(m_worker, [this, store = m_store] {
        try {
            emit opened(store->open());
        } catch (const std::exception& e) {
            emit failed(QString::fromUtf8(e.what()));
        }
    });
}

ResultsWriter::~ResultsWriter()
{
    flush();
    // The store's connection belongs to the writer's thread: it is closed there.
    QMetaObject::invokeMethod(
        m_worker, [store = std::move(m_store)]() mutable { store.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

namespace {

// Runs one write on the writer's thread; false when it failed. A failure is said once until a write
// succeeds again: a full disk is one message, not one per tightening.
template <class Write, class Say> bool writeOnce(QString& lastFailure, Write&& write, Say&& say)
{
    try {
        write();
        lastFailure.clear();
        return true;
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        if (message != lastFailure) {
            lastFailure = message;
            say(message);
        }
        return false;
    }
}

} // namespace

void ResultsWriter::store(const Tightening& t)
{
    QMetaObject::invokeMethod(m_worker, [this, t, store = m_store] {
        if (writeOnce(
                m_lastFailure, [&] { store->insert(t); },
                [this](const QString& message) { emit failed(message); }))
            emit stored(t.id);
    });
}

void ResultsWriter::storeCheck(const WrenchCheckRecord& check)
{
    QMetaObject::invokeMethod(m_worker, [this, check, store = m_store] {
        if (writeOnce(
                m_lastFailure, [&] { store->insertCheck(check); },
                [this](const QString& message) { emit failed(message); }))
            emit checkStored(check.id);
    });
}

void ResultsWriter::correctLimits(const QList<QUuid>& ids, const QString& loBorder, const QString& hiBorder,
                                  const QDateTime& moment)
{
    QMetaObject::invokeMethod(m_worker,
                              [this, c = LimitsCorrection{ids, loBorder, hiBorder, moment}, store = m_store] {
                                  writeOnce(
                                      m_lastFailure, [&] { store->correctLimits(c); },
                                      [this](const QString& message) { emit failed(message); });
                              });
}

void ResultsWriter::flush()
{
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(
            m_worker, [] {}, Qt::BlockingQueuedConnection);
}
