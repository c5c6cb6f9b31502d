#pragma once

// The standard normal distribution's functions the analysis needs, accurate far into both tails:
// the expected share out of tolerance can be a few parts per billion, and the normality test takes
// logarithms of probabilities that underflow a double for an outlier 40 deviations out.

// Φ(z), the probability below z.
double normalCdf(double z);

// ln Φ(z) and ln Φ(−z) = ln(1 − Φ(z)), both finite for every finite z, from one evaluation of the
// smaller tail.
struct LogNormalTails
{
    double below = 0;
    double above = 0;
};
LogNormalTails logNormalTails(double z);

// φ(z), the density.
double normalDensity(double z);
