// The sample-stream cutter against the rule it implements.
//
// Input: one byte of switches, four bytes that seed the arrival pattern, then the stream as it comes
// from the bridge. The stream arrives in chunks of random size, one chunk per polling tick, and is cut
// three ways:
//   - by drain() and by the byte-by-byte reference side by side, tick by tick, on an honest bridge:
//     every tick must give the same samples and leave the same bytes waiting;
//   - by drain() on a bridge whose count is wrong (more than it can deliver yet, or less than it has);
//   - by the rule on the whole stream at once, which no chunking may change.
// Switches: a count that fails on some ticks, and a sink that throws on some samples (the program's
// sample handler can throw); both hit the two cutters alike.

#include "fuzz/FuzzSupport.h"
#include "link/SampleCutter.h"

#include <QByteArrayView>
#include <QList>
#include <algorithm>
#include <stdexcept>

namespace {

enum Switch : uint8_t {
    OverReport = 0x01,   // the count includes bytes that arrive only later
    FailingCount = 0x02, // the count fails on some ticks
    ThrowingSink = 0x04, // the sink throws on some samples
    UnderReport = 0x08,  // the count leaves out some bytes that have arrived
};

// A small generator for the arrival pattern, so that the same input always arrives the same way.
class Pattern
{
public:
    explicit Pattern(uint32_t seed) : m_state(seed | 1) {}
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    uint32_t below(uint32_t n) { return n == 0 ? 0 : next() % n; }

private:
    uint32_t m_state;
};

struct SinkError : std::runtime_error
{
    SinkError() : std::runtime_error("sink") {}
};

// The bridge's receive queue. On an honest bridge the count is exactly what a read can deliver.
class Queue
{
public:
    qint32 count = 0; // what RxQueueCount reports this tick
    bool failCount = false;

    qint32 RxQueueCount() const { return failCount ? -1 : count; }
    quint32 Read(void* out, quint32 n)
    {
        const auto got = quint32(qMin<qsizetype>(n, size()));
        memcpy(out, m_bytes.constData() + m_head, got);
        m_head += got;
        return got;
    }

