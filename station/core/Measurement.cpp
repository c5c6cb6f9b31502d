/*
 * Builds decimal patterns, scales raw sensor samples to the display unit and packs the results
 * into a bounded byte stream.
 */
#include "station/core/Measurement.h"

#include <QtEndian>

QString DecFormat(int digits)
{
    return digits <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(digits, QLatin1Char('0'));
}

float scaleSample(qint16 raw, qint32 decPoint, float factor)
{
    // Positions outside 0..4 are clamped to stay within the table; raw 1234 at position 2 with
    // factor 1 gives 12.34.
    const long double divisor = DecDivisors[qBound(0, decPoint, 4)];
    return float(static_cast<long double>(raw) / divisor * static_cast<long double>(factor));
}

bool TrackStream::append(float value)
{
    if (m_bytes.size() >= kMaxBytes)
        return false;
    if (m_bytes.capacity() < kMaxBytes)
        m_bytes.reserve(kMaxBytes); // one allocation per run instead of a growth series in the polling tick
    char le[4];
    qToLittleEndian(value, le);
    m_bytes.append(le, 4);
    return true;
}
