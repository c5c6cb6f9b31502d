#include "link/usb/Cp210x.h"

namespace cp210x {

namespace {

void putU32(std::array<quint8, 16>& block, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        block[std::size_t(offset + i)] = quint8(value >> (8 * i));
}

// A line held at a level is set by the modem-handshake request; a line under flow control is the
// chip's own business.
bool held(quint8 lineMode)
{
    return lineMode <= 1;
}

} // namespace

std::optional<FlowSettings> flowSettings(const FlowRequest& request)
{
    if (request.cts > 1 || request.dsr > 1 || request.dcd > 1 || request.rts > 2 || request.dtr > 2)
        return std::nullopt;

    const quint32 controlHandshake = quint32(request.dtr) | (request.cts ? 1u << 3 : 0) |
                                     (request.dsr ? 1u << 4 : 0) | (request.dcd ? 1u << 5 : 0);
    const quint32 flowReplace = (request.xonXoff ? 0x3u : 0) | quint32(request.rts) << 6;
    constexpr quint32 kXonLimit = 128;
    constexpr quint32 kXoffLimit = 128;

    FlowSettings out;
    putU32(out.block, 0, controlHandshake);
    putU32(out.block, 4, flowReplace);
    putU32(out.block, 8, kXonLimit);
    putU32(out.block, 12, kXoffLimit);

    if (held(request.dtr) || held(request.rts)) {
        quint16 word = 0;
        if (held(request.dtr))
            word |= 0x0100 | (request.dtr == 1 ? 0x0001 : 0);
        if (held(request.rts))
            word |= 0x0200 | (request.rts == 1 ? 0x0002 : 0);
        out.modemHandshake = word;
    }
    return out;
}

} // namespace cp210x
