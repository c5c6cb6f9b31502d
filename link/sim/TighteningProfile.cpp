#include "link/sim/TighteningProfile.h"

#include <algorithm>
#include <cmath>

TighteningProfile::TighteningProfile(quint32 seed) : TighteningProfile(seed, Shape{}) {}

TighteningProfile::TighteningProfile(quint32 seed, Shape shape) : m_shape(shape), m_rng(seed)
{
    nextCycle();
}

void TighteningProfile::nextCycle()
{
    std::uniform_real_distribution<double> rest(m_shape.restSecondsMin, m_shape.restSecondsMax);
    std::uniform_real_distribution<double> riseJitter(0.8, 1.2);
    std::normal_distribution<double> peak(m_shape.meanPeakNm, m_shape.peakSpreadNm);

    m_cycleStart = m_releaseEnd;
    m_restEnd = m_cycleStart + rest(m_rng);
    m_riseEnd = m_restEnd + m_shape.riseSeconds * riseJitter(m_rng);
    m_holdEnd = m_riseEnd + m_shape.holdSeconds;
    m_releaseEnd = m_holdEnd + m_shape.releaseSeconds;
    m_peak = std::clamp(peak(m_rng), 1.0, m_shape.meanPeakNm * 2);
    ++m_cycles;
}

double TighteningProfile::torqueAt(qint64 tNs)
{
    const double t = double(tNs) / 1e9;
    while (t >= m_releaseEnd)
        nextCycle();

    double load = 0;
    if (t >= m_restEnd && t < m_riseEnd) {
        // A wrench pulls slowly at first and hardest near the end, when the joint seats.
        const double x = (t - m_restEnd) / (m_riseEnd - m_restEnd);
        load = m_peak * x * x * (3 - 2 * x);
    } else if (t >= m_riseEnd && t < m_holdEnd) {
        load = m_peak;
    } else if (t >= m_holdEnd) {
        const double x = (t - m_holdEnd) / (m_releaseEnd - m_holdEnd);
        load = m_peak * (1 - x);
    }
    // Drawing the noise is most of the cost of a sample; a noiseless profile skips it.
    return m_shape.offsetNm + load + (m_shape.noiseNm != 0 ? m_shape.noiseNm * m_noise(m_rng) : 0.0);
}
