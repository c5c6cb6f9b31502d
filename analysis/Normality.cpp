#include "analysis/Normality.h"

#include "analysis/NormalDistribution.h"

#include <cmath>

double andersonDarlingPValue(double a)
{
    if (a < 0.2)
        return 1 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a);
    if (a < 0.34)
        return 1 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a);
    if (a < 0.6)
        return std::exp(0.9177 - 4.279 * a - 1.38 * a * a);
    // The last parabola turns upward past its minimum near 153; its accuracy ended long before.
    if (a <= 13)
        return std::exp(1.2937 - 5.709 * a + 0.0186 * a * a);
    return 0;
}

NormalityTest andersonDarling(const std::vector<double>& sorted, double mean, double sigma)
{
    NormalityTest t;
    const std::size_t n = sorted.size();
    if (n < std::size_t(NormalityTest::kMinCount) || !(sigma > 0))
        return t;
    // A² = −n − (1/n) Σ (2i − 1) [ln Φ(w_i) + ln(1 − Φ(w_{n+1−i}))], with 1 − Φ(w) = Φ(−w). Each value
    // enters twice, as w_i with weight 2i − 1 and as w_{n+1−i} with weight 2(n − i) + 1, so one pass
    // takes both logarithms from one tail probability. The sum is close to −n², so it is kept
    // compensated (Neumaier) to leave A² its digits at 100,000 rows.
    double sum = 0;
    double carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const LogNormalTails tails = logNormalTails((sorted[i] - mean) / sigma);
        const double term = double(2 * i + 1) * tails.below + double(2 * (n - i) - 1) * tails.above;
        const double next = sum + term;
        carry += std::abs(sum) >= std::abs(term) ? (sum - next) + term : (term - next) + sum;
        sum = next;
    }
    const double dn = double(n);
    t.a2 = -dn - (sum + carry) / dn;
    t.a2Adjusted = t.a2 * (1 + 0.75 / dn + 2.25 / (dn * dn));
    t.pValue = andersonDarlingPValue(t.a2Adjusted);
    t.valid = true;
    return t;
}
