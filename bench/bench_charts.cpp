// Cost of the track chart at the station's largest track (150000 samples, 600000 bytes): drawing it
// and painting it the first time, against handing every point to the series; and writing its track
// file. Cost of the journal chart when a tightening adds a row to a long journal, against redrawing
// it whole; of painting a journal of 100000 rows, its value labels placed so that none overlaps; and of
// placing those labels alone.
#include "bench/BenchMain.h"
#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "tests/support/SilentPrompts.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QLineSeries>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>

namespace {

// A long tightening with sensor noise, as 32-bit little-endian floats.
QByteArray trackBytes(int count)
{
    QByteArray bytes(qsizetype(count) * 4, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        const float v = float(30 * std::sin(3.0 * t) + 0.3 * std::sin(i * 0.7));
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        qToLittleEndian(bits, bytes.data() + qsizetype(i) * 4);
    }
    return bytes;
}

struct ShownFrame
{
    SilentPrompts prompts;
    TFrmTrk frame{prompts};

    ShownFrame()
    {
        frame.resize(596, 469);
        frame.show();
        QCoreApplication::processEvents();
    }
};

void BM_DrawAndFirstPaint(benchmark::State& state)
{
    ShownFrame s;
    const QByteArray bytes = trackBytes(int(state.range(0)));
    const QByteArray other = trackBytes(int(state.range(0)) - 1);
    bool flip = false;
    for (auto _ : state) {
        // A different track each time, as after every measurement.
        s.frame.PDrawGraph(flip ? other : bytes, 0);
        flip = !flip;
        const QPixmap picture = s.frame.picture();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
    state.counters["series_points"] = double(s.frame.serMain->count());
}
BENCHMARK(BM_DrawAndFirstPaint)->Arg(1500)->Arg(150000)->Unit(benchmark::kMillisecond);

// The same track with every point handed to the series: what the thinning saves.
void BM_EveryPointAndFirstPaint(benchmark::State& state)
{
    ShownFrame s;
    const QByteArray bytes = trackBytes(int(state.range(0)));
    s.frame.PDrawGraph(bytes, 0);
    QList<QPointF> all;
    for (std::size_t i = 0; i < s.frame.track().values().size(); ++i)
        all.append(QPointF(double(i + 1), s.frame.track().values()[i]));
    for (auto _ : state) {
        s.frame.serMain->clear();
        s.frame.serMain->replace(all);
        const QPixmap picture = s.frame.picture();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_EveryPointAndFirstPaint)->Arg(150000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Resize(benchmark::State& state)
{
    ShownFrame s;
    s.frame.PDrawGraph(trackBytes(150000), 0);
    bool wide = false;
    for (auto _ : state) {
        s.frame.resize(wide ? 596 : 700, 469);
        wide = !wide;
        const QPixmap picture = s.frame.picture();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond);

void BM_TrackFileText(benchmark::State& state)
{
    TrackModel model;
    model.assign(trackBytes(int(state.range(0))), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.fileText());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackFileText)->Arg(150000)->Unit(benchmark::kMillisecond);

void BM_WriteTrackFile(benchmark::State& state)
{
    ShownFrame s;
    s.frame.PDrawGraph(trackBytes(int(state.range(0))), 0);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("track.csv"));
    for (auto _ : state)
        s.frame.writeTrackFile(fileName);
    state.SetBytesProcessed(state.iterations() * QFileInfo(fileName).size());
}
BENCHMARK(BM_WriteTrackFile)->Arg(150000)->Unit(benchmark::kMillisecond);

// A shift's journal: torques scattered about 25 Nm by up to 1.8 Nm, and now and then one outside the
// band 20..30. With `spread`, every value swings across the whole band instead, the most the line
// can cover.
JournalRow journalRow(int number, bool spread = false)
{
    double v;
    if (spread) {
        v = 25 + 6 * std::sin(number * 0.37) * std::sin(number * 0.011);
    } else {
        QRandomGenerator random{quint32(number)};
        v = 25 + (random.generateDouble() + random.generateDouble() + random.generateDouble() - 1.5) * 1.2;
        if (number % 997 == 0)
            v += number % 2 ? 6 : -6;
    }
    return {QString::number(number), QLocale().toString(v, 'f', 2)};
}

JournalRows journalRows(int count, bool spread = false)
{
    JournalRows rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows.append(journalRow(i, spread));
    return rows;
}

struct ShownJournal
{
    SilentPrompts prompts;
    TFrmRep frame{prompts};

    ShownJournal()
    {
        frame.resize(596, 469);
        frame.show();
        QCoreApplication::processEvents();
    }
};

// One tightening recorded at a journal of N rows: the chart draws the added row and is painted once.
// The journal grows by one row per iteration, a few hundred at most against N. The second argument
// spreads the values over the whole band.
void BM_JournalAppendRowAndPaint(benchmark::State& state)
{
    ShownJournal s;
    const bool spread = state.range(1) != 0;
    JournalRows rows = journalRows(int(state.range(0)), spread);
    s.frame.PDrawJournal(rows, 20, 30);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        rows.append(journalRow(int(rows.size()) + 1, spread));
        state.ResumeTiming();
        s.frame.PDrawJournal(rows, 20, 30);
        const QPixmap picture = s.frame.picture();
        benchmark::DoNotOptimize(picture.cacheKey());
        state.PauseTiming();
        QCoreApplication::processEvents(); // what the event loop does after the handler, not measured
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_JournalAppendRowAndPaint)
    ->ArgNames({"rows", "spread"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The whole journal drawn again (a load, changed limits) and painted once.
void BM_JournalRedrawAndPaint(benchmark::State& state)
{
    ShownJournal s;
    const JournalRows rows = journalRows(int(state.range(0)));
    for (auto _ : state) {
        s.frame.PDrawJournal(rows, 20, 30);
        const QPixmap picture = s.frame.picture();
        benchmark::DoNotOptimize(picture.cacheKey());
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JournalRedrawAndPaint)->Arg(10000)->Unit(benchmark::kMillisecond);

// A drawn journal painted again (a resize, the window uncovered, the report's picture): the line, every
// diamond, and the labels chosen so that none overlaps another.
void BM_JournalPaint(benchmark::State& state)
{
    ShownJournal s;
    s.frame.PDrawJournal(journalRows(int(state.range(0))), 20, 30);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const QPixmap picture = s.frame.picture();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
    state.counters["labels"] = double(s.frame.placedLabels().size());
}
BENCHMARK(BM_JournalPaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The labels' places alone, as each paint chooses them.
void BM_JournalLabelPlacement(benchmark::State& state)
{
    ShownJournal s;
    s.frame.PDrawJournal(journalRows(int(state.range(0))), 20, 30);
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.frame.placedLabels().size());
    state.counters["labels"] = double(s.frame.placedLabels().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JournalLabelPlacement)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
