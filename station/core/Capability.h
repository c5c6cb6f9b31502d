#pragma once

#include <cstdint>
#include <span>

// The spread of a column of values, as the journal sums it: the sum in row order, the squared deviations
// from the mean in a second pass, and the smallest and largest value. Equal values are told by their
// range, never by the squares: the mean of equal values that are not exact binary fractions can miss
// them by a unit in the last place and leave squares of 1e-28 behind.
struct Spread
{
    std::int64_t n = 0;
    double sum = 0;
    double squaredDeviations = 0;
    double min = 0;
    double max = 0;
};

// Process capability of the journal: the mean, the sample standard deviation, and Cp and Cpk against
// the tolerance band [lo, hi] with the limits' signs as typed. Sigma is the square root of ss / (n - 1),
// zero for one value or a zero range. Cp and Cpk are -1 (undefined) when Sigma is zero, and also when
// the values or the band are too large for the sums or the indices to be held in a double.
struct Capability
{
    double Sum = 0;
    double Mean = 0;
    double Sigma = 0;
    double Cp = -1;
    double Cpk = -1;
    // Cp and Cpk were computed: -1 is also what a mean three deviations below the band gives for Cpk.
    bool defined = false;
};

// Two passes over the values in order. Empty values give an empty spread.
Spread spreadOf(std::span<const double> values);

Capability capabilityOf(const Spread& spread, double lo, double hi);
Capability capabilityOf(std::span<const double> values, double lo, double hi);
