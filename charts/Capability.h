#pragma once

// Process capability of the journal: the mean, the sample standard deviation, and Cp and Cpk against
// the tolerance band [lo, hi] with the limits' signs as typed. Cp and Cpk are -1 when the deviation is
// zero (one value, or all equal). Sigma is the square root of ss / (n - 1), ss summed in a second pass.
struct Capability
{
    double Sum = 0;
    double Mean = 0;
    double Sigma = 0;
    double Cp = -1;
    double Cpk = -1;
};

// Completes the statistics from the values' sum and their sum of squared deviations.
Capability capabilityOf(double sum, double squaredDeviations, int n, double lo, double hi);
