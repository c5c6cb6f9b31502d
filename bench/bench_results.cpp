// Storing one tightening in the station's SQLite results store, as the writer's thread does it: the
// row with its context and its trace compressed. A full track (150000 samples) and a typical one.
#include "bench/BenchMain.h"
#include "link/sim/TighteningProfile.h"
#include "results/SqliteStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

namespace {

// A tightening's samples as the track holds them: the simulated rig's torque at the line rate, two
// decimals, as 32-bit little-endian floats.
QByteArray trace(int samples)
{
    TighteningProfile profile(11);
    QByteArray out(samples * 4, Qt::Uninitialized);
    const qint64 step = 1000000000LL / 15000;
    for (int i = 0; i < samples; ++i) {
        const float v = float(qRound(profile.torqueAt(3000000000LL + i * step) * 100) / 100.0);
        qToLittleEndian(v, out.data() + i * 4);
    }
    return out;
}

void BM_StoreTightening(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("results.sqlite");
    SqliteStore store(file);
    store.open();
    Tightening t;
    t.moment = QDateTime::currentDateTime();
    t.stationHost = t.stationName = QStringLiteral("bench");
    t.peakText = QStringLiteral("31.25");
    t.loBorder = QStringLiteral("20");
    t.hiBorder = QStringLiteral("40");
    t.trace = trace(int(state.range(0)));
    for (auto _ : state) {
        t.id = QUuid::createUuid();
        store.insert(t);
    }
    const double rows = double(store.count());
    state.counters["bytes/tightening"] =
        double(QFileInfo(file).size() + QFileInfo(file + "-wal").size()) / rows;
}

} // namespace

BENCHMARK(BM_StoreTightening)->Arg(20000)->Arg(150000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
