#include "link/sim/SimBridge.h"

#include "common/Clock.h"
#include "link/SensorFrame.h"

#include <cstring>
#include <numeric>

namespace {
constexpr quint32 kSensorBaud = 500000;
constexpr quint16 kSensorLine = 0x0820; // 8 data bits, even parity, 1 stop bit
} // namespace

SimBridge::SimBridge(Clock& clock) : m_clock(clock) {}

SimDevice& SimBridge::addDevice(const QByteArray& serial, std::shared_ptr<SimSensor> sensor)
{
    auto d = std::make_unique<SimDevice>();
    d->serial = serial;
    d->sensor = std::move(sensor);
    m_devices.push_back(std::move(d));
    return *m_devices.back();
}

void SimBridge::unplug(SimDevice& device)
{
    device.plugged = false;
    device.open = false;
    ++device.generation;
    device.rx.clear();
}

void SimBridge::plug(SimDevice& device)
{
    device.plugged = true;
    if (device.sensor)
        device.sensor->powerUp();
}

void SimBridge::failCall(Op op, qint32 status, int times)
{
    m_failStatus[std::size_t(op)] = status;
    m_failTimes[std::size_t(op)] = times;
}

void SimBridge::clearFailures()
{
    m_failTimes.fill(0);
}

void SimBridge::setTimeoutReadback(quint32 readTimeout, quint32 writeTimeout)
{
    m_readbackRead = readTimeout;
    m_readbackWrite = writeTimeout;
}

int SimBridge::totalCalls() const
{
    return std::accumulate(m_counts.begin(), m_counts.end(), 0);
}

void SimBridge::resetCalls()
{
    m_counts.fill(0);
    m_log.clear();
}

void SimBridge::onCall(Op op, int nth, std::function<void()> action)
{
    m_triggers.push_back({op, nth, std::move(action)});
}

qint32 SimBridge::enter(Op op, quint32 a, const QByteArray& data)
{
    for (std::size_t t = 0; t < m_triggers.size(); ++t) {
        if (m_triggers[t].op == op && --m_triggers[t].remaining == 0) {
            const auto action = std::move(m_triggers[t].action);
            m_triggers.erase(m_triggers.begin() + std::ptrdiff_t(t));
            action();
            break;
        }
    }
    const auto i = std::size_t(op);
    ++m_counts[i];
    if (m_logging)
        m_log.push_back({op, a, data});
    if (m_failTimes[i] == 0)
        return SI_SUCCESS;
    if (m_failTimes[i] > 0)
        --m_failTimes[i];
    return m_failStatus[i];
}

std::vector<SimDevice*> SimBridge::pluggedDevices() const
{
    std::vector<SimDevice*> out;
    for (const auto& d : m_devices)
        if (d->plugged)
            out.push_back(d.get());
    return out;
}

qint32 SimBridge::resolve(SiHandle handle, SimDevice** device) const
{
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return SI_INVALID_HANDLE;
    SimDevice* d = it->second.device;
    if (!d->plugged || d->generation != it->second.generation)
        return SI_DEVICE_IO_FAILED;
    *device = d;
    return SI_SUCCESS;
}

bool SimBridge::lineOk(const SimDevice& d)
{
    return d.baud == kSensorBaud && d.lineControl == kSensorLine;
}

void SimBridge::produce(SimDevice& d)
{
    if (d.sensor && lineOk(d))
        d.sensor->produce(d.rx);
}

qint32 SimBridge::GetNumDevices(quint32* numDevices)
{
    if (const qint32 s = enter(Op::GetNumDevices))
        return s;
    const auto n = quint32(pluggedDevices().size());
    *numDevices = n;
    return n == 0 ? SI_DEVICE_NOT_FOUND : SI_SUCCESS;
}

qint32 SimBridge::GetProductString(quint32 deviceNum, char* buffer, quint32 flags)
{
    if (const qint32 s = enter(Op::GetProductString, deviceNum))
        return s;
    const auto devices = pluggedDevices();
    if (deviceNum >= devices.size())
        return SI_DEVICE_NOT_FOUND;
    if (flags != SI_RETURN_SERIAL_NUMBER)
        return SI_INVALID_PARAMETER;
    const QByteArray& text = devices[deviceNum]->serial;
    const auto n = std::size_t(qMin<qsizetype>(text.size(), kProductStringSize - 1));
    std::memcpy(buffer, text.constData(), n);
    buffer[n] = '\0';
    return SI_SUCCESS;
}

qint32 SimBridge::Open(quint32 deviceNum, SiHandle* handle)
{
    if (const qint32 s = enter(Op::Open, deviceNum))
        return s;
    const auto devices = pluggedDevices();
    if (deviceNum >= devices.size())
        return SI_DEVICE_NOT_FOUND;
    SimDevice* d = devices[deviceNum];
    if (d->open)
        return SI_DEVICE_IO_FAILED; // another program holds it
    d->open = true;
    d->baud = 0;
    d->lineControl = 0;
    d->rx.clear();
    const SiHandle h = m_nextHandle++;
    m_handles[h] = {d, d->generation};
    *handle = h;
    return SI_SUCCESS;
}

