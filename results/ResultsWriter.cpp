#include "results/ResultsWriter.h"

#include "results/SqliteStore.h"
#include "results/WriteQueue.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QSet>
#include <QTimer>
#include <climits>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcWriter, "zetra.results")

// Records written in one go before a new record or a close gets its turn.
constexpr int kSlice = 50;

} // namespace

// The writer's work, on its thread: the store, the queue, the retries.
class ResultsWriter::Worker : public QObject
{
public:
    Worker(ResultsWriter& writer, const QString& fileName, const WriterPatience& patience)
        : m_writer(writer), m_patience(patience), m_store(std::make_unique<SqliteStore>(fileName)),
          m_queue(ResultsWriter::spillFileName(fileName), patience.inMemory), m_retry(new QTimer(this)),
          m_retryMs(patience.firstRetryMs)
    {
        m_store->setLockWait(patience.lockWaitMs);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, [this] {
            if (!m_open)
                tryOpen();
            drain(QDeadlineTimer::Forever, true);
        });
    }

    void resume()
    {
        m_queue.resume();
        if (!m_queue.isEmpty())
            qCInfo(lcWriter).noquote() << m_queue.size() << "unsaved records of the last run to be written";
    }

    void open()
    {
        tryOpen();
        drain(QDeadlineTimer::Forever, true);
    }

    void push(PendingRecord record)
    {
        m_queue.push(std::move(record));
        drain(QDeadlineTimer::Forever, true);
        noteUnsaved();
    }

    void flush() { drain(QDeadlineTimer::Forever, false); }

    // Goes on writing until the close's time is up, then keeps what is left in the spill file.
    void close()
    {
        m_closing = true;
        m_retry->stop();
        const QDeadlineTimer until(m_patience.closeMs);
        while (!m_queue.isEmpty()) {
            // No lock is waited for past the close's own time.
            m_store->setLockWait(
                int(qBound(qint64(1), until.remainingTime(), qint64(m_patience.lockWaitMs))));
            if (!m_open)
                tryOpen();
            drain(until, false);
            if (m_queue.isEmpty() || until.hasExpired())
                break;
            QThread::msleep(
                quint64(qBound(qint64(1), qint64(m_patience.firstRetryMs), until.remainingTime())));
        }
        if (!m_queue.isEmpty()) {
            const qint64 left = m_queue.size();
            if (m_queue.keep())
                qCInfo(lcWriter).noquote()
                    << left << "unsaved records kept in" << ResultsWriter::spillFileName(m_store->fileName());
            else
                qCCritical(lcWriter).noquote() << left << "unsaved records could not be kept in"
                                               << ResultsWriter::spillFileName(m_store->fileName());
        }
        // The connection belongs to this thread: it is closed here.
        m_store.reset();
    }

private:
    void tryOpen()
    {
        if (m_open)
            return;
        try {
            const QString message = m_store->open();
            m_open = true;
            m_retryMs = m_patience.firstRetryMs;
            if (!m_closing)
                emit m_writer.opened(message);
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
    }

    // Writes what is queued, oldest first, until the queue is empty, a write fails or the time is up;
    // `sliced`, a long queue a slice at a time, so a new record or a close gets its turn between.
    void drain(const QDeadlineTimer& until, bool sliced)
    {
        if (!m_open || m_retry->isActive())
            return;
        for (int written = 0; !m_queue.isEmpty() && !until.hasExpired(); ++written) {
            if (sliced && written == kSlice) {
                QMetaObject::invokeMethod(
                    this, [this] { drain(QDeadlineTimer::Forever, true); }, Qt::QueuedConnection);
                break;
            }
            try {
                write(m_queue.front());
            } catch (const std::exception& e) {
                fail(QString::fromUtf8(e.what()));
                return;
            }
            m_queue.pop();
            m_retryMs = m_patience.firstRetryMs;
        }
        if (m_queue.isEmpty()) {
            // The trouble is over: a new one is said again.
            m_troubled = false;
            m_said.clear();
        }
        noteUnsaved();
    }

    void write(const PendingRecord& record)
    {
        if (const auto* t = std::get_if<Tightening>(&record)) {
            m_store->insert(*t);
            emit m_writer.stored(t->id);
        } else if (const auto* check = std::get_if<WrenchCheckRecord>(&record)) {
            m_store->insertCheck(*check);
            emit m_writer.checkStored(check->id);
        } else {
            m_store->correctLimits(std::get<LimitsCorrection>(record));
        }
    }

    // The record stays queued and is tried again after a pause that grows while the trouble lasts.
    void fail(const QString& message)
    {
        m_troubled = true;
        m_reason = message;
        if (!m_said.contains(message)) {
            m_said.insert(message);
            if (!m_closing)
                emit m_writer.failed(message);
        }
        if (!m_closing) {
            m_retry->start(m_retryMs);
            m_retryMs = qMin(m_retryMs * 2, m_patience.lastRetryMs);
        }
        noteUnsaved();
    }

    void noteUnsaved()
    {
        const int count = m_troubled ? int(qMin<qint64>(m_queue.size(), INT_MAX)) : 0;
        const QString reason = count > 0 ? m_reason : QString();
        if (m_closing || (count == m_shownCount && reason == m_shownReason))
            return;
        m_shownCount = count;
        m_shownReason = reason;
        emit m_writer.unsavedChanged(count, reason);
    }

    ResultsWriter& m_writer;
    const WriterPatience m_patience;
    std::unique_ptr<SqliteStore> m_store;
    WriteQueue m_queue;
    QTimer* const m_retry;
    int m_retryMs;
    bool m_open = false;
    bool m_closing = false;
    // A write failed and not everything queued since has been written.
    bool m_troubled = false;
    QString m_reason;
    // The failures said while the trouble lasts.
    QSet<QString> m_said;
    int m_shownCount = 0;
    QString m_shownReason;
};

ResultsWriter::ResultsWriter(const QString& fileName, QObject* parent)
    : ResultsWriter(fileName, WriterPatience(), parent)
{}

ResultsWriter::ResultsWriter(const QString& fileName, const WriterPatience& patience, QObject* parent)
    : QObject(parent), m_worker(new Worker(*this, fileName, patience))
{
    m_thread.setObjectName(QStringLiteral("results writer"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // What the last run could not write comes before anything of this one.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->resume(); });
}

ResultsWriter::~ResultsWriter()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString ResultsWriter::spillFileName(const QString& storeFile)
{
    return storeFile + QStringLiteral(".unsaved");
}

void ResultsWriter::open()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->open(); });
}

void ResultsWriter::store(const Tightening& t)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, t] { w->push(t); });
}

void ResultsWriter::storeCheck(const WrenchCheckRecord& check)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, check] { w->push(check); });
}

void ResultsWriter::correctLimits(const QList<QUuid>& ids, const QString& loBorder, const QString& hiBorder,
                                  const QDateTime& moment)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, c = LimitsCorrection{ids, loBorder, hiBorder, moment}] { w->push(c); });
}

void ResultsWriter::flush()
{
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker] { w->flush(); }, Qt::BlockingQueuedConnection);
}
