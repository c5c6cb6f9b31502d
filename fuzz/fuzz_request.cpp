// The reply check of a request, TDM::Request, on the simulated bridge with a virtual clock.
//
// Between the request frame and the reply check, bytes from the input arrive in chunks: one chunk
// each time the data module asks how many bytes are waiting, as a sensor's reply trickles in over
// USB. When the input has no chunk left, the reply time is over. Optionally the simulated sensor sits
// behind the bridge as well and answers (or streams, or misbehaves) before the chunks arrive.
//
// Input: one byte of set-up, then per exchange: kind and command, four data bytes, a clock step, a
// fault of the sensor, a chunk count and the chunks (length byte, bytes).
//
// Properties: Request gives only 0, -1, -2, -3 or -4; 0 only when exactly eight bytes were waiting
// and they are the correct reply to the command sent (its command word and check value), with the
// reply's data handed back; any other result leaves the caller's data alone; the data module is not
// busy and its reply timer is stopped afterwards. Without a sensor the input alone decides the
// outcome: the result must be the one the protocol calls for, and no byte of the reply may be left
// waiting for the next exchange.

#include "common/Clock.h"
#include "fuzz/FuzzSupport.h"
#include "link/Data.h"
#include "link/sim/SimBridge.h"
#include "link/sim/SimSensor.h"
#include "tests/support/ScriptedPrompts.h"

#include <QList>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

constexpr quint16 kCommands[] = {CMD_DIALOG_MODE, CMD_GET_NOMINAL, CMD_GET_POINT, CMD_SET_ZERO};

// The simulated bridge with one more source of received bytes: the input's chunks, handed over each
// time the queue is counted. Every other operation is the simulated bridge's own.
class ChunkedReplyBridge final : public BridgeLibrary
{
public:
    explicit ChunkedReplyBridge(SimBridge& sim) : m_sim(sim) {}

    // The chunks of the next exchange. Once they have all arrived, a count that finds too few bytes
    // for a reply ends the reply time: `replyTimer` is stopped.
    void expect(QList<QByteArray> chunks, QTimer* replyTimer)
    {
        m_chunks = std::move(chunks);
        m_timer = replyTimer;
        counts.clear();
        read.reset();
    }

    QList<quint32> counts;          // what each count said during the exchange
    std::optional<QByteArray> read; // what the exchange read, if it read

    qint32 GetNumDevices(quint32* n) override { return m_sim.GetNumDevices(n); }
    qint32 GetProductString(quint32 i, char* b, quint32 f) override
    {
        return m_sim.GetProductString(i, b, f);
    }
    qint32 Open(quint32 i, SiHandle* h) override { return m_sim.Open(i, h); }
    qint32 Close(SiHandle h) override { return m_sim.Close(h); }
    qint32 Read(SiHandle h, void* buffer, quint32 n, quint32* got) override
    {
        const qint32 status = m_sim.Read(h, buffer, n, got);
        read = QByteArray(static_cast<const char*>(buffer), qsizetype(*got));
        return status;
    }
    qint32 Write(SiHandle h, const void* b, quint32 n, quint32* written) override
    {
        return m_sim.Write(h, b, n, written);
    }
    qint32 FlushBuffers(SiHandle h, quint8 tx, quint8 rx) override { return m_sim.FlushBuffers(h, tx, rx); }
    qint32 SetTimeouts(quint32 r, quint32 w) override { return m_sim.SetTimeouts(r, w); }
    qint32 GetTimeouts(quint32* r, quint32* w) override { return m_sim.GetTimeouts(r, w); }
    qint32 CheckRXQueue(SiHandle h, quint32* n, quint32* status) override
    {
        const bool arriving = !m_chunks.isEmpty();
        if (arriving) {
            const QByteArray chunk = m_chunks.takeFirst();
            m_sim.device(0).rx.append(reinterpret_cast<const quint8*>(chunk.constData()),
                                      std::size_t(chunk.size()));
        }
        const qint32 s = m_sim.CheckRXQueue(h, n, status);
        if (s != SI_SUCCESS)
            return s;
        counts.append(*n);
        // Nothing more will come: if the data module goes on waiting, the reply time runs out.
        if (!arriving && m_timer && *n < quint32(SensorFrame::kSize))
            m_timer->stop();
        return s;
    }
    qint32 SetBaudRate(SiHandle h, quint32 baud) override { return m_sim.SetBaudRate(h, baud); }
    qint32 SetLineControl(SiHandle h, quint16 line) override { return m_sim.SetLineControl(h, line); }
    qint32 SetFlowControl(SiHandle h, quint8 cts, quint8 rts, quint8 dtr, quint8 dsr, quint8 dcd,
                          bool x) override
    {
        return m_sim.SetFlowControl(h, cts, rts, dtr, dsr, dcd, x);
    }
    qint32 GetPartNumber(SiHandle h, quint8* part) override { return m_sim.GetPartNumber(h, part); }

private:
    SimBridge& m_sim;
    QList<QByteArray> m_chunks;
    QTimer* m_timer = nullptr;
};