qint32 SimBridge::Close(SiHandle handle)
{
    if (const qint32 s = enter(Op::Close))
        return s;
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return SI_INVALID_HANDLE;
    // Closing the handle of an unplugged chip succeeds: it only releases the handle.
    if (it->second.generation == it->second.device->generation)
        it->second.device->open = false;
    m_handles.erase(it);
    return SI_SUCCESS;
}

qint32 SimBridge::Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned)
{
    *bytesReturned = 0;
    if (const qint32 s = enter(Op::Read, bytesToRead))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    produce(*d);
    *bytesReturned = quint32(d->rx.take(static_cast<quint8*>(buffer), bytesToRead));
    return *bytesReturned < bytesToRead ? SI_READ_TIMED_OUT : SI_SUCCESS;
}

qint32 SimBridge::Write(SiHandle handle, const void* buffer, quint32 bytesToWrite, quint32* bytesWritten)
{
    *bytesWritten = 0;
    const QByteArray data(static_cast<const char*>(buffer), qsizetype(bytesToWrite));
    if (const qint32 s = enter(Op::Write, bytesToWrite, data))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    if (d->sensor)
        d->sensor->hostWrites(static_cast<const quint8*>(buffer), bytesToWrite, lineOk(*d), d->rx);
    *bytesWritten = bytesToWrite;
    return SI_SUCCESS;
}

qint32 SimBridge::FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive)
{
    if (const qint32 s = enter(Op::FlushBuffers, quint32(flushTransmit) | quint32(flushReceive) << 8))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    if (flushReceive) {
        produce(*d); // what arrived until now goes too
        d->rx.clear();
    }
    return SI_SUCCESS;
}

qint32 SimBridge::SetTimeouts(quint32 readTimeout, quint32 writeTimeout)
{
    if (const qint32 s = enter(Op::SetTimeouts, readTimeout))
        return s;
    m_readTimeout = readTimeout;
    m_writeTimeout = writeTimeout;
    return SI_SUCCESS;
}

qint32 SimBridge::GetTimeouts(quint32* readTimeout, quint32* writeTimeout)
{
    if (const qint32 s = enter(Op::GetTimeouts))
        return s;
    *readTimeout = m_readbackRead ? m_readbackRead : m_readTimeout;
    *writeTimeout = m_readbackWrite ? m_readbackWrite : m_writeTimeout;
    return SI_SUCCESS;
}

qint32 SimBridge::CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus)
{
    if (const qint32 s = enter(Op::CheckRXQueue))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    produce(*d);
    *numBytesInQueue = quint32(d->rx.size());
    // Like the chip, the bridge keeps an overrun reported until the receive queue is flushed.
    *queueStatus = (d->rx.size() > 0 ? SI_RX_READY : 0) | (d->rx.overrun() ? SI_RX_OVERRUN : 0);
    return SI_SUCCESS;
}

qint32 SimBridge::SetBaudRate(SiHandle handle, quint32 baudRate)
{
    if (const qint32 s = enter(Op::SetBaudRate, baudRate))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    if (baudRate < 300 || baudRate > 921600)
        return SI_INVALID_BAUDRATE;
    d->baud = baudRate;
    return SI_SUCCESS;
}

qint32 SimBridge::SetLineControl(SiHandle handle, quint16 lineControl)
{
    if (const qint32 s = enter(Op::SetLineControl, lineControl))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    d->lineControl = lineControl;
    return SI_SUCCESS;
}

qint32 SimBridge::SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode, quint8 dtrMaskCode,
                                 quint8 dsrMaskCode, quint8 dcdMaskCode, bool flowXonXoff)
{
    Q_UNUSED(ctsMaskCode)
    Q_UNUSED(dtrMaskCode)
    Q_UNUSED(dsrMaskCode)
    Q_UNUSED(dcdMaskCode)
    Q_UNUSED(flowXonXoff)
    if (const qint32 s = enter(Op::SetFlowControl, rtsMaskCode))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    // The sensor's reset line hangs on RTS: releasing it after a pulse restarts the firmware.
    if (d->rts == 1 && rtsMaskCode == 0 && d->sensor)
        d->sensor->powerUp();
    d->rts = rtsMaskCode;
    return SI_SUCCESS;
}

qint32 SimBridge::GetPartNumber(SiHandle handle, quint8* partNum)
{
    if (const qint32 s = enter(Op::GetPartNumber))
        return s;
    SimDevice* d = nullptr;
    if (const qint32 s = resolve(handle, &d))
        return s;
    *partNum = d->partNumber;
    return SI_SUCCESS;
}
