#pragma once

// The standard normal distribution's functions the analysis needs, accurate far into both tails:
// the expected share out of tolerance can be a few parts per billion, and the normality test takes
// logarithms of probabilities that underflow a double for an outlier 40 deviations out.

// Φ(z), the probability below z.
double normalCdf(double z);

// ln Φ(z), finite for every finite z.
double logNormalCdf(double z);

// φ(z), the density.
double normalDensity(double z);
