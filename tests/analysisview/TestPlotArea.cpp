#include "tests/analysisview/TestPlotArea.h"

#include "analysis/view/PlotArea.h"

#include <QFont>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

void TestPlotArea::coordinatesStayPaintable_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("value");
    QTest::newRow("every double, a value inside") << -kLargest << kLargest << 1e308;
    QTest::newRow("every double, its end") << -kLargest << kLargest << -kLargest;
    QTest::newRow("a range past the doubles") << -kInf << kInf << 50.0;
    QTest::newRow("far beyond a torque range") << 45.0 << 55.0 << -1e308;
    QTest::newRow("infinity") << 45.0 << 55.0 << kInf;
    QTest::newRow("no number") << 45.0 << 55.0 << std::nan("");
    QTest::newRow("one value") << 1e308 << 1e308 << 1e308;
}

// On both axes a value lands inside the frame when it lies within the range, and anywhere at all within
// a million pixels, which every painter takes.
void TestPlotArea::coordinatesStayPaintable()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, value);
    const PlotArea plot(QRectF(0, 0, 400, 300), lo, hi, lo, hi, QFont());
    const QRectF frame = plot.frame();
    for (const double at : {plot.x(value), plot.y(value)})
        QVERIFY2(std::isfinite(at) && std::abs(at) <= 1e6, qPrintable(QString::number(at)));
    if (value >= lo && value <= hi) {
        QVERIFY(plot.x(value) >= frame.left() && plot.x(value) <= frame.right());
        QVERIFY(plot.y(value) >= frame.top() && plot.y(value) <= frame.bottom());
    }
}

void TestPlotArea::ticksEndAndDiffer_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<bool>("integer");
    QTest::newRow("torques") << 44.5 << 55.25 << false;
    // Steps of 1e4 from zero: past 1e16 of them one more no longer changes the count, which must end
    // all the same.
    QTest::newRow("1e20, a hundred thousand apart") << 1e20 << 1e20 + 1e5 << false;
    QTest::newRow("rows, 1e17 of them") << 0.5 << 1e17 << true;
    QTest::newRow("every double") << -kLargest << kLargest << false;
}

void TestPlotArea::ticksEndAndDiffer()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(bool, integer);
    const std::vector<double> ticks = PlotArea::ticks(lo, hi, 300, 30, integer);
    QVERIFY(ticks.size() <= 30);
    // A tick is a multiple of its step, which may round a unit in the last place past an end.
    const double slack = 1e-12 * std::max(std::abs(lo), std::abs(hi));
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        QVERIFY(std::isfinite(ticks[i]) && ticks[i] >= lo - slack && ticks[i] <= hi + slack);
        if (i > 0)
            QVERIFY(ticks[i] > ticks[i - 1]);
    }
}
