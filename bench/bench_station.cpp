// The polling tick of the station at the sensor's full line rate: drain the bridge and run every
// sample through PNewValue (scaling, peak, fixation, track), and how many bridge calls that takes.
#include "common/Clock.h"
#include "link/Data.h"
#include "station/FrameTst.h"
#include "common/Prompts.h"
#include "link/sim/SimBridge.h"
#include "link/sim/SimSensor.h"
#include "link/sim/TighteningProfile.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class SilentPrompts final : public Prompts
{
public:
    void error(const QString&) override {}
    void warning(const QString&) override {}
    void information(const QString&) override {}
    QString askSaveFileName(const FileDialogSpec&) override { return {}; }
    QString askOpenFileName(const FileDialogSpec&) override { return {}; }
    bool askText(const QString&, const QString&, QString&) override { return false; }
};

void BM_PollingTick(benchmark::State& state)
{
    QTemporaryDir dir;
    ManualClock clock;
    SimBridge bridge(clock);
    bridge.setLogging(false);
    auto sensor = std::make_shared<SimSensor>(clock);
    TighteningProfile profile(7);
    sensor->setLoad([&profile](qint64 t) { return profile.torqueAt(t); });
    bridge.addDevice("12", sensor);
    SilentPrompts prompts;
    TDM dm(bridge, prompts, clock, dir.filePath("bench.ini"));
    TFrmTst st(dm, prompts);
    st.PInit();
    st.PStop();
    dm.OpenDevice(0);
    st.PStart(50, 2);
    for (int i = 0; i < 3; ++i)
        dm.Send(CMD_DIALOG_MODE, 1);
    st.TimerOprosTimer();

    qint64 packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clock.advanceMs(200);
        const qint64 before = sensor->packetsProduced();
        sensor->produce(bridge.device(0).rx);  // the sensor's side is not the station's cost
        const int callsBefore = bridge.totalCalls();
        state.ResumeTiming();
        st.TimerOprosTimer();
        state.PauseTiming();
        packets += sensor->packetsProduced() - before;
        state.counters["calls/tick"] = double(bridge.totalCalls() - callsBefore);
        state.ResumeTiming();
    }
    state.counters["packets/s"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
    // Packets per second divided by the line rate.
    state.counters["times_line_rate"] =
        benchmark::Counter(double(packets) / sensor->config().packetsPerSecond, benchmark::Counter::kIsRate);
    st.PDone();
}

} // namespace

BENCHMARK(BM_PollingTick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
