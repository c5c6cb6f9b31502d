// What a gauge update costs: a value change (dynamic layer plus showing it) against a full redraw (both
// layers plus showing them), at the station's small panel size and at a large one, with and without a
// background picture composed through the mask. The gauges are set up as the station's: half a turn,
// five labelled ticks, a caption, zones, no value text, in the station's narrow face.
#include "bench/BenchMain.h"
#include "gauge/AnalogMeter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <qtestsupport_widgets.h>

namespace {

// The station's scale for a 50 N·m sensor with two decimals.
constexpr float kMax = 60;

std::unique_ptr<TAnalogMeter> makeGauge(int w, int h, bool background)
{
    auto g = std::make_unique<TAnalogMeter>();
    QFont font(QStringLiteral("Arial Narrow"));
    font.setPixelSize(12);
    g->setFont(font);
    g->setAngularRange(180);
    g->setCaption(QStringLiteral("Нм"));
    g->setEnableZoneEvents(false);
    g->setMax(kMax);
    g->setHighZoneValue(55);
    g->setLowZoneValue(50);
    g->setLowZoneColor(g->Color());
    g->setOKZoneColor(clYellow);
    g->setHighZoneColor(clRed);
    g->setNeedleWidth(3);
    g->setShowTicksScale(true);
    g->setShowValue(false);
    g->setTickCount(5);
    g->setTickDigits(2);
    if (background) {
        QImage picture(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 128));
        g->setBackGround(picture);
        g->setShowBackground(true);
    }
    g->resize(w, h);
    g->show();
    if (!QTest::qWaitForWindowExposed(g.get()))
        return nullptr;
    return g;
}

void setLabels(benchmark::State& state)
{
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) +
                   (state.range(2) ? " background" : " plain"));
}

void BM_ValueChange(benchmark::State& state)
{
    const auto g = makeGauge(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    if (!g) {
        state.SkipWithError("gauge window not exposed");
        return;
    }
    float value = 0;
    for (auto _ : state) {
        value = value > kMax - 8 ? 3.7f : value + 7.3f; // every write changes the value
        g->setValue(value);
    }
    setLabels(state);
}

// RedrawAll is what every appearance write costs.
void BM_FullRedraw(benchmark::State& state)
{
    const auto g = makeGauge(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    if (!g) {
        state.SkipWithError("gauge window not exposed");
        return;
    }
    g->setValue(42.4f);
    for (auto _ : state)
        g->RedrawAll();
    setLabels(state);
}

// Both operations in turn on the same gauge, so a busy machine slows them alike: the counters give the
// mean of each and the ratio of value change to full redraw.
void BM_ValueChangeVsFullRedraw(benchmark::State& state)
{
    const auto g = makeGauge(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    if (!g) {
        state.SkipWithError("gauge window not exposed");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration change{};
    Clock::duration full{};
    float value = 0;
    for (auto _ : state) {
        value = value > kMax - 8 ? 3.7f : value + 7.3f;
        const auto t0 = Clock::now();
        g->setValue(value);
        const auto t1 = Clock::now();
        g->RedrawAll();
        const auto t2 = Clock::now();
        change += t1 - t0;
        full += t2 - t1;
    }
    const double n = double(state.iterations());
    const double changeUs = std::chrono::duration<double, std::micro>(change).count() / n;
    const double fullUs = std::chrono::duration<double, std::micro>(full).count() / n;
    state.counters["change_us"] = changeUs;
    state.counters["full_us"] = fullUs;
    state.counters["ratio"] = changeUs / fullUs;
    setLabels(state);
}

// Placing the labels clear of the caption, the needle at rest, the ticks and each other, which happens
// whenever the scale, font or layout changes: the station's five, and the most the gauge takes, which
// cannot all fit and so search the longest.
void BM_TickLabels(benchmark::State& state)
{
    const auto g = makeGauge(int(state.range(0)), int(state.range(1)), false);
    if (!g) {
        state.SkipWithError("gauge window not exposed");
        return;
    }
    g->setTickCount(int(state.range(2)));
    for (auto _ : state)
        benchmark::DoNotOptimize(g->TickLabels());
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + ", " +
                   std::to_string(state.range(2)) + " ticks");
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int background : {0, 1}) {
        b->Args({150, 92, background});
        b->Args({600, 400, background});
    }
}

} // namespace

BENCHMARK(BM_ValueChange)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedraw)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueChangeVsFullRedraw)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickLabels)
    ->Args({150, 92, 5})
    ->Args({150, 92, 100})
    ->Args({600, 400, 5})
    ->Args({600, 400, 100})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
