#include "link/SensorFrame.h"

namespace {

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        t[std::size_t(i)] = crc;
    }
    return t;
}

constexpr std::array<quint16, 256> kTable = makeTable();

} // namespace

SensorFrame::Bytes SensorFrame::toBytes() const
{
    return {quint8(Data),    quint8(Data >> 8),    quint8(Data >> 16), quint8(Data >> 24),
            quint8(Command), quint8(Command >> 8), quint8(CRC),        quint8(CRC >> 8)};
}

SensorFrame SensorFrame::fromBytes(const quint8* b)
{
    SensorFrame f;
    f.Data = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    f.Command = quint16(b[4] | b[5] << 8);
    f.CRC = quint16(b[6] | b[7] << 8);
    return f;
}

quint16 FrameCRC(const SensorFrame& frame, int words)
{
    const quint16 w[3] = {quint16(frame.Data), quint16(frame.Data >> 16), frame.Command};
    quint16 reg = 0xFFFF;
    for (int i = 0; i < words && i < 3; ++i) {
        const quint8 b = quint8(w[i]);
        const quint8 index = quint8(b ^ (reg >> 8));
        reg = quint16((reg << 8) ^ kTable[index]);
    }
    return reg ^ 0xFFFF;
}

SensorFrame makeRequestFrame(quint16 command, quint32 data)
{
    SensorFrame f;
    f.Data = data;
    f.Command = command | kRequestBits;
    f.CRC = FrameCRC(f, 3);
    return f;
}

SensorFrame makeReplyFrame(quint16 command, quint32 data)
{
    SensorFrame f;
    f.Data = data;
    f.Command = (command | kRequestBits) & kReplyMask;
    f.CRC = FrameCRC(f, 3);
    return f;
}
