// Cost of the whole capability analysis (figures, histogram, individuals and moving-range chart,
// Anderson–Darling test) of a journal of 10,000 and 100,000 rows, and of a live journal that has just
// taken one more row, which the tab analyses afresh.
#include "analysis/CapabilityAnalysis.h"
#include "analysis/view/AnalysisPlots.h"
#include "analysis/view/AnalysisTab.h"
#include "analysis/view/ControlChartPainter.h"
#include "analysis/view/HistogramPainter.h"
#include "bench/BenchMain.h"
#include "common/Clock.h"
#include "tests/support/SilentPrompts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Tightenings around 50 N·m with a slow drift and now and then a row without a number.
std::vector<double> journal(int rows)
{
    std::mt19937_64 random(42);
    std::normal_distribution<double> noise(0, 0.8);
    std::vector<double> v;
    v.reserve(std::size_t(rows) + 1);
    for (int i = 0; i < rows; ++i)
        v.push_back(i % 997 == 500 ? std::nan("") : 50 + 0.5 * std::sin(i * 1e-3) + noise(random));
    return v;
}

void BM_WholeAnalysis(benchmark::State& state)
{
    const std::vector<double> values = journal(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse(values, 46, 54));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WholeAnalysis)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A row arrives: the column grows by one and everything is computed again.
void BM_LiveRow(benchmark::State& state)
{
    std::vector<double> values = journal(int(state.range(0)));
    double next = 50;
    for (auto _ : state) {
        values.push_back(next);
        next = next == 50 ? 50.5 : 50;
        benchmark::DoNotOptimize(analyse(values, 46, 54));
        state.PauseTiming();
        values.pop_back();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LiveRow)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole analysis of a long journal with its histogram and control chart painted at the size the
// tab gives them.
void BM_AnalysisWithPlots(benchmark::State& state)
{
    const std::vector<double> values = journal(int(state.range(0)));
    QImage image(380, 460, QImage::Format_ARGB32_Premultiplied);
    const QRectF bounds(4, 4, 372, 452);
    for (auto _ : state) {
        const CapabilityAnalysis a = analyse(values, 46, 54);
        QPainter p(&image);
        paintHistogram(p, AnalysisPlots::histogramPart(bounds), a, QStringLiteral("Момент, Нм"));
        paintControlChart(p, AnalysisPlots::chartPart(bounds), a);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnalysisWithPlots)->Arg(100000)->Unit(benchmark::kMillisecond);

// The tab on display takes one more row: it asks its source, analyses, and then either the whole tab
// (figures grid, texts, plots) is painted into an image of its size (state.range(1) == 1: every pixel,
// an upper bound) or the window system repaints what changed, as on screen (0).
void BM_TabLiveRow(benchmark::State& state)
{
    const bool whole = state.range(1) != 0;
    SilentPrompts prompts;
    ManualClock clock;
    std::vector<double> values = journal(int(state.range(0)));
    AnalysisTab tab(prompts, clock);
    tab.setSource([&values] { return AnalysisSource{values, 46, 54, "Журнал измерений", "Момент, Нм", {}}; });
    tab.resize(604, 469);
    tab.show();
    QCoreApplication::processEvents();
    QImage image(tab.size(), QImage::Format_ARGB32_Premultiplied);
    double next = 50;
    for (auto _ : state) {
        values.push_back(next);
        next = next == 50 ? 50.5 : 50;
        tab.markStale();
        QCoreApplication::processEvents();
        if (whole)
            tab.render(&image);
        else
            QCoreApplication::processEvents(); // the repaint the analysis asked for
        state.PauseTiming();
        values.pop_back();
        state.ResumeTiming();
    }
    if (tab.analysesMade() < int(state.iterations()))
        state.SkipWithError("the tab did not analyse every row");
}
BENCHMARK(BM_TabLiveRow)
    ->ArgNames({"rows", "whole"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
