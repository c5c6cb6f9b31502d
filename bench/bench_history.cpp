// The archive window over a store of a million tightenings: 100 days of 10000 over three stations.
// Most rows carry a 300-sample trace of their tightening; every thousandth a full 20000-sample one.
// The store is generated once into a cache file (ZETRA_BENCH_HISTORY_STORE, else a file in the temporary
// folder) and reused while it is there: its first run takes a few minutes.
//
// Measured: the first page of one day's filter (query and model fill), the counts and Cp/Cpk of that
// day, a selected 20000-sample trace fetched, drawn in the track chart and rendered, and the CSV export
// of every tightening of the store with the memory it takes.
#include "bench/BenchMain.h"
#include "charts/FrameTrk.h"
#include "history/HistoryCsv.h"
#include "history/HistoryStatistics.h"
#include "history/HistoryTableModel.h"
#include "link/sim/TighteningProfile.h"
#include "results/HistoryQuery.h"
#include "results/SqliteStore.h"
#include "tests/support/SilentPrompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kDays = 100;
constexpr int kPerDay = 10000;
constexpr int kLongEvery = 1000;
constexpr int kShortSamples = 300;
constexpr int kLongSamples = 20000;
const QDate kFirstDay(2026, 1, 5);
// The day the benchmarks filter on: one from the middle of the store.
const QDate kDay = kFirstDay.addDays(50);

// A tightening's samples as the track holds them, from the simulated rig: rest, rise, hold and release
// sampled `samples` times over 3.5 s, two decimals, 32-bit little-endian floats.
QByteArray trace(quint32 seed, int samples)
{
    TighteningProfile profile(seed);
    QByteArray out(samples * 4, Qt::Uninitialized);
    const qint64 step = 3500000000LL / samples;
    for (int i = 0; i < samples; ++i) {
        const float v = float(qRound(profile.torqueAt(2000000000LL + i * step) * 100) / 100.0);
        qToLittleEndian(v, out.data() + i * 4);
    }
    return out;
}

QString storeFileName()
{
    const QString given = qEnvironmentVariable("ZETRA_BENCH_HISTORY_STORE");
    return given.isEmpty() ? QDir::temp().filePath(QStringLiteral("zetra-bench-history-1M.sqlite")) : given;
}

void check(bool ok, const QSqlQuery& q)
{
    if (!ok) {
        std::fprintf(stderr, "store fixture: %s\n", qPrintable(q.lastError().text()));
        std::abort();
    }
}

// Made under a temporary name and renamed when complete, so an interrupted run is never reused.
void generateStore(const QString& fileName)
{
    const QString part = fileName + QStringLiteral(".part");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(part + QLatin1String(suffix));
    {
        SqliteStore store(part); // the schema exactly as the station makes it
        store.open();
    }
    QElapsedTimer timer;
    timer.start();
    QList<QByteArray> shortTraces;
    QList<QByteArray> longTraces;
    for (quint32 seed = 1; seed <= 32; ++seed)
        shortTraces << compressTrace(trace(seed, kShortSamples));
    for (quint32 seed = 1; seed <= 4; ++seed)
        longTraces << compressTrace(trace(seed, kLongSamples));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(part);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        q.exec(QStringLiteral("PRAGMA cache_size=-400000"));
        db.transaction();
        check(q.prepare(QStringLiteral(
                  "INSERT INTO tightening (id, moment_utc_ms, station_host, station_name, sensor_serial, "
                  "nominal,"
                  " dec_point, unit_nm, thread_dir, peak_text, peak_value, lo_border, hi_border, fx_border,"
                  " fx_pause, verdict, trace) VALUES (?, ?, ?, ?, ?, 50, 2, 1, 0, ?, ?, '20', '40', '5', "
                  "'1000', ?, ?)")),
              q);
        std::mt19937 rng(7);
        std::normal_distribution<double> peak(30, 4);
        const QString stations[3] = {QStringLiteral("Линия 1, пост 1"), QStringLiteral("Линия 1, пост 2"),
                                     QStringLiteral("Линия 2, пост 1")};
        const QString hosts[3] = {QStringLiteral("bench-1"), QStringLiteral("bench-2"),
                                  QStringLiteral("bench-3")};
        const QString sensors[3] = {QStringLiteral("1101"), QStringLiteral("1102"), QStringLiteral("2101")};
        for (int day = 0; day < kDays; ++day) {
            const qint64 start = kFirstDay.addDays(day).startOfDay().toMSecsSinceEpoch();
            for (int i = 0; i < kPerDay; ++i) {
                const int s = i % 3;
                const double value = qRound(peak(rng) * 100) / 100.0;
                q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
                q.addBindValue(start + qint64(i) * 86400000 / kPerDay);
                q.addBindValue(hosts[s]);
                q.addBindValue(stations[s]);
                q.addBindValue(sensors[s]);
                q.addBindValue(QString::number(value, 'f', 2));
                q.addBindValue(value);
                q.addBindValue(int(Tightening::judge(value, 20, 40)));
                q.addBindValue(i % kLongEvery == kLongEvery / 2 ? longTraces[i % 4] : shortTraces[i % 32]);
                check(q.exec(), q);
            }
        }
        check(db.commit(), q);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    QFile::rename(part, fileName);
    std::fprintf(stderr, "store fixture: %d tightenings in %.0f s, %.0f MB\n", kDays * kPerDay,
                 timer.elapsed() / 1000.0, QFileInfo(fileName).size() / 1e6);
}

