// The polling tick of the station at the sensor's full line rate: drain the bridge and run every
// sample through PNewValue (scaling, peak, fixation, track), and how many bridge calls that takes.
// Recording a tightening into a long journal: the core alone (the row and the statistics), and the
// station window with its journal chart redrawn and painted. The tick is measured alone and while the
// results store writes full tracks (150000 samples) back to back on its own thread. The first peak of
// a click wrench's record found sample by sample, as the station feeds it, and over the whole record.
#include "bench/BenchMain.h"
#include "charts/FrameRep.h"
#include "common/Clock.h"
#include "link/Data.h"
#include "link/sim/SimBridge.h"
#include "link/sim/SimSensor.h"
#include "link/sim/TighteningProfile.h"
#include "link/sim/WrenchProfile.h"
#include "results/SqliteStore.h"
#include "station/FrameTst.h"
#include "station/core/JournalFile.h"
#include "station/core/PeakDetection.h"
#include "station/core/Station.h"
#include "tests/support/SilentPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>
#include <unistd.h>

namespace {

// Stores tightenings with a full track until destroyed, as the writer's thread does during a long run.
class BusyStore
{
public:
    explicit BusyStore(const QString& file)
        : m_thread([this, file] {
              SqliteStore store(file);
              store.open();
              Tightening t;
              t.peakText = QStringLiteral("31.25");
              t.trace = QByteArray(150000 * 4, Qt::Uninitialized);
              for (int i = 0; i < 150000; ++i)
                  qToLittleEndian(float(i % 5000) / 100.0f, t.trace.data() + i * 4);
              while (!m_stop) {
                  t.id = QUuid::createUuid();
                  t.moment = QDateTime::currentDateTime();
                  store.insert(t);
                  ++stored;
              }
          })
    {}
    ~BusyStore()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> stored{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_PollingTick(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<BusyStore> busy;
    if (state.range(0))
        busy = std::make_unique<BusyStore>(dir.filePath("results.sqlite"));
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
        sensor->produce(bridge.device(0).rx); // the sensor's side is not the station's cost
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
    if (busy)
        state.counters["stored meanwhile"] = double(busy->stored.load());
    st.PDone();
}

// A journal of `rows` rows around 30 Nm, as a shift leaves it.
void fillJournal(JournalModel& journal, int rows)
{
    QList<JournalEntry> entries;
    entries.reserve(rows);
    for (int i = 0; i < rows; ++i)
        entries.append(
            JournalEntry{QString::number(28 + (i * 7919 % 400) / 100.0, 'f', 2), 0, {}, true, {}, {}, {}});
    journal.append(std::move(entries));
}

// One recorded row and the statistics refresh, in the core: what a fixation costs without a window.
void BM_RecordRowCore(benchmark::State& state)
{
    ManualClock clock;
    Station station(clock);
    station.setLoBorder(QStringLiteral("20"));
    station.setHiBorder(QStringLiteral("40"));
    station.start(50, 2);
    fillJournal(station.journal(), int(state.range(0)));
    station.ValueMax = 31.25f;
    station.PShowValues();
    for (auto _ : state) {
        station.recordShownPeak();
        const Station::Limits limits = station.journalLimits();
        benchmark::DoNotOptimize(station.journal().capability(limits.lo, limits.hi));
        state.PauseTiming();
        station.journal().removeLast();
        state.ResumeTiming();
    }
}

// The same through the station window: the row, the journal chart's redraw, Cp and Cpk, the marks
// placed and the chart painted once, as the operator's screen shows it after a tightening. The journal
// grows by one row per iteration from its starting size.
void BM_RecordRowWithChart(benchmark::State& state)
{
    QTemporaryDir dir;
    ManualClock clock;
    SimBridge bridge(clock);
    SilentPrompts prompts;
    TDM dm(bridge, prompts, clock, dir.filePath("bench.ini"));
    TFrmTst st(dm, prompts);
    st.resize(1024, 547);
    st.PInit();
    st.PStop();
    fillJournal(st.station().journal(), int(state.range(0)));
    st.PCalcJournal();
    QCoreApplication::processEvents();
    st.station().ValueMax = 31.25f;
    st.PShowValues();
    QPixmap screen(st.FrmRep1->size());
    for (auto _ : state) {
        st.bbFixClick();
        QCoreApplication::processEvents();
        st.FrmRep1->render(&screen);
    }
    state.counters["rows_at_end"] = double(st.station().journal().size());
    st.PDone();
}

// The station window as the operator has it, stopped, with no journal.
struct Window
{
    QTemporaryDir dir;
    ManualClock clock;
    SimBridge bridge{clock};
    SilentPrompts prompts;
    TDM dm{bridge, prompts, clock, dir.filePath("bench.ini")};
    TFrmTst st{dm, prompts};
    QPixmap screen;

    Window()
    {
        st.resize(1024, 547);
        st.PInit();
        st.PStop();
        screen = QPixmap(st.FrmRep1->size());
    }
    ~Window() { st.PDone(); }
    // What the operator sees next: pending events handled and the journal chart painted.
    void show()
    {
        QCoreApplication::processEvents();
        st.FrmRep1->render(&screen);
    }
};

// Resident memory of the process, in bytes.
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

QString writeJournalFile(const QDir& dir, int rows)
{
    JournalModel journal;
    fillJournal(journal, rows);
    const QString file = dir.filePath(QStringLiteral("big.torq"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(journalFileBytes(true, QDateTime(QDate(2026, 12, 14), QTime(10, 0)), 50, QStringLiteral("20"),
                               QStringLiteral("40"), journal.rows()));
    return file;
}

// A journal file read, shown in the grid and drawn in the chart, until the operator sees it; memory
// is what the loaded journal holds above the empty station.
void BM_LoadJournalFile(benchmark::State& state)
{
    Window w;
    const QString file = writeJournalFile(QDir(w.dir.path()), int(state.range(0)));
    w.show();
    const double before = residentBytes();
    double held = 0;
    for (auto _ : state) {
        w.st.PLoadJournal(file); // what the load button does, without its dialogs
        w.st.PCalcJournal();
        w.show();
        state.PauseTiming();
        held = std::max(held, residentBytes() - before);
        w.st.PUnlockJournal();
        w.show();
        state.ResumeTiming();
    }
    state.counters["MB_held"] = held / 1e6;
}

// The last row of a long live journal deleted, and the chart redrawn and painted.
void BM_DeleteLast(benchmark::State& state)
{
    Window w;
    fillJournal(w.st.station().journal(), int(state.range(0)));
    w.st.PCalcJournal();
    w.show();
    for (auto _ : state) {
        w.st.sbDeleteLastClick();
        w.show();
        state.PauseTiming();
        w.st.station().journal().append(QStringLiteral("31.25"));
        w.st.PCalcJournal();
        w.show();
        state.ResumeTiming();
    }
}

// The unit switched with a long live journal, which empties it: the grid, both charts and the track.
void BM_UnitSwitch(benchmark::State& state)
{
    Window w;
    bool nm = false;
    for (auto _ : state) {
        state.PauseTiming();
        fillJournal(w.st.station().journal(), int(state.range(0)));
        w.st.PCalcJournal();
        w.show();
        state.ResumeTiming();
        (nm ? w.st.rbNm : w.st.rbKgsm)->setChecked(true);
        nm = !nm;
        w.show();
    }
}

// 30000 samples of a measurement at the line rate, two seconds from where the torque passed a threshold
// of a quarter of the target: a click wrench set to 40 Nm (the rise, the click, the follow-through), or
// an indicating one (the rise, the hold, the release), which never clicks.
std::vector<float> wrenchRecord(WrenchProfile::Kind kind)
{
    WrenchProfile wrench(11);
    wrench.play(kind, 40, 0.012);
    std::vector<float> record;
    record.reserve(30000);
    for (qint64 k = 0; record.size() < 30000; ++k) {
        const float torque = float(wrench.torqueAt(qint64(double(k) * 1e9 / kSamplesPerSecond)));
        if (!record.empty() || torque > 10)
            record.push_back(torque);
    }
    return record;
}

// The streaming detector fed every sample of the record, as the station feeds it during a measurement.
void BM_FirstPeakDetection(benchmark::State& state)
{
    const std::vector<float> record = wrenchRecord(WrenchProfile::Kind(state.range(0)));
    FirstPeakDetector detector;
    for (auto _ : state) {
        detector.reset();
        for (const float v : record)
            detector.feed(v);
        benchmark::DoNotOptimize(detector.index());
    }
    state.counters["found"] = detector.found() ? 1 : 0;
    state.counters["per_sample"] =
        benchmark::Counter(double(state.iterations()) * double(record.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * qint64(record.size()));
}

// The value of the whole record in "Первый пик", as a test or a tool check judges a record afterwards.
void BM_PickFirstPeak(benchmark::State& state)
{
    const std::vector<float> record = wrenchRecord(WrenchProfile::Kind(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pickPeak(MeasureMode::FirstPeak, record.data(), qsizetype(record.size()), false).index);
    state.counters["per_sample"] =
        benchmark::Counter(double(state.iterations()) * double(record.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * qint64(record.size()));
}

} // namespace

BENCHMARK(BM_FirstPeakDetection)->ArgName("indicating")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickFirstPeak)->ArgName("indicating")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadJournalFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteLast)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitSwitch)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PollingTick)->ArgName("store_writing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordRowCore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordRowWithChart)->Arg(1000)->Arg(10000)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
