#pragma once

#include "charts/AxisRange.h"

#include <QByteArray>
#include <optional>
#include <vector>

// The plotted values of one measurement's track, every sample of it, in the order taken. The chart
// draws a reduced copy of these; the track file is written from them.
class TrackModel
{
public:
    // Replaces the values by the samples of `stream`: consecutive 32-bit little-endian floats, each
    // negated when `threadDir` is not 0 (left-hand thread), so that a tightening always rises.
    // Bytes after the last whole float are not a sample and are left out.
    void assign(const QByteArray& stream, qint32 threadDir);
    void clear() { m_values.clear(); }

    bool isEmpty() const { return m_values.empty(); }
    qsizetype size() const { return qsizetype(m_values.size()); }
    const std::vector<float>& values() const { return m_values; }

    // The smallest and the largest value; none for an empty track.
    std::optional<AxisRange> extent() const;

    // The contents of the track file: one line per value, first to last, the value rounded to six
    // decimals in the general number format of the user's locale, between double quotes, ended by
    // CR LF. The quotes keep a decimal comma inside one field of a comma-separated file.
    QByteArray fileText() const;

private:
    std::vector<float> m_values;
};

// The vertical range that frames a track with a margin of a twentieth of its height above the
// highest and below the lowest value. The margin is taken as a 32-bit float, as the chart always did,
// so 1 and 3 give 3 + float(0.1), not 3.1.
AxisRange marginRange(AxisRange extent);

// One line of the track file without its line end: "12,5" with the quotes.
QByteArray trackFileLine(float value);
