#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What a raw sample means and how the station writes its numbers.

// Divisors of the sensor's decimal-point positions 0..4.
constexpr double DecDivisors[5] = {1, 10, 100, 1000, 10000};

// Newton-metres to the second unit (1 / 9.80665) as the station stores it, and the two constants the
// edit boxes are converted with.
constexpr float kKgsmFactor = 0.10197162f;
constexpr double kToKgsm = 0.10197162;
constexpr double kToNm = 9.80665012;

// Fixed-decimals pattern for `digits` decimals: "0", "0.0", ... The sensor gives up to four decimals and
// the second unit adds one, so five decimals ("0.00000") occur and are shown as such.
QString DecFormat(int digits);

// Torque in the display unit of one raw sample: raw / 10^decPoint * factor, computed in extended
// precision and stored as a 32-bit float.
float scaleSample(qint16 raw, qint32 decPoint, float factor);

// Samples of the current measurement as consecutive 32-bit little-endian floats. Bounded: a sample is
// dropped once the stream holds kMaxBytes (150000 samples), the measurement itself goes on.
class TrackStream
{
public:
    static constexpr qsizetype kMaxBytes = 600000;

    // False when the stream is full and the sample was dropped.
    bool append(float value);
    void clear() { m_bytes.clear(); }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
