/*
 * Picks the sample that stands for a measurement. In FirstPeak mode a detector is fed magnitudes
 * in order until a quick enough drop confirms a maximum; without one, or in another mode, the
 * largest magnitude is taken.
 */
#include "station/core/PeakDetection.h"

void FirstPeakDetector::setSettings(const FirstPeakSettings& settings)
{
    m_settings = settings;
    reset();
}

void FirstPeakDetector::reset()
{
    m_max = 0;
    m_dropTo = 0;
    m_maxIndex = -1;
    m_fed = 0;
    m_found = false;
}

void FirstPeakDetector::feed(float magnitude)
{
    const qsizetype index = m_fed++;
    if (m_found)
        return;
    // A strict comparison: on a plateau the window counts from its first sample.
    if (m_maxIndex < 0 || magnitude > m_max) {
        m_max = magnitude;
        m_maxIndex = index;
        // Worked out once per maximum: the samples after it need one comparison each.
        m_dropTo = double(magnitude) * (1.0 - m_settings.dropShare);
        return;
    }
    // With dropShare 0.25 and a maximum of 40, a sample at 30 or below confirms the peak, but only
    // within windowSamples of it; after that a higher maximum must come first.
    if (m_max > 0 && index - m_maxIndex <= m_settings.windowSamples && double(magnitude) <= m_dropTo)
        m_found = true;
}

PeakPick pickPeak(MeasureMode mode, const float* samples, qsizetype count, bool leftHand,
                  const FirstPeakSettings& settings)
{
    PeakPick pick;
    if (count <= 0)
        return pick;
    const auto magnitude = [leftHand](float v) { return leftHand ? -v : v; };
    if (mode == MeasureMode::FirstPeak) {
        FirstPeakDetector detector(settings);
        for (qsizetype i = 0; i < count && !detector.found(); ++i)
            detector.feed(magnitude(samples[i]));
        if (detector.found())
            return PeakPick{samples[detector.index()], detector.index(), true};
    }
    pick.index = 0;
    // Of equal magnitudes the earliest wins, and the value returned keeps its original sign.
    for (qsizetype i = 1; i < count; ++i)
        if (magnitude(samples[i]) > magnitude(samples[pick.index]))
            pick.index = i;
    pick.value = samples[pick.index];
    return pick;
}