    qsizetype size() const { return m_bytes.size() - m_head; }
    QByteArrayView waiting() const { return QByteArrayView(m_bytes).sliced(m_head); }
    void arrive(QByteArrayView bytes)
    {
        if (m_head > 4096 && m_head * 2 > m_bytes.size()) {
            m_bytes.remove(0, m_head);
            m_head = 0;
        }
        m_bytes.append(bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_head = 0; // reads take from here, so that taking a byte does not move the rest
};

// Collects samples and throws on the chosen ones, after taking them: the program's handler throws
// while handling a sample, so that sample has been delivered.
struct Sink
{
    QList<qint16> samples;
    int throwEvery = 0; // 0: never

    void operator()(qint16 s)
    {
        samples.append(s);
        if (throwEvery > 0 && samples.size() % throwEvery == 0)
            throw SinkError();
    }
};

// Every sample, or now and then: a throw costs far more than a sample, and most of the rule's corners
// show between throws.
int throwInterval(Pattern& p)
{
    static constexpr int kIntervals[] = {1, 2, 3, 5, 8, 20, 100, 400};
    return kIntervals[p.below(8)];
}

template <class Drain> int drainCatching(Drain&& drain, bool& threw)
{
    threw = false;
    try {
        return drain();
    } catch (const SinkError&) {
        threw = true;
        return -1;
    }
}

// The rule applied once to the whole stream: a byte is looked at while three or more bytes remain
// from it on, a marker takes the next two bytes as the sample.
QList<qint16> wholeStream(const QByteArray& stream, qsizetype& left)
{
    QList<qint16> samples;
    qsizetype pos = 0;
    const auto* b = reinterpret_cast<const quint8*>(stream.constData());
    while (stream.size() - pos >= kSamplePacketSize) {
        if (b[pos++] != SAMPLE_MARKER)
            continue;
        samples.append(qint16(quint16(b[pos] | b[pos + 1] << 8)));
        pos += 2;
    }
    left = stream.size() - pos;
    return samples;
}

QList<qsizetype> chunking(Pattern& p, qsizetype total)
{
    static constexpr uint32_t kLargest[] = {1, 2, 4, 8, 16, 64, 512, 4096};
    const uint32_t largest = kLargest[p.below(8)];
    QList<qsizetype> chunks;
    for (qsizetype done = 0; done < total;) {
        const qsizetype c = qMin<qsizetype>(p.below(largest + 1), total - done); // empty ticks too
        chunks.append(c);
        done += c;
    }
    return chunks;
}

// drain() and the reference, tick by tick, on an honest bridge.
void sideBySide(const QByteArray& stream, const QList<qsizetype>& chunks, uint8_t switches, Pattern& p,
                const QList<qint16>& expected, qsizetype expectedLeft)
{
    Queue bulkQueue, literalQueue;
    Sink bulkSink, literalSink;
    if (switches & ThrowingSink)
        bulkSink.throwEvery = literalSink.throwEvery = throwInterval(p);
    SampleCutter cutter;
    // After a throw drain() may hold bytes it has read; they count as still waiting in the bridge, so
    // from then on its queue need only be a tail of the reference's.
    bool anyThrow = false;

    qsizetype pos = 0;
    // One polling tick; true when it changed anything.
    const auto tick = [&](qsizetype arriving, bool failCount) {
        const QByteArrayView chunk = QByteArrayView(stream).sliced(pos, arriving);
        pos += arriving;
        bulkQueue.arrive(chunk);
        literalQueue.arrive(chunk);
        bulkQueue.failCount = literalQueue.failCount = failCount;
        bulkQueue.count = qint32(bulkQueue.size());
        literalQueue.count = qint32(literalQueue.size());
        const qsizetype literalWaiting = literalQueue.size();

        const qsizetype before = bulkSink.samples.size();
        bool bulkThrew = false, literalThrew = false;
        const int bulkPackets = drainCatching([&] { return cutter.drain(bulkQueue, bulkSink); }, bulkThrew);
        const int literalPackets =
            drainCatching([&] { return drainByteByByte(literalQueue, literalSink); }, literalThrew);
        anyThrow = anyThrow || bulkThrew;

        // Earlier ticks compared what came before.
        FUZZ_CHECK(bulkThrew == literalThrew, "throw: bulk %d literal %d", bulkThrew, literalThrew);
        FUZZ_CHECK(bulkSink.samples.size() == literalSink.samples.size() &&
                       std::equal(bulkSink.samples.begin() + before, bulkSink.samples.end(),
                                  literalSink.samples.begin() + before),
                   "samples differ after %lld of %lld bytes: bulk %lld, reference %lld (count %s, %s)",
                   qlonglong(pos), qlonglong(stream.size()), qlonglong(bulkSink.samples.size()),
                   qlonglong(literalSink.samples.size()), failCount ? "failed" : "read",
                   anyThrow ? "after a throw" : "no throw yet");
        if (!bulkThrew) {
            FUZZ_CHECK(bulkPackets == literalPackets, "packets: bulk %d literal %d", bulkPackets,
                       literalPackets);
            FUZZ_CHECK(bulkPackets == bulkSink.samples.size() - before, "count %d, sink called %lld times",
                       bulkPackets, qlonglong(bulkSink.samples.size() - before));
        }
        if (!anyThrow)
            FUZZ_CHECK(bulkQueue.waiting() == literalQueue.waiting(), "waiting bytes: bulk %lld literal %lld",
                       qlonglong(bulkQueue.size()), qlonglong(literalQueue.size()));
        else
            FUZZ_CHECK(literalQueue.waiting().endsWith(bulkQueue.waiting()),
                       "bulk queue is not a tail of the reference's");
        return literalThrew || bulkSink.samples.size() > before || literalQueue.size() != literalWaiting;
    };

    for (const qsizetype c : chunks)
        tick(c, (switches & FailingCount) && p.below(4) == 0);
    // Ticks with nothing new until nothing changes. A throwing sink takes a sample each tick, so this
    // ends.
    while (tick(0, false)) {
    }

    FUZZ_CHECK(literalSink.samples == expected, "reference %lld samples, whole stream %lld",
               qlonglong(literalSink.samples.size()), qlonglong(expected.size()));
    FUZZ_CHECK(literalQueue.size() == expectedLeft, "left: reference %lld, whole stream %lld",
               qlonglong(literalQueue.size()), qlonglong(expectedLeft));
    FUZZ_CHECK(bulkQueue.size() <= expectedLeft, "bulk left %lld", qlonglong(bulkQueue.size()));
}

// drain() on a bridge whose count does not match what a read delivers. Bytes it counted but could not
// read come later; in the end it must have cut exactly what the rule cuts from the whole stream.
void wrongCount(const QByteArray& stream, const QList<qsizetype>& chunks, uint8_t switches, Pattern& p,
                const QList<qint16>& expected, qsizetype expectedLeft)
{
    Queue queue;
    Sink sink;
    if (switches & ThrowingSink)
        sink.throwEvery = throwInterval(p);
    SampleCutter cutter;
    qsizetype pos = 0;
    const auto tick = [&](qsizetype arriving, bool honest) {
        queue.arrive(QByteArrayView(stream).sliced(pos, arriving));
        pos += arriving;
        const qsizetype waiting = queue.size();
        qint32 count = qint32(waiting);
        if (!honest && (switches & OverReport))
            count += qint32(p.below(6));
        if (!honest && (switches & UnderReport))
            count -= qMin<qint32>(count, qint32(p.below(6)));
        queue.count = count;
        queue.failCount = !honest && (switches & FailingCount) && p.below(4) == 0;
        const qsizetype before = sink.samples.size();
        bool threw = false;
        const int packets = drainCatching([&] { return cutter.drain(queue, sink); }, threw);
        if (!threw)
            FUZZ_CHECK(packets == sink.samples.size() - before, "count %d, sink called %lld times", packets,
                       qlonglong(sink.samples.size() - before));
        FUZZ_CHECK(
            sink.samples.size() <= expected.size() &&
                std::equal(sink.samples.begin() + before, sink.samples.end(), expected.begin() + before),
            "samples are not a prefix of the rule's");
        return threw || sink.samples.size() > before || queue.size() != waiting;
    };
    for (const qsizetype c : chunks)
        tick(c, false);
    while (tick(0, true)) {
    }
    FUZZ_CHECK(sink.samples == expected, "%lld samples, the rule gives %lld", qlonglong(sink.samples.size()),
               qlonglong(expected.size()));
    FUZZ_CHECK(queue.size() <= expectedLeft, "left %lld", qlonglong(queue.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in(data, size);
    const uint8_t switches = in.byte();
    Pattern p(in.u32());
    const QByteArray stream = in.rest();

    qsizetype left = 0;
    const QList<qint16> expected = wholeStream(stream, left);

    // The chosen chunking, and the two extremes: all at once and one byte per tick.
    QList<QList<qsizetype>> chunkings{chunking(p, stream.size()), {stream.size()}};
    if (stream.size() <= 4096)
        chunkings.append(QList<qsizetype>(stream.size(), 1));
    for (const auto& chunks : chunkings) {
        sideBySide(stream, chunks, switches, p, expected, left);
        if (switches & (OverReport | UnderReport | FailingCount))
            wrongCount(stream, chunks, switches, p, expected, left);
    }
    return 0;
}
