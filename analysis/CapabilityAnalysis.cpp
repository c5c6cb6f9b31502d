#include "analysis/CapabilityAnalysis.h"

#include "analysis/NormalDistribution.h"
#include "analysis/SortValues.h"
#include "station/core/Capability.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPerMillion = 1e6;

// Takes the numbers, in order, with the row each came from when some rows are left out.
void collect(CapabilityAnalysis& a, const std::vector<double>& values)
{
    const auto numbers = std::count_if(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
    a.skipped = int(values.size()) - int(numbers);
    if (a.skipped == 0) {
        a.values = values;
    } else {
        a.values.reserve(std::size_t(numbers));
        a.rows.reserve(std::size_t(numbers));
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!std::isnan(values[i])) {
                a.values.push_back(values[i]);
                a.rows.push_back(int(i));
            }
        }
    }
    a.n = int(a.values.size());
}

void countAgainstBand(CapabilityAnalysis& a)
{
    for (const double v : a.values) {
        if (v < a.lo)
            ++a.below;
        else if (v > a.hi)
            ++a.above;
        else
            ++a.inside;
    }
    a.outOfTolerance = a.below + a.above;
}

// A quotient that overflowed (a band as wide as the doubles reach) is no figure.
double finiteOrUndefined(double v)
{
    return std::isfinite(v) ? v : CapabilityAnalysis::kUndefined;
}

void capabilityFigures(CapabilityAnalysis& a, const Capability& station)
{
    // The station's Cp and Cpk use the overall deviation: under the names the quality manuals give
    // such figures, they are Pp and Ppk.
    if (station.defined) {
        a.pp = station.Cp;
        a.ppk = station.Cpk;
    }
    a.cpWithin = finiteOrUndefined((a.hi - a.lo) / (6 * a.sigmaWithin));
    a.cpkWithin = finiteOrUndefined(std::min(a.mean - a.lo, a.hi - a.mean) / (3 * a.sigmaWithin));
    a.ppmBelow = kPerMillion * normalCdf((a.lo - a.mean) / a.sigmaOverall);
    a.ppmAbove = kPerMillion * normalCdf((a.mean - a.hi) / a.sigmaOverall);
    a.ppmTotal = a.ppmBelow + a.ppmAbove;
}

} // namespace

CapabilityAnalysis analyse(const std::vector<double>& values, double lo, double hi)
{
    CapabilityAnalysis a;
    a.lo = lo;
    a.hi = hi;
    collect(a, values);
    if (!(lo <= hi))
        a.warnings |= AnalysisWarning::LimitsSwapped;
    if (a.n < 2)
        a.warnings |= AnalysisWarning::TooFewRows;
    if (a.n == 0)
        return a;

    // The mean and deviation as the station's journal sums them, so Pp and Ppk are the very numbers
    // its panel shows as Cp and Cpk.
    const Spread spread = spreadOf(a.values);
    const Capability station = capabilityOf(spread, lo, hi);
    a.mean = finiteOrUndefined(station.Mean);
    a.min = spread.min;
    a.max = spread.max;
    a.range = a.max - a.min;
    if (a.limitsUsable())
        countAgainstBand(a);
    if (a.n < 2)
        return a;

    if (a.n < CapabilityAnalysis::kReliableCount)
        a.warnings |= AnalysisWarning::FewRows;
    if (a.n < NormalityTest::kMinCount)
        a.warnings |= AnalysisWarning::NormalityTooFew;
    // Equal values are told by their range, as the station tells them.
    if (a.range == 0) {
        a.warnings |= AnalysisWarning::ZeroSpread;
        a.sigmaOverall = 0;
        a.sigmaWithin = 0;
        return a;
    }
    if (!std::isfinite(a.range) || !std::isfinite(spread.sum) || !std::isfinite(spread.squaredDeviations)) {
        a.warnings |= AnalysisWarning::SpreadTooLarge;
        return a;
    }
    a.sigmaOverall = station.Sigma;

    a.chart = controlChartOf(a.values, a.mean);
    a.sigmaWithin = a.chart.rangeCentre / ControlChart::kD2;
    if (a.limitsUsable())
        capabilityFigures(a, station);

    std::vector<double> sorted = a.values;
    sortValues(sorted);
    a.histogram = histogramOf(sorted, a.mean, a.sigmaOverall);
    a.normality = andersonDarling(sorted, a.mean, a.sigmaOverall);
    return a;
}
