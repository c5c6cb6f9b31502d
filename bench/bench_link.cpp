// Cost of cutting the sample stream: one polling tick's worth of packets at the sensor's line rate,
// drained through the bridge wrapper from the simulated bridge, in bulk and byte by byte.
#include "common/Clock.h"
#include "link/SampleCutter.h"
#include "link/SiUSBXp.h"
#include "link/sim/SimBridge.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kTickMs = 200;

struct StreamingBridge
{
    ManualClock clock;
    SimBridge bridge{clock};
    std::shared_ptr<SimSensor> sensor = std::make_shared<SimSensor>(clock);
    TUSBXpress usbx{bridge};

    StreamingBridge()
    {
        bridge.setLogging(false);
        bridge.addDevice("12", sensor);
        usbx.SetBaudRate(26);
        usbx.SetParity(2);
        usbx.Open(0);
        sensor->setLoadNm(12.34);
        for (int i = 0; i < 3; ++i) {
            const auto frame = makeRequestFrame(CMD_DIALOG_MODE, 1).toBytes();
            usbx.Write(frame.data(), 8);
        }
    }
};

template <bool Bulk> void BM_DrainTick(benchmark::State& state)
{
    StreamingBridge s;
    SampleCutter cutter;
    qint64 packets = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.clock.advanceMs(kTickMs);
        s.sensor->produce(s.bridge.device(0).rx); // the sensor's work is not the reader's
        const int callsBefore = s.bridge.totalCalls();
        state.ResumeTiming();
        if constexpr (Bulk)
            packets += cutter.drain(s.usbx, [&](qint16 v) { sum += v; });
        else
            packets += drainByteByByte(s.usbx, [&](qint16 v) { sum += v; });
        state.counters["calls/tick"] = double(s.bridge.totalCalls() - callsBefore);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["packets/s"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
    // Packets per second divided by the line rate: how many sensors one core could keep up with.
    state.counters["times_line_rate"] = benchmark::Counter(
        double(packets) / s.sensor->config().packetsPerSecond, benchmark::Counter::kIsRate);
}

void BM_FrameCRC(benchmark::State& state)
{
    SensorFrame f = makeRequestFrame(CMD_GET_NOMINAL, 0);
    for (auto _ : state) {
        ++f.Data;
        benchmark::DoNotOptimize(FrameCRC(f, 3));
    }
}

} // namespace

BENCHMARK(BM_DrainTick<true>)->Name("DrainTick/bulk");
BENCHMARK(BM_DrainTick<false>)->Name("DrainTick/byte_by_byte");
BENCHMARK(BM_FrameCRC);
BENCHMARK_MAIN();
