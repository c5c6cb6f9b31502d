#include "analysis/CapabilityAnalysis.h"

#include "analysis/NormalDistribution.h"
#include "analysis/SortValues.h"
#include "charts/Capability.h"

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

void capabilityFigures(CapabilityAnalysis& a, const Capability& station)
{
    a.cpOverall = station.Cp;
    a.cpkOverall = station.Cpk;
    // Pp and Ppk are the same overall figures under the names the quality manuals give them.
    a.pp = station.Cp;
    a.ppk = station.Cpk;
    a.cpWithin = (a.hi - a.lo) / (6 * a.sigmaWithin);
    a.cpkWithin = std::min(a.mean - a.lo, a.hi - a.mean) / (3 * a.sigmaWithin);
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

    // The mean and deviation as the station's journal sums them: in row order, then the squared
    // deviations in a second pass, so the overall Cp and Cpk are the very numbers it shows.
    double sum = 0;
    for (const double v : a.values)
        sum += v;
    const double mean = sum / a.n;
    double squares = 0;
    for (const double v : a.values)
        squares += (v - mean) * (v - mean);
    const Capability station = capabilityOf(sum, squares, a.n, lo, hi);
    a.mean = station.Mean;
    const auto [lowest, highest] = std::minmax_element(a.values.begin(), a.values.end());
    a.min = *lowest;
    a.max = *highest;
    a.range = a.max - a.min;
    if (a.limitsUsable())
        countAgainstBand(a);
    if (a.n < 2)
        return a;

    if (a.n < CapabilityAnalysis::kReliableCount)
        a.warnings |= AnalysisWarning::FewRows;
    if (a.n < NormalityTest::kMinCount)
        a.warnings |= AnalysisWarning::NormalityTooFew;
    a.sigmaOverall = station.Sigma;
    // Equal values are told by their range: the mean of equal values that are not exact binary
    // fractions can miss them by a unit in the last place and leave a deviation of 1e-17.
    if (a.range == 0) {
        a.warnings |= AnalysisWarning::ZeroSpread;
        a.sigmaWithin = 0;
        return a;
    }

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
