#pragma once

#include <QDateTime>
#include <QtGlobal>

// Time as the protocol and the simulated sensor see it. The program runs on SystemClock; tests hand
// a ManualClock to both sides so that blocking pauses and streamed samples cost no real time.
class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic time in nanoseconds from an arbitrary origin.
    virtual qint64 nowNs() const = 0;
    // Blocks the calling thread (no event processing) for the given time.
    virtual void sleepMs(int ms) = 0;
    // The local date and time, for what is recorded with a moment.
    virtual QDateTime wallNow() const = 0;
};

class SystemClock final : public Clock
{
public:
    qint64 nowNs() const override;
    void sleepMs(int ms) override;
    QDateTime wallNow() const override;
};

// A clock that moves only when told to. sleepMs() advances it instead of blocking.
class ManualClock final : public Clock
{
public:
    qint64 nowNs() const override { return m_now; }
    void sleepMs(int ms) override
    {
        m_now += qint64(ms) * 1000000;
        m_slept += ms;
    }
    // The wall clock starts at a fixed local moment and moves with the monotonic time.
    QDateTime wallNow() const override { return m_wallOrigin.addMSecs(m_now / 1000000); }
    void setWallOrigin(const QDateTime& origin) { m_wallOrigin = origin; }
    void advanceNs(qint64 ns) { m_now += ns; }
    void advanceMs(qint64 ms) { m_now += ms * 1000000; }
    // Total of all sleepMs() calls, so a test can see the pauses that were taken.
    qint64 sleptMs() const { return m_slept; }

private:
    qint64 m_now = 0;
    qint64 m_slept = 0;
    QDateTime m_wallOrigin{QDate(2026, 1, 5), QTime(8, 0)};
};
