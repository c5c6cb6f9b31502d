// Cost of the whole capability analysis (figures, histogram, individuals and moving-range chart,
// Anderson–Darling test) of a journal of 10,000 and 100,000 rows, and of a live journal that has just
// taken one more row, which the tab analyses afresh.
#include "analysis/CapabilityAnalysis.h"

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

} // namespace

BENCHMARK_MAIN();
