#pragma once

#include "SensorFrame.h"

#include <QtGlobal>
#include <vector>

// Cuts the sensor's sample stream into packets. The rule, stated byte by byte: take the count of
// waiting bytes (a failed count is 0); while at least three bytes are counted, take one byte and count
// it off; if it is the marker, take the next two as one signed 16-bit little-endian sample and count
// them off too; any other byte is dropped. What stays counted below three waits for the next tick, and
// bytes that arrive meanwhile are not counted until then. So a marker is never taken without its two
// value bytes, and after a lost or extra byte the reader drops bytes until it meets a marker again.
//
// drain() gives exactly that result, but reads in bulk: the rule always consumes all but at most two
// of the counted bytes, so those are read in one call and the one or two bytes that a late marker
// still needs are read in a second. At the sensor's line rate that is three library calls per tick
// instead of thousands.
//
// Source needs `qint32 RxQueueCount()` and `quint32 Read(void*, quint32)` (TUSBXpress has both);
// Sink is called with each sample in arrival order.
class SampleCutter
{
public:
    template <class Source, class Sink>
    int drain(Source& source, Sink&& onSample)
    {
        const qint32 counted = source.RxQueueCount();
        if (counted < kSamplePacketSize)
            return 0;

        const quint32 count = quint32(counted);
        m_buffer.resize(count);
        quint8* const buf = m_buffer.data();
        quint32 have = source.Read(buf, count - 2);
        if (have < count - 2)
            return cutInHand(buf, have, onSample);

        int packets = 0;
        quint32 pos = 0;
        while (count - pos >= quint32(kSamplePacketSize)) {
            const quint8 byte = buf[pos++];
            if (byte != SAMPLE_MARKER)
                continue;
            if (pos + 2 > have) {
                const quint32 want = pos + 2 - have;
                const quint32 got = source.Read(buf + have, want);
                have += got;
                if (got < want)
                    return packets;
            }
            onSample(qint16(quint16(buf[pos] | buf[pos + 1] << 8)));
            pos += 2;
            ++packets;
        }
        return packets;
    }

private:
    // The bridge delivered fewer bytes than it counted: cut what is in hand. A marker whose value
    // bytes did not come is dropped with them.
    template <class Sink>
    static int cutInHand(const quint8* buf, quint32 have, Sink&& onSample)
    {
        int packets = 0;
        for (quint32 pos = 0; pos + kSamplePacketSize <= have;) {
            if (buf[pos++] != SAMPLE_MARKER)
                continue;
            onSample(qint16(quint16(buf[pos] | buf[pos + 1] << 8)));
            pos += 2;
            ++packets;
        }
        return packets;
    }

    std::vector<quint8> m_buffer;
};

// The rule as worded, one library read per byte. Kept as the reference that drain() is checked
// against; too slow for the polling tick.
template <class Source, class Sink>
int drainByteByByte(Source& source, Sink&& onSample)
{
    qint32 count = source.RxQueueCount();
    int packets = 0;
    while (count >= kSamplePacketSize) {
        quint8 byte = 0;
        source.Read(&byte, 1);
        --count;
        if (byte == SAMPLE_MARKER) {
            quint8 value[2] = {0, 0};
            source.Read(value, 2);
            count -= 2;
            onSample(qint16(quint16(value[0] | value[1] << 8)));
            ++packets;
        }
    }
    return packets;
}
