/*
 * Each pass of the thread gives the sensor the host's new bytes, lets it produce, then offers a
 * batch to the terminal. The mutex keeps withSensor callers, the RTS callback among them, out
 * while the sensor works. The unsent batch belongs to the thread alone.
 */
#include "tests/serial/SensorFeeder.h"

#include "link/sim/SimSensor.h"
#include "tests/serial/FakeTty.h"

#include <chrono>
#include <sys/ioctl.h>
#include <termios.h>

SensorFeeder::SensorFeeder(FakeTty& tty, std::shared_ptr<SimSensor> sensor)
    : m_tty(tty), m_sensor(std::move(sensor))
{
    m_tty.onModemLines([this](int before, int after) {
        // Falling edge only; raising RTS does nothing here.
        if ((before & TIOCM_RTS) && !(after & TIOCM_RTS))
            withSensor([](SimSensor& s) { s.powerUp(); });
    });
    m_thread = std::thread([this] { run(); });
}

SensorFeeder::~SensorFeeder()
{
    // The callback captures this, so it goes before the members do.
    m_tty.onModemLines({});
    m_stop = true;
    m_thread.join();
}

void SensorFeeder::withSensor(const std::function<void(SimSensor&)>& f)
{
    const std::lock_guard lock(m_mutex);
    f(*m_sensor);
}

bool SensorFeeder::lineOk() const
{
    const termios t = m_tty.line();
    return cfgetospeed(&t) == B500000 && (t.c_cflag & CSIZE) == CS8 && (t.c_cflag & PARENB) &&
           !(t.c_cflag & PARODD) && !(t.c_cflag & CSTOPB);
}

void SensorFeeder::run()
{
    QByteArray pending; // taken from the queue, not yet taken by the terminal
    while (!m_stop) {
        const QByteArray written = m_tty.written();
        {
            const std::lock_guard lock(m_mutex);
            // written() is cumulative: with 10 bytes heard of 14, the last 4 go over.
            if (written.size() > m_heard) {
                m_sensor->hostWrites(reinterpret_cast<const quint8*>(written.constData()) + m_heard,
                                     std::size_t(written.size() - m_heard), lineOk(), m_toHost);
                m_heard = written.size();
            }
            m_sensor->produce(m_toHost);
            // Refilled only when empty, which keeps the bytes in order.
            if (pending.isEmpty()) {
                pending.resize(qsizetype(m_toHost.size()));
                m_toHost.take(reinterpret_cast<quint8*>(pending.data()), std::size_t(pending.size()));
            }
        }
        // Outside the lock; what offer() leaves waits for the next pass.
        if (!pending.isEmpty())
            pending.remove(0, m_tty.offer(pending));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
