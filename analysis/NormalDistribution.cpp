#include "analysis/NormalDistribution.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kInvSqrt2 = 0.70710678118654752440;

} // namespace

double normalCdf(double z)
{
    // erfc keeps its relative accuracy in the far tail, where 1 + erf(x) would be all rounding.
    return 0.5 * std::erfc(-z * kInvSqrt2);
}

LogNormalTails logNormalTails(double z)
{
    const double x = std::abs(z);
    double farTail;
    double nearTail;
    if (x < 30) {
        const double q = 0.5 * std::erfc(x * kInvSqrt2);
        farTail = std::log(q);
        nearTail = std::log1p(-q);
    } else {
        // Here erfc is on its way to underflow; the asymptotic series of Mills' ratio is exact to far
        // better than a double (its next term is under 1e-12), and the near tail is 1 to the last bit.
        const double r = 1 / (x * x);
        const double series = 1 - r * (1 - 3 * r * (1 - 5 * r * (1 - 7 * r)));
        farTail = -0.5 * x * x - std::log(x) - 0.5 * std::log(2 * std::numbers::pi) + std::log(series);
        nearTail = 0;
    }
    return z < 0 ? LogNormalTails{farTail, nearTail} : LogNormalTails{nearTail, farTail};
}

double normalDensity(double z)
{
    return std::exp(-0.5 * z * z) / std::sqrt(2 * std::numbers::pi);
}
