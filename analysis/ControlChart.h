#pragma once

#include <vector>

// The individuals and moving-range chart of the analysed values in journal order, with Shewhart's
// limits for subgroups of one: the process sigma is estimated from the average moving range of
// neighbouring rows, MR̄ / d2 with d2 = 1.128, so drift between rows does not widen the limits.
struct ControlChart
{
    static constexpr double kD2 = 1.128;
    // D4 for moving ranges of two; their lower limit (D3) is zero.
    static constexpr double kD4 = 3.267;
    // A run this long on one side of the centre line says the process mean has moved.
    static constexpr int kRunLength = 9;

    // Individuals: centre line the mean, limits at mean ± 3·MR̄/d2 (the 2.66·MR̄ of the tables,
    // unrounded, so the limits agree with the within deviation shown beside them).
    double centre = 0;
    double upper = 0;
    double lower = 0;
    // movingRanges[i - 1] = |x[i] − x[i − 1]|, drawn at point i.
    std::vector<double> movingRanges;
    double rangeCentre = 0;
    double rangeUpper = 0;
    double rangeLower = 0;

    // Indices of the individuals strictly outside [lower, upper].
    std::vector<int> beyondLimits;
    // Indices i of the moving ranges above rangeUpper, as points (movingRanges[i - 1]).
    std::vector<int> rangesBeyondLimit;
    // Indices of the individuals that complete a run of kRunLength or more strictly on one side of the
    // centre: the 9th point of a run and every later point of it, the points at which the signal is
    // there to see. A point on the centre line ends a run.
    std::vector<int> longRuns;

    bool isEmpty() const { return movingRanges.empty(); }
};

// The chart of at least two values around their mean; an empty chart for fewer.
ControlChart controlChartOf(const std::vector<double>& values, double mean);
