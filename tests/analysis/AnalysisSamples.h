#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

// Reproducible columns of tightening values. The normal deviates are made here by Box–Muller from
// the standard 64-bit Mersenne Twister, whose sequence the C++ standard fixes, so a sample is the same
// with every compiler.
class Samples
{
public:
    explicit Samples(unsigned seed) : m_random(seed) {}

    double normal(double mean, double sigma)
    {
        const double u1 = (double(m_random() >> 11) + 0.5) / 9007199254740992.0;
        const double u2 = double(m_random() >> 11) / 9007199254740992.0;
        return mean + sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }

    std::vector<double> normal(int count, double mean, double sigma)
    {
        std::vector<double> v;
        v.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            v.push_back(normal(mean, sigma));
        return v;
    }

    // Skewed to the right, as tightenings that overshoot now and then: offset + e^N(0, s).
    std::vector<double> lognormal(int count, double offset, double s)
    {
        std::vector<double> v;
        v.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            v.push_back(offset + std::exp(normal(0, s)));
        return v;
    }

    // The expected order statistics of a normal sample, Φ⁻¹((i + 0.5) / count): as normal as a column
    // can look, its Anderson–Darling statistic far below any rejection.
    static std::vector<double> normalScores(int count, double mean, double sigma)
    {
        std::vector<double> v;
        for (int i = 0; i < count; ++i) {
            const double p = (i + 0.5) / count;
            double low = -10;
            double high = 10;
            for (int step = 0; step < 200; ++step) {
                const double z = (low + high) / 2;
                (0.5 * std::erfc(-z / std::numbers::sqrt2) < p ? low : high) = z;
            }
            v.push_back(mean + sigma * (low + high) / 2);
        }
        return v;
    }

private:
    std::mt19937_64 m_random;
};
