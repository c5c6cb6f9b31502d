#include "link/sim/SimSensor.h"

#include "common/Clock.h"
#include "link/SensorFrame.h"

#include <algorithm>
#include <cmath>

SimSensor::SimSensor(Clock& clock) : SimSensor(clock, Config{}) {}

SimSensor::SimSensor(Clock& clock, Config config) : m_clock(clock), m_config(config)
{
    setLoadNm(0);
    powerUp();
}

void SimSensor::setLoadNm(double nm)
{
    m_load = [nm](qint64) { return nm; };
}

void SimSensor::setReplyFault(ReplyFault fault, int count, quint16 command)
{
    m_fault = fault;
    m_faultCount = count;
    m_faultCommand = command ? quint16(command | kRequestBits) : 0;
}

void SimSensor::setLateReplies(int delayMs, int count, quint16 command)
{
    m_lateByNs = qint64(delayMs) * 1000000;
    setReplyFault(ReplyFault::Late, count, command);
}

void SimSensor::injectStreamBytes(const QByteArray& bytes)
{
    m_injected.append(bytes);
}

void SimSensor::powerUp()
{
    m_powerUpNs = m_clock.nowNs();
    m_input.clear();
    m_streaming = false;
    m_leaveFrames = 0;
    m_zeroRaw = 0;
    m_late.clear(); // the restarted firmware has forgotten what it was about to send
}

int SimSensor::framesReceived(quint16 command) const
{
    return m_framesReceived.value(command | kRequestBits, 0);
}

qint32 SimSensor::rawAt(qint64 nowNs)
{
    static constexpr double kScale[5] = {1, 10, 100, 1000, 10000};
    const double scale = kScale[qMin<quint32>(m_config.decimalPoint, 4)];
    return qint32(std::lround(m_load(nowNs - m_powerUpNs) * scale));
}

qint16 SimSensor::rawNow()
{
    return qint16(qBound(-32768, rawAt(m_clock.nowNs()) - m_zeroRaw, 32767));
}

void SimSensor::hostWrites(const quint8* data, std::size_t n, bool lineOk, ByteQueue& rx)
{
    if (!lineOk)
        return;
    produce(rx); // what was streamed before the command arrived stays ahead of its effect
    m_input.append(reinterpret_cast<const char*>(data), qsizetype(n));
    while (m_input.size() >= SensorFrame::kSize) {
        handleFrame(reinterpret_cast<const quint8*>(m_input.constData()), rx);
        m_input.remove(0, SensorFrame::kSize);
    }
}

void SimSensor::handleFrame(const quint8* bytes, ByteQueue& rx)
{
    const SensorFrame f = SensorFrame::fromBytes(bytes);
    if (FrameCRC(f, 3) != f.CRC || (f.Command & kRequestBits) != kRequestBits) {
        m_input.clear(); // out of step: start afresh with the next write
        return;
    }
    ++m_framesReceived[f.Command];

    switch (f.Command) {
    case CMD_DIALOG_MODE:
        if (f.Data == 0) {
            m_streaming = false;
            m_leaveFrames = 0;
            reply(f.Command, 0, rx);
        } else if (f.Data == 1 && ++m_leaveFrames == 3) {
            m_streaming = true;
            m_streamStartNs = m_clock.nowNs();
            m_produced = 0;
        }
        break;
    case CMD_GET_NOMINAL:
        if (!m_streaming)
            reply(f.Command, m_config.nominal, rx);
        break;
    case CMD_GET_POINT:
        if (!m_streaming)
            reply(f.Command, m_config.decimalPoint, rx);
        break;
    case CMD_SET_ZERO:
        m_zeroRaw = qint16(qBound(-32768, rawAt(m_clock.nowNs()), 32767));
        m_zeroData.append(f.Data);
        break;
    default:
        break;
    }
}

void SimSensor::reply(quint16 command, quint32 data, ByteQueue& rx)
{
    ReplyFault fault = ReplyFault::None;
    const bool hit = m_faultCommand == 0 || m_faultCommand == (command | kRequestBits);
    if (hit && m_faultCount != 0 && m_fault != ReplyFault::None) {
        fault = m_fault;
        if (m_faultCount > 0 && --m_faultCount == 0)
            m_fault = ReplyFault::None;
    }

    SensorFrame f = makeReplyFrame(command, data);
    switch (fault) {
    case ReplyFault::None:
        break;
    case ReplyFault::NoReply:
        return;
    case ReplyFault::WrongCommand:
        f.Command = command | kRequestBits;
        f.CRC = FrameCRC(f, 3);
        break;
    case ReplyFault::WrongCRC:
        f.CRC ^= 0x0101;
        break;
    case ReplyFault::ExtraByte:
    case ReplyFault::MissingByte:
    case ReplyFault::RandomBytes:
    case ReplyFault::Late:
        break;
    }

    SensorFrame::Bytes bytes = f.toBytes();
    std::size_t length = SensorFrame::kSize;
    if (fault == ReplyFault::RandomBytes) {
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto& b : bytes)
            b = quint8(byte(m_rng));
    }
    if (fault == ReplyFault::MissingByte)
        length = SensorFrame::kSize - 1;
    if (fault == ReplyFault::Late) {
        const qint64 due = m_clock.nowNs() + m_lateByNs;
        const auto at = std::upper_bound(m_late.begin(), m_late.end(), due,
                                         [](qint64 t, const LateReply& r) { return t < r.dueNs; });
        m_late.insert(at, {due, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(length))});
        ++m_answered;
        return;
    }
    rx.append(bytes.data(), length);
    if (fault == ReplyFault::ExtraByte)
        rx.append(quint8(0x00));
    ++m_answered;
}

void SimSensor::produce(ByteQueue& rx)
{
    const qint64 now = m_clock.nowNs();
    // Late replies go out between the packets that were streamed before and after them.
    std::size_t sent = 0;
    for (; sent < m_late.size() && m_late[sent].dueNs <= now; ++sent) {
        stream(m_late[sent].dueNs, rx);
        rx.append(reinterpret_cast<const quint8*>(m_late[sent].bytes.constData()),
                  std::size_t(m_late[sent].bytes.size()));
    }
    m_late.erase(m_late.begin(), m_late.begin() + std::ptrdiff_t(sent));
    stream(now, rx);
}

void SimSensor::stream(qint64 untilNs, ByteQueue& rx)
{
    if (!m_streaming || m_config.packetsPerSecond <= 0)
        return;
    const double elapsed = double(untilNs - m_streamStartNs) / 1e9;
    const qint64 due = qint64(std::floor(elapsed * m_config.packetsPerSecond));
    if (due <= m_produced)
        return;

    if (!m_injected.isEmpty()) {
        rx.append(reinterpret_cast<const quint8*>(m_injected.constData()), std::size_t(m_injected.size()));
        m_injected.clear();
    }
    const double nsPerPacket = 1e9 / m_config.packetsPerSecond;
    // Packets that would not fit the receive buffer are lost either way; skip computing them.
    const qint64 room = qint64((rx.capacity() - qMin(rx.capacity(), rx.size())) / kSamplePacketSize) + 1;
    const qint64 first = qMax(m_produced, due - room);
    for (qint64 k = first; k < due; ++k) {
        const qint64 t = m_streamStartNs + qint64(double(k) * nsPerPacket);
        const qint16 raw = qint16(qBound(-32768, rawAt(t) - m_zeroRaw, 32767));
        const quint8 packet[3] = {SAMPLE_MARKER, quint8(quint16(raw)), quint8(quint16(raw) >> 8)};
        rx.append(packet, 3);
    }
    m_produced = due;
}
