#pragma once

#include <QtGlobal>
#include <array>

// Commands of the sensor. A request carries the code with bits 15 and 14 set; a valid reply
// carries the request's command word with bit 14 cleared.
constexpr quint16 CMD_DIALOG_MODE = 0xFD00;
constexpr quint16 CMD_GET_NOMINAL = 0xC401;
constexpr quint16 CMD_GET_POINT = 0xC403;
constexpr quint16 CMD_SET_ZERO = 0xC200;

constexpr quint16 kRequestBits = 0xC000;
constexpr quint16 kReplyMask = 0xBFFF;

// First byte of a 3-byte sample packet; a signed 16-bit little-endian sample follows.
constexpr quint8 SAMPLE_MARKER = 0xFE;
constexpr int kSamplePacketSize = 3;

// The 8-byte request and reply frame: data (u32), command word (u16), check value (u16), all
// little-endian on the wire.
struct SensorFrame
{
    static constexpr int kSize = 8;
    using Bytes = std::array<quint8, kSize>;

    quint32 Data = 0;
    quint16 Command = 0;
    quint16 CRC = 0;

    Bytes toBytes() const;
    static SensorFrame fromBytes(const quint8* bytes);

    friend bool operator==(const SensorFrame&, const SensorFrame&) = default;
};

// The sensor's check value over the first `words` 16-bit words of the frame (always 3). Only the
// low byte of each word enters it, so bytes 1, 3 and 5 of the frame are not covered. It uses the
// table of the reflected CRC-16 (polynomial 0xA001) with a left-shifting update, so it matches no
// standard CRC-16; the sensor's firmware computes it this way.
quint16 FrameCRC(const SensorFrame& frame, int words = 3);

// A request frame: command with the request bits set, data, and its check value.
SensorFrame makeRequestFrame(quint16 command, quint32 data);
// The reply a correct sensor gives to `command` (with or without request bits) with `data`.
SensorFrame makeReplyFrame(quint16 command, quint32 data);
