#pragma once

#include "common/Logging.h"
#include "link/BridgeLibrary.h"
#include "link/SensorFrame.h"

#include <QtGlobal>
#include <vector>

// A source that says with its count whether the receive queue overran, and can flush that queue.
template <class Source>
concept ReportsOverrun = requires(Source& source)
{
    source.RxQueueStatus();
    source.FlushBuffers(quint8(0), quint8(1));
};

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
// When the sink (or the bridge) throws, the bytes already read but not yet cut are kept and cut first
// at the next drain, exactly as the worded rule would find them still waiting in the bridge.
//
// An overrun of the bridge's receive queue lost bytes somewhere among those waiting, and the bridge
// does not say where: a marker whose value bytes were lost would take the next packet's marker and
// value byte for a sample, a value nobody measured. So when the count comes with an overrun, every
// byte waiting (and every byte kept from an earlier tick) is thrown away by flushing the receive
// queue, which also clears the overrun, and cutting starts afresh with the bytes that arrive after
// it, in step again at their first marker. The samples that were waiting are lost with the others:
// they were already a full queue's time old, since the queue overruns only when it has not been read
// for that long.
// Each episode, ticks in a row that find an overrun, is counted and logged once.
//
// Source needs `qint32 RxQueueCount()` and `quint32 Read(void*, quint32)`; a source that also has
// `quint32 RxQueueStatus()` and `bool FlushBuffers(quint8, quint8)` is watched for overruns
// (TUSBXpress has all four). Sink is called with each sample in arrival order.
class SampleCutter
{
public:
    template <class Source, class Sink> int drain(Source& source, Sink&& onSample)
    {
        const qint32 queued = source.RxQueueCount();
        // A failed count counts nothing, not even the bytes kept from an earlier tick: the rule would
        // find those still waiting in the bridge, uncounted.
        if (queued < 0)
            return 0;
        if constexpr (ReportsOverrun<Source>) {
            const bool overrun = (source.RxQueueStatus() & SI_RX_OVERRUN) != 0;
            if (overrun) {
                discardAfterOverrun(quint32(queued) + quint32(m_pending.size()));
                source.FlushBuffers(0, 1);
                return 0;
            }
            m_inOverrun = false;
        }
        quint32 total = quint32(m_pending.size()) + quint32(qMax(queued, 0));
        if (total < quint32(kSamplePacketSize))
            return 0;

        m_buffer.assign(m_pending.begin(), m_pending.end());
        m_pending.clear();
        m_buffer.resize(total);
        quint8* const buf = m_buffer.data();
        quint32 have = 0;
        quint32 pos = 0;
        int packets = 0;
        const auto keepRest = [&] { m_pending.assign(buf + pos, buf + have); };
        try {
            have = total - quint32(qMax(queued, 0)); // bytes carried over
            if (have < total - 2) {
                have += source.Read(buf + have, total - 2 - have);
                if (have < total - 2)
                    total = have; // the bridge gave less than it counted: the rest has not arrived
            }
            while (total - pos >= quint32(kSamplePacketSize)) {
                if (buf[pos++] != SAMPLE_MARKER)
                    continue;
                if (pos + 2 > have) {
                    const quint32 want = pos + 2 - have;
                    const quint32 got = source.Read(buf + have, want);
                    have += got;
                    if (got < want) {
                        --pos; // the marker waits for its value bytes
                        break;
                    }
                }
                const qint16 sample = qint16(quint16(buf[pos] | buf[pos + 1] << 8));
                pos += 2;
                ++packets;
                onSample(sample);
            }
        } catch (...) {
            keepRest();
            throw;
        }
        keepRest();
        return packets;
    }

    // Forgets carried-over bytes: the device they came from is gone.
    void reset()
    {
        m_pending.clear();
        m_inOverrun = false;
    }

    // Overrun episodes met so far.
    int overruns() const { return m_overruns; }

private:
    void discardAfterOverrun(quint32 bytes)
    {
        m_pending.clear();
        if (m_inOverrun)
            return;
        m_inOverrun = true;
        ++m_overruns;
        qCWarning(lcLink).nospace() << "receive queue overrun: stream bytes were lost; " << bytes
                                    << " bytes waiting thrown away, cutting resumes at the next marker";
    }

    std::vector<quint8> m_buffer;
    std::vector<quint8> m_pending;
    bool m_inOverrun = false;
    int m_overruns = 0;
};

// The rule as worded, one library read per byte. Kept as the reference that drain() is checked
// against; too slow for the polling tick.
template <class Source, class Sink> int drainByteByByte(Source& source, Sink&& onSample)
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