// The result the protocol calls for when only the chunks arrive: the wait ends at the first count of
// eight or more (or when the chunks run out); then the count, which one more chunk may have raised,
// must be exactly eight, and the eight bytes must be the reply to the command.
int expectedResult(quint16 command, const QList<QByteArray>& chunks)
{
    QByteArray waiting;
    qsizetype next = 0;
    for (;;) {
        if (next == chunks.size())
            return TDM::ReplyTimedOut;
        waiting += chunks[next++];
        if (waiting.size() >= SensorFrame::kSize)
            break;
    }
    if (next < chunks.size())
        waiting += chunks[next];
    if (waiting.size() != SensorFrame::kSize)
        return TDM::ReplyWrongSize;
    const SensorFrame reply = SensorFrame::fromBytes(reinterpret_cast<const quint8*>(waiting.constData()));
    const SensorFrame correct = makeReplyFrame(command, reply.Data);
    if (reply.Command != correct.Command)
        return TDM::ReplyWrongCommand;
    if (reply.CRC != correct.CRC)
        return TDM::ReplyWrongCRC;
    return TDM::ReplyOk;
}

void checkResult(TDM& dm, const ChunkedReplyBridge& bridge, quint16 command, quint32 before, quint32 after,
                 int result)
{
    FUZZ_CHECK(result == TDM::ReplyOk || result == TDM::ReplyTimedOut || result == TDM::ReplyWrongSize ||
                   result == TDM::ReplyWrongCommand || result == TDM::ReplyWrongCRC,
               "result %d", result);
    FUZZ_CHECK(!dm.Busy, "still busy after result %d", result);
    FUZZ_CHECK(!dm.TimerTimeout->isActive(), "reply timer still running after result %d", result);

    const bool readReply = bridge.read.has_value();
    const bool replyRead =
        result == TDM::ReplyOk || result == TDM::ReplyWrongCommand || result == TDM::ReplyWrongCRC;
    FUZZ_CHECK(readReply == replyRead, "result %d, read %d", result, readReply);
    if (result != TDM::ReplyOk)
        FUZZ_CHECK(after == before, "result %d changed the data from %u to %u", result, before, after);
    if (result == TDM::ReplyTimedOut)
        for (const quint32 c : bridge.counts)
            FUZZ_CHECK(c < quint32(SensorFrame::kSize), "timed out with %u bytes waiting", c);
    if (result == TDM::ReplyWrongSize) {
        FUZZ_CHECK(bridge.counts.size() >= 2, "wrong size after %lld counts",
                   qlonglong(bridge.counts.size()));
        FUZZ_CHECK(bridge.counts.last() != quint32(SensorFrame::kSize), "wrong size with 8 bytes waiting");
        FUZZ_CHECK(bridge.counts[bridge.counts.size() - 2] >= quint32(SensorFrame::kSize),
                   "stopped waiting early");
    }
    if (!replyRead)
        return;

    FUZZ_CHECK(!bridge.counts.isEmpty() && bridge.counts.last() == quint32(SensorFrame::kSize),
               "checked the reply with %u bytes waiting", bridge.counts.isEmpty() ? 0 : bridge.counts.last());
    const QByteArray& bytes = *bridge.read;
    FUZZ_CHECK(bytes.size() == SensorFrame::kSize, "read %lld bytes", qlonglong(bytes.size()));
    const SensorFrame reply = SensorFrame::fromBytes(reinterpret_cast<const quint8*>(bytes.constData()));
    FUZZ_CHECK(dm.RxFrame == reply, "RxFrame is not the frame read");
    const SensorFrame correct = makeReplyFrame(command, reply.Data);
    const int due = reply.Command != correct.Command ? TDM::ReplyWrongCommand
                    : reply.CRC != correct.CRC       ? TDM::ReplyWrongCRC
                                                     : TDM::ReplyOk;
    FUZZ_CHECK(result == due, "result %d for reply %s to command 0x%04x, due %d", result,
               bytes.toHex().constData(), command, due);
    if (result == TDM::ReplyOk)
        FUZZ_CHECK(after == reply.Data, "data %u, reply carries %u", after, reply.Data);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication<QCoreApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in(data, size);
    const uint8_t setup = in.byte();
    const bool withSensor = setup & 0x01;
    const int exchanges = 1 + ((setup >> 1) & 0x03);

    ManualClock clock;
    SimBridge sim(clock);
    sim.setLogging(false);
    auto sensor = std::make_shared<SimSensor>(clock);
    sim.addDevice("12", withSensor ? sensor : nullptr);
    ChunkedReplyBridge bridge(sim);
    ScriptedPrompts prompts;
    TDM dm(bridge, prompts, clock, fuzz::workDir().filePath(QStringLiteral("none.ini")));
    // Time passes by the input: the reply time is over when its chunks are. The real timer must not
    // cut in first on a slow run.
    dm.TimerTimeout->setInterval(3600 * 1000);
    dm.OpenDevice(0);
    FUZZ_CHECK(dm.USBX->IsOpen(), "the simulated bridge did not open");

    for (int i = 0; i < exchanges; ++i) {
        const uint8_t kind = in.byte();
        quint16 command = kCommands[kind & 0x03];
        if (kind & 0x08) {
            const quint8 low = in.byte();
            command = quint16(low | in.byte() << 8);
        }
        const quint32 value = in.u32();
        clock.advanceMs(in.byte());
        const uint8_t fault = in.byte();
        sensor->setReplyFault(SimSensor::ReplyFault(fault % 7), (fault & 0x80) ? -1 : 1);
        QList<QByteArray> chunks;
        const int count = in.byte() & 0x0F;
        for (int c = 0; c < count; ++c)
            chunks.append(in.bytes(in.byte() & 0x1F));

        if (kind & 0x04) {
            // A frame with no reply awaited: the sensor may leave dialog mode and start streaming.
            dm.Send(command, value);
            continue;
        }
        bridge.expect(chunks, dm.TimerTimeout);
        quint32 reply = value;
        const int result = dm.Request(command, reply);
        checkResult(dm, bridge, command, value, reply, result);
        bridge.expect({}, nullptr);
        if (!withSensor) {
            const int due = expectedResult(command, chunks);
            FUZZ_CHECK(result == due, "result %d, the protocol calls for %d", result, due);
            // Whatever the outcome, nothing of this reply is left to spoil the next exchange.
            const qint32 left = dm.USBX->RxQueueCount();
            FUZZ_CHECK(left == 0, "%d bytes left waiting after result %d", left, result);
        }
    }
    return 0;
}
