/*
 * Intervals come from steady_clock, which changes of the system date do not move; wallNow()
 * follows those changes.
 */
#include "common/Clock.h"

#include <chrono>
#include <thread>

qint64 SystemClock::nowNs() const
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QDateTime SystemClock::wallNow() const
{
    return QDateTime::currentDateTime();
}
