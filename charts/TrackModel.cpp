/*
 * Turns the byte stream of a measurement into floats and derives from them the value range and the
 * text of the track file. assign() replaces the samples that extent() and fileText() then read.
 */
#include "charts/TrackModel.h"

#include "common/NumberText.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

void TrackModel::assign(const QByteArray& stream, qint32 threadDir)
{
    const qsizetype count = stream.size() / qsizetype(sizeof(float));
    m_values.resize(std::size_t(count));
    const char* bytes = stream.constData();
    for (qsizetype i = 0; i < count; ++i) {
        // Going through an integer and memcpy gives the right float on a host of either byte
        // order, and the buffer needs no float alignment.
        const quint32 bits = qFromLittleEndian<quint32>(bytes + i * qsizetype(sizeof(float)));
        float v;
        std::memcpy(&v, &bits, sizeof v);
        m_values[std::size_t(i)] = threadDir != 0 ? -v : v;
    }
}

std::optional<AxisRange> TrackModel::extent() const
{
    if (m_values.empty())
        return std::nullopt;
    const auto [lo, hi] = std::minmax_element(m_values.begin(), m_values.end());
    return AxisRange{*lo, *hi};
}

QByteArray TrackModel::fileText() const
{
    QByteArray text;
    // A value takes about a dozen characters; reserving once keeps 150000 lines from reallocating.
    text.reserve(qsizetype(m_values.size()) * 14);
    for (const float v : m_values) {
        text += trackFileLine(v);
        text += "\r\n";
    }
    return text;
}

AxisRange marginRange(AxisRange extent)
{
    // Equal ends give a margin of 0, so a flat track gets a range of no height.
    const float margin = float((extent.max - extent.min) / 20.0);
    return {extent.min - double(margin), extent.max + double(margin)};
}

QByteArray trackFileLine(float value)
{
    return '"' + formatGeneral(roundTo(double(value), 6)).toUtf8() + '"';
}
