#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

// The CP210x bridge chip as libusb sees it: identity, the vendor requests that configure its UART, and
// the few words and blocks those requests carry. Pure values, so they can be checked without a chip.
namespace cp210x {

constexpr quint16 kVendorId = 0x10C4;
// Product ids the bridge family ships with; the chip in the sensor is a CP2102 (0xEA60).
constexpr std::array<quint16, 7> kProductIds = {0xEA60, 0xEA61, 0xEA63, 0xEA70, 0xEA71, 0xEA7A, 0xEA7B};
inline bool isBridge(quint16 vendorId, quint16 productId)
{
    if (vendorId != kVendorId)
        return false;
    for (const quint16 id : kProductIds)
        if (id == productId)
            return true;
    return false;
}

// Only the first interface is driven; a multi-port chip's further ports are not this program's.
constexpr int kInterface = 0;

// Request types: vendor, to or from the interface; the part number is asked of the device.
constexpr quint8 kHostToInterface = 0x41;
constexpr quint8 kInterfaceToHost = 0xC1;
constexpr quint8 kDeviceToHost = 0xC0;

constexpr quint8 kIfcEnable = 0x00;      // wValue 1 enables the UART, 0 disables it
constexpr quint8 kSetLineControl = 0x03; // wValue: the line word
constexpr quint8 kSetModemHandshake = 0x07;
constexpr quint8 kPurge = 0x12;
constexpr quint8 kSetFlow = 0x13;     // 16-byte flow-control block
constexpr quint8 kSetBaudRate = 0x1E; // 4 bytes: the rate
constexpr quint8 kVendorSpecific = 0xFF;
constexpr quint16 kGetPartNumber = 0x370B; // wValue of kVendorSpecific, 1 byte in

// Purge words: the chip has two bits for each queue; set both.
constexpr quint16 kPurgeTransmit = 0x0005;
constexpr quint16 kPurgeReceive = 0x000A;
inline quint16 purgeWord(bool transmit, bool receive)
{
    return quint16((transmit ? kPurgeTransmit : 0) | (receive ? kPurgeReceive : 0));
}

// The line word is the program's own line-control word: stop bits in bits 3..0 (0..2), parity in
// bits 7..4 (0..4), data bits in the high byte (5..8). Anything else the chip would refuse.
inline bool isValidLineWord(quint16 word)
{
    const int stop = word & 0x0F;
    const int parity = (word >> 4) & 0x0F;
    const int data = word >> 8;
    return stop <= 2 && parity <= 4 && data >= 5 && data <= 8;
}

inline std::array<quint8, 4> baudBytes(quint32 baud)
{
    return {quint8(baud), quint8(baud >> 8), quint8(baud >> 16), quint8(baud >> 24)};
}

// How a library caller asks for the modem lines and the handshakes.
struct FlowRequest
{
    quint8 cts = 0; // 0: ignored, 1: handshake
    quint8 rts = 0; // 0: held inactive, 1: held active, 2: flow control
    quint8 dtr = 0; // as rts
    quint8 dsr = 0; // as cts
    quint8 dcd = 0; // as cts
    bool xonXoff = false;
};

// What the chip is sent for a flow request: the flow-control block and, when a line is held at a
// level, the modem-handshake word that sets it. No value when the request asks for a mode the chip
// does not have.
struct FlowSettings
{
    std::array<quint8, 16> block{};
    std::optional<quint16> modemHandshake;
};
std::optional<FlowSettings> flowSettings(const FlowRequest& request);

} // namespace cp210x
