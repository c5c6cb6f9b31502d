#pragma once

#include "analysis/ControlChart.h"
#include "analysis/Histogram.h"
#include "analysis/Normality.h"

#include <QFlags>
#include <limits>
#include <vector>

// What keeps figures from meaning anything, or from being trusted yet.
enum class AnalysisWarning : unsigned {
    // Fewer than two values: no spread, no capability, no charts.
    TooFewRows = 0x1,
    // All values equal: no capability, no charts.
    ZeroSpread = 0x2,
    // The lower limit is above the upper one (or either is not a number): nothing is judged against
    // the band.
    LimitsSwapped = 0x4,
    // Fewer than kReliableCount values: the figures are shown but cannot be relied on yet.
    FewRows = 0x8,
    // Fewer than NormalityTest::kMinCount values: no normality test.
    NormalityTooFew = 0x10,
    // Values whose range, sum or squared deviations no double can hold (1e308 beside -1e308, as only a
    // store row edited by hand brings): no capability, no charts.
    SpreadTooLarge = 0x20,
};
Q_DECLARE_FLAGS(AnalysisWarnings, AnalysisWarning)
Q_DECLARE_OPERATORS_FOR_FLAGS(AnalysisWarnings)

// The capability analysis of a column of measured values against the tolerance band [lo, hi]
// (inclusive, as the journal chart judges its rows). A figure that cannot be computed is NaN, a count
// that cannot be judged is zero; `warnings` says which and why.
struct CapabilityAnalysis
{
    static constexpr int kReliableCount = 25;
    static constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

    double lo = 0;
    double hi = 0;
    // The values analysed, in journal order, and the journal row (0-based) each came from; `rows` is
    // empty when no row was left out, which spares a column the size of the journal.
    std::vector<double> values;
    std::vector<int> rows;
    int rowOf(int i) const { return rows.empty() ? i : rows[std::size_t(i)]; }
    int n = 0;
    // Rows left out because they hold no number.
    int skipped = 0;

    // No number when the values' sum overflows.
    double mean = kUndefined;
    // The sample standard deviation (n − 1): all the variation in the rows.
    double sigmaOverall = kUndefined;
    // MR̄ / 1.128: the short-term variation between neighbouring rows.
    double sigmaWithin = kUndefined;
    double min = kUndefined;
    double max = kUndefined;
    // Infinite when the values span more than a double holds.
    double range = kUndefined;

    int below = 0;
    int inside = 0;
    int above = 0;
    int outOfTolerance = 0;

    // Cp and Cpk: the within deviation, the capability of the process between neighbouring rows.
    double cpWithin = kUndefined;
    double cpkWithin = kUndefined;
    // Pp and Ppk: the overall deviation. These are the station's own Cp and Cpk, computed as its panel
    // computes them, to the last bit.
    double pp = kUndefined;
    double ppk = kUndefined;

    // Expected parts per million out of tolerance under the normal model with the mean and the overall
    // deviation: what the joints made over the period of the rows are expected to show, drift between
    // rows included, so it sits beside Pp/Ppk and the observed count rather than the within figures.
    double ppmBelow = kUndefined;
    double ppmAbove = kUndefined;
    double ppmTotal = kUndefined;

    NormalityTest normality;
    Histogram histogram;
    ControlChart chart;
    AnalysisWarnings warnings;

    // The band is a band: the counts and every capability figure may be judged against it.
    bool limitsUsable() const { return !warnings.testFlag(AnalysisWarning::LimitsSwapped); }
    // There are at least two values, they differ, and a double holds their spread.
    bool spreadUsable() const
    {
        return !warnings.testFlag(AnalysisWarning::TooFewRows) &&
               !warnings.testFlag(AnalysisWarning::ZeroSpread) &&
               !warnings.testFlag(AnalysisWarning::SpreadTooLarge);
    }
};

// Analyses values in journal order; NaN values (rows whose text is no number) are left out and counted.
// Sorts one copy of the values; everything else is a pass or two over them.
CapabilityAnalysis analyse(const std::vector<double>& values, double lo, double hi);
