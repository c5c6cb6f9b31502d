#pragma once

#include "link/sim/ByteQueue.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class FakeTty;
class SimSensor;

// The chip's UART with the sensor behind it, for a fake bridge port: a thread of its own hands the
// sensor what the host writes (heard as noise unless the port is at the sensor's 500000 baud, 8E1) and
// sends the host what the sensor produces, as far as the terminal takes it; the rest waits in a buffer
// the size of the chip's, and what overflows it is lost. Letting go of RTS after a pulse restarts the
// sensor, as its reset hangs on that line.
class SensorFeeder
{
public:
    SensorFeeder(FakeTty& tty, std::shared_ptr<SimSensor> sensor);
    ~SensorFeeder();
    SensorFeeder(const SensorFeeder&) = delete;
    SensorFeeder& operator=(const SensorFeeder&) = delete;

    // Runs f on the sensor under the feeder's lock.
    void withSensor(const std::function<void(SimSensor&)>& f);

private:
    void run();
    bool lineOk() const;

    FakeTty& m_tty;
    std::shared_ptr<SimSensor> m_sensor;
    std::mutex m_mutex;
    ByteQueue m_toHost{576}; // the CP2102's receive buffer
    qsizetype m_heard = 0;   // how much of what the host wrote the sensor has had
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
