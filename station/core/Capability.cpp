/*
 * Reduces a column of numbers to a count, sum, squared deviations and range, then turns that
 * summary into Cp and Cpk against a band. The overload taking values chains both steps; a caller
 * that already holds a Spread skips the two passes.
 */
#include "station/core/Capability.h"

#include <algorithm>
#include <cmath>

Spread spreadOf(std::span<const double> values)
{
    Spread s;
    if (values.empty())
        return s;
    s.n = std::int64_t(values.size());
    for (const double v : values)
        s.sum += v;
    const double mean = s.sum / double(s.n);
    for (const double v : values)
        s.squaredDeviations += (v - mean) * (v - mean);
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    s.min = *lowest;
    s.max = *highest;
    return s;
}

Capability capabilityOf(const Spread& spread, double lo, double hi)
{
    Capability c;
    const std::int64_t n = spread.n;
    c.Sum = spread.sum;
    c.Mean = n > 0 ? spread.sum / double(n) : 0;
    // A single value would make the divisor n - 1 zero.
    const bool spreads = n > 1 && spread.max > spread.min && spread.squaredDeviations != 0;
    c.Sigma = spreads ? std::sqrt(spread.squaredDeviations / double(n - 1)) : 0;
    if (c.Sigma == 0)
        return c;
    const double cp = (hi - lo) / (6 * c.Sigma);
    const double d1 = c.Mean - lo;
    const double d2 = hi - c.Mean;
    // The nearer limit decides Cpk: for a band of 20 to 40, mean 32 and Sigma 2, Cp is 20 / 12 =
    // 1.67 and Cpk is 8 / 6 = 1.33.
    const double cpk = (d2 < d1 ? d2 : d1) / (3 * c.Sigma);
    // A deviation or a band too wide for a double leaves a quotient of infinities, or a zero that only
    // says the sums overflowed: no index at all.
    if (std::isfinite(c.Sigma) && std::isfinite(cp) && std::isfinite(cpk)) {
        c.Cp = cp;
        c.Cpk = cpk;
        c.defined = true;
    }
    return c;
}

Capability capabilityOf(std::span<const double> values, double lo, double hi)
{
    return capabilityOf(spreadOf(values), lo, hi);
}