const QString& store()
{
    static const QString fileName = [] {
        const QString f = storeFileName();
        if (!QFile::exists(f))
            generateStore(f);
        return f;
    }();
    return fileName;
}

HistoryFilter oneDay()
{
    HistoryFilter f;
    f.from = kDay.startOfDay();
    f.to = kDay.addDays(1).startOfDay();
    return f;
}

void BM_FirstPageOfOneDay(benchmark::State& state)
{
    HistoryQuery query(store());
    HistoryTableModel model(query, [](const QString&) {});
    HistoryFilter filter = oneDay();
    if (state.range(0))
        filter.stationName = QStringLiteral("Линия 1, пост 2");
    for (auto _ : state) {
        model.setFilter(filter);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}

void BM_CountsAndCapabilityOfOneDay(benchmark::State& state)
{
    HistoryQuery query(store());
    const HistoryFilter filter = oneDay();
    HistorySummary s;
    for (auto _ : state) {
        s = query.summary(filter);
        benchmark::DoNotOptimize(capabilityText(s));
    }
    state.counters["tightenings"] = double(s.total());
    state.counters["Cpk"] = capabilityOf(s).value_or(Capability{}).Cpk;
}

void BM_SelectedTraceDrawn(benchmark::State& state)
{
    HistoryQuery query(store());
    // A row of the day that carries a full trace: the thousandth rows do.
    HistoryFilter filter = oneDay();
    QUuid id;
    QList<HistoryRow> rows = query.page(filter, std::nullopt, kLongEvery);
    for (const HistoryRow& r : rows)
        if (query.tightening(r.tightening.id)->trace.size() == kLongSamples * 4)
            id = r.tightening.id;
    SilentPrompts prompts;
    TFrmTrk frame(prompts);
    frame.resize(640, 420);
    frame.show();
    QApplication::processEvents();
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const std::optional<Tightening> t = query.tightening(id);
        frame.PDrawGraph(t->trace, t->threadDir);
        QPainter painter(&image);
        frame.render(&painter);
    }
    state.counters["samples"] = double(frame.track().size());
}

// The process's resident memory now, in bytes, as /proc/self/status gives it.
qint64 residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// The highest resident memory while it runs, sampled every millisecond on a thread of its own.
class ResidentPeak
{
public:
    ResidentPeak()
        : m_thread([this] {
              while (!m_stop.load()) {
                  m_peak.store(std::max(m_peak.load(), residentBytes()));
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {}
    ~ResidentPeak() { stop(); }
    qint64 stop()
    {
        if (m_thread.joinable()) {
            m_stop.store(true);
            m_thread.join();
            m_peak.store(std::max(m_peak.load(), residentBytes()));
        }
        return m_peak.load();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peak{0};
    std::thread m_thread;
};

// "Экспорт CSV…" of the whole store: every row read from the store as it is written (the traces stay
// in the store), into a file on the disk. Counted: the rows and the file's size, the highest resident
// memory during the export above that of the program before it, and what it still holds after.
void BM_CsvExportOfEveryTightening(benchmark::State& state)
{
    HistoryQuery query(store());
    const HistoryFilter every;
    // The store opened and counted, as the window does before asking for the file's name.
    const qint64 rows = query.count(every);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("archive.csv"));
    const qint64 idle = residentBytes();
    qint64 peak = idle;
    qint64 written = 0;
    for (auto _ : state) {
        ResidentPeak sampled;
        written = exportHistoryCsv(query, every, file);
        peak = std::max(peak, sampled.stop());
    }
    const qint64 after = residentBytes();
    if (written != rows)
        state.SkipWithError("not every tightening was written");
    constexpr double kMB = 1024.0 * 1024.0;
    state.counters["rows"] = double(written);
    state.counters["fileMB"] = double(QFileInfo(file).size()) / kMB;
    state.counters["peakAboveIdleMB"] = double(peak - idle) / kMB;
    state.counters["heldAfterMB"] = double(after - idle) / kMB;
}

} // namespace

BENCHMARK(BM_FirstPageOfOneDay)->Arg(0)->Arg(1)->ArgName("oneStation")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountsAndCapabilityOfOneDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectedTraceDrawn)->Unit(benchmark::kMillisecond);
// Each run takes seconds: one is the measurement, --benchmark_repetitions gives more.
BENCHMARK(BM_CsvExportOfEveryTightening)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
