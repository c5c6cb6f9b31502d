#pragma once

#include <QtGlobal>
#include <random>

// Torque on the sensor during a bench shift: rest, a tightening that rises over about a second to a
// peak, a short hold, release, rest again. Peaks are drawn around 30 Nm with most of them inside
// 20..40 Nm. Deterministic for a given seed, so a run can be replayed.
//
// torqueAt() must be asked with non-decreasing times; the profile walks forward cycle by cycle.
class TighteningProfile
{
public:
    struct Shape
    {
        double meanPeakNm = 30.0;
        double peakSpreadNm = 4.0; // standard deviation of the peaks
        double riseSeconds = 1.0;  // +-20 %
        double holdSeconds = 0.1;
        double releaseSeconds = 0.3;
        double restSecondsMin = 2.0;
        double restSecondsMax = 4.0;
        double noiseNm = 0.02;  // reading noise, always present
        double offsetNm = 0.37; // what the unloaded sensor reads before it is zeroed
    };

    explicit TighteningProfile(quint32 seed = 1);
    TighteningProfile(quint32 seed, Shape shape);

    // Torque in Nm at `tNs` nanoseconds after the sensor came up.
    double torqueAt(qint64 tNs);

    // Peaks of the tightenings completed or started so far, for tests that check what was caught.
    int cyclesStarted() const { return m_cycles; }
    double currentPeakNm() const { return m_peak; }
    // Whether the cycle the profile has walked to is still resting at `tNs` (no load on the sensor).
    bool restingAt(qint64 tNs) const { return double(tNs) / 1e9 < m_restEnd; }

private:
    void nextCycle();

    Shape m_shape;
    std::mt19937 m_rng;
    std::normal_distribution<double> m_noise{0.0, 1.0};
    // Current cycle, in seconds from the sensor coming up.
    double m_cycleStart = 0;
    double m_restEnd = 0;
    double m_riseEnd = 0;
    double m_holdEnd = 0;
    double m_releaseEnd = 0;
    double m_peak = 0;
    int m_cycles = 0;
};
