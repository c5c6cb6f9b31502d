#pragma once

#include <QtGlobal>

// Which value of a tightening the station records.
// - Peak: the highest torque of the measurement.
// - FirstPeak: the torque at which a click wrench released. The wrench gives way there and the torque
//   falls sharply; the operator's follow-through often pushes a second, higher peak, which is not the
//   tool's value.
enum class MeasureMode { Peak, FirstPeak };

// Samples a second at the sensor's line rate: 500000 baud, 11 bits a byte, 3 bytes a sample.
constexpr double kSamplesPerSecond = 500000.0 / 33.0;

// Whole samples in `ms` milliseconds at the line rate, at least one.
constexpr qint32 samplesInMs(double ms)
{
    const double samples = ms * kSamplesPerSecond / 1000.0 + 0.5;
    return samples < 1 ? 1 : qint32(samples);
}

// What makes a fall a click: the torque falls by at least `dropShare` of the maximum it fell from,
// within `windowSamples` samples of that maximum. A click wrench lets go by 10 % or more within a few
// milliseconds; the sensor's noise and a hand's tremor on a steady pull stay well below 2 % of the
// torque, except near zero (see FirstPeakDetector).
struct FirstPeakSettings
{
    double dropShare = 0.02;
    qint32 windowSamples = samplesInMs(20);
};

// Finds the first peak in a stream of magnitudes (the torque in the tightening's direction: the
// sample itself for right-hand thread, its negative for left-hand thread), one sample at a time, in
// constant time and memory per sample.
//
// The rule: a sample that rises above every sample before it is a new maximum (an equal one is not).
// The first peak is the first maximum after which the torque falls to (1 - dropShare) of it or below
// within windowSamples samples; no sample can rise above it in between, or that sample would be the
// maximum. A maximum at or below zero is no tightening and is never a peak. Once found, the first peak
// stays; later samples change nothing.
//
// Feed it the samples of a measurement, from where the torque passed the threshold. The rule cannot
// tell noise from a click: where dropShare of the torque is not well above the sensor's noise, two
// noisy samples a few apart now and then differ by that much and are taken for the click. With the line's
// noise of about 0.02 Nm and a 2 % drop that happens below some 6 Nm, so the threshold belongs above
// it; a quarter of a lower limit of 36 Nm or more is.
class FirstPeakDetector
{
public:
    explicit FirstPeakDetector(const FirstPeakSettings& settings = {}) : m_settings(settings) {}

    // New settings start a new search.
    void setSettings(const FirstPeakSettings& settings);
    const FirstPeakSettings& settings() const { return m_settings; }

    // Forgets every sample fed.
    void reset();
    void feed(float magnitude);

    // Whether the first peak was found.
    bool found() const { return m_found; }
    // The first peak once found; until then the highest magnitude fed so far (0 before any sample).
    float value() const { return m_max; }
    // The index of that sample among those fed since the reset (the first is 0); -1 before any.
    qsizetype index() const { return m_maxIndex; }
    // Samples fed since the reset.
    qsizetype fed() const { return m_fed; }

private:
    FirstPeakSettings m_settings;
    float m_max = 0;
    // The torque the maximum must fall to, or below, to be a click.
    double m_dropTo = 0;
    qsizetype m_maxIndex = -1;
    qsizetype m_fed = 0;
    bool m_found = false;
};

// The value a whole record gives, as the station would record it.
struct PeakPick
{
    // The recorded sample, signed as the samples are (negative for a left-hand tightening).
    float value = 0;
    // Its index in the record; -1 for an empty record.
    qsizetype index = -1;
    // Whether a first peak was found (FirstPeak only).
    bool click = false;
};

// The recorded value of a record of `count` signed samples. Peak: the sample of the highest magnitude
// (the first of equal ones). FirstPeak: the first peak as FirstPeakDetector finds it; a record in which
// no maximum qualifies (a slow pull with no click, or one whose fall comes later than the window) gives
// the highest magnitude, as Peak does, with `click` false. `leftHand`: the torque of the tightening is
// negative, so magnitudes are the samples negated.
PeakPick pickPeak(MeasureMode mode, const float* samples, qsizetype count, bool leftHand,
                  const FirstPeakSettings& settings = {});
