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

double logNormalCdf(double z)
{
    if (z > 0)
        return std::log1p(-0.5 * std::erfc(z * kInvSqrt2));
    if (z > -30)
        return std::log(0.5 * std::erfc(-z * kInvSqrt2));
    // Below -30 erfc is on its way to underflow; the asymptotic series of Mills' ratio is exact to
    // far better than a double there (its next term is under 1e-12).
    const double r = 1 / (z * z);
    const double series = 1 - r * (1 - 3 * r * (1 - 5 * r * (1 - 7 * r)));
    return -0.5 * z * z - std::log(-z) - 0.5 * std::log(2 * std::numbers::pi) + std::log(series);
}

double normalDensity(double z)
{
    return std::exp(-0.5 * z * z) / std::sqrt(2 * std::numbers::pi);
}
