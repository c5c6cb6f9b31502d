#pragma once

#include "results/Tightening.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <csignal>
#include <sys/resource.h>

// What befalls a station's store on a real bench: another program holding the file, a full disk. The
// store and the writer meet the same errors from SQLite and the kernel as they would there.

// Another program (the sqlite3 tool) holding a lock on the store until it is let go.
class StoreLock
{
public:
    ~StoreLock() { release(); }

    // Runs `statements` in the tool and returns once they hold their lock.
    bool hold(const QString& file, const QString& statements)
    {
        m_tool.start(QStringLiteral("sqlite3"), {file});
        if (!m_tool.waitForStarted())
            return false;
        m_tool.write((statements + QStringLiteral("\nSELECT 'holding';\n")).toUtf8());
        QByteArray said;
        while (!said.contains("holding") && m_tool.waitForReadyRead(10000))
            said += m_tool.readAllStandardOutput();
        return said.contains("holding");
    }

    void release()
    {
        if (m_tool.state() == QProcess::NotRunning)
            return;
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(10000))
            m_tool.kill();
        m_tool.waitForFinished();
    }

private:
    QProcess m_tool;
};

// A disk that is full beyond `bytes` for this process: a file-size limit, under which a write that
// would grow a file past it fails with EFBIG instead of ending the program. Only the soft limit is
// lowered, so it can be lifted again (the disk freed).
class DiskFull
{
public:
    explicit DiskFull(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(bytes), m_before.rlim_max};
        m_full = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~DiskFull() { free(); }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

    bool full() const { return m_full; }
    void free()
    {
        if (!m_full)
            return;
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
        m_full = false;
    }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
    bool m_full = false;
};

// A tightening whose trace is `samples` floats of noise, which does not compress: it takes its full
// size in the store, the log and the spill file.
inline Tightening noisyTightening(int n, int samples = 4000)
{
    Tightening t;
    t.id = QUuid::createUuid();
    t.moment = QDateTime(QDate(2026, 12, 14), QTime(9, 0)).addSecs(n);
    t.stationHost = QStringLiteral("bench-3");
    t.stationName = QStringLiteral("Линия 2, пост 3");
    t.peakText = QString::number(20 + n);
    t.peakValue = 20 + n;
    t.loBorder = QStringLiteral("20");
    t.hiBorder = QStringLiteral("40");
    t.verdict = Tightening::judge(t.peakValue, 20, 40);
    t.trace = QByteArray(samples * 4, Qt::Uninitialized);
    QRandomGenerator(quint32(n)).fillRange(reinterpret_cast<quint32*>(t.trace.data()), samples);
    return t;
}

inline QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}
