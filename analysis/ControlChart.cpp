/*
 * Builds the chart in two passes over the values, since the limits come from the average moving
 * range and must be known before any point is judged.
 */
#include "analysis/ControlChart.h"

#include <cmath>

ControlChart controlChartOf(const std::vector<double>& values, double mean)
{
    ControlChart c;
    const int n = int(values.size());
    if (n < 2)
        return c;
    c.movingRanges.reserve(std::size_t(n) - 1);
    double sum = 0;
    for (int i = 1; i < n; ++i) {
        const double r = std::abs(values[std::size_t(i)] - values[std::size_t(i) - 1]);
        c.movingRanges.push_back(r);
        sum += r;
    }
    // n values make n − 1 ranges: 10, 12, 11 give 2 and 1, so the centre is 1.5 and sigma about
    // 1.33.
    c.rangeCentre = sum / (n - 1);
    c.rangeUpper = ControlChart::kD4 * c.rangeCentre;
    const double sigma = c.rangeCentre / ControlChart::kD2;
    c.centre = mean;
    c.upper = mean + 3 * sigma;
    c.lower = mean - 3 * sigma;

    int side = 0;
    int run = 0;
    for (int i = 0; i < n; ++i) {
        const double x = values[std::size_t(i)];
        if (x > c.upper || x < c.lower)
            c.beyondLimits.push_back(i);
        if (i > 0 && c.movingRanges[std::size_t(i) - 1] > c.rangeUpper)
            c.rangesBeyondLimit.push_back(i);
        const int s = x > mean ? 1 : (x < mean ? -1 : 0);
        // A change of side restarts at 1, a point on the mean at 0: sides +, +, −, 0, − give runs
        // 1, 2, 1, 0, 1.
        run = (s != 0 && s == side) ? run + 1 : (s != 0 ? 1 : 0);
        side = s;
        if (run >= ControlChart::kRunLength)
            c.longRuns.push_back(i);
    }
    return c;
}
