#include "charts/Capability.h"

#include <cmath>

Capability capabilityOf(double sum, double squaredDeviations, int n, double lo, double hi)
{
    Capability c;
    c.Sum = sum;
    c.Mean = n > 0 ? sum / n : 0;
    c.Sigma = (n <= 1 || squaredDeviations == 0) ? 0 : std::sqrt(squaredDeviations / (n - 1));
    if (c.Sigma != 0) {
        c.Cp = (hi - lo) / (6 * c.Sigma);
        const double d1 = c.Mean - lo;
        const double d2 = hi - c.Mean;
        c.Cpk = (d2 < d1 ? d2 : d1) / (3 * c.Sigma);
    }
    return c;
}
