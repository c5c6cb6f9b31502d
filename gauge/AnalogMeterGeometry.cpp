// Angles, the layout of the dial and the number texts of TAnalogMeter.

#include "common/NumberText.h"
#include "gauge/AnalogMeter.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

int roundHalfEven(double x)
{
    return int(std::nearbyint(x)); // the default rounding mode breaks ties to even
}

} // namespace

// ---- Angles ----------------------------------------------------------------------------------------

float TAnalogMeter::scaleAngle(double v, bool logarithmic) const
{
    if (m_min == m_max)
        return 0;
    if (!logarithmic)
        return float((v - m_min) * m_angularRange / (double(m_max) - m_min) + m_startAngle);
    // The log scale has no angle for values, or a Max, of zero or less (they can be left over from before
    // the log scale was switched on); such values sit at the start of the scale.
    if (v > 0 && m_max > 0) {
        const double a = std::log10(v / m_min) * m_angularRange / std::log10(double(m_max) / m_min);
        if (std::isfinite(a))
            return float(a + m_startAngle);
    }
    return m_startAngle;
}

float TAnalogMeter::ValueAngle(float v) const
{
    return scaleAngle(v, m_logScale);
}

QPoint TAnalogMeter::EllipsePoint(int a, int b, float theta)
{
    // Rounded through 32-bit floats on purpose: the tick and needle pixels depend on it.
    const float s = float(std::sin(radians(theta)));
    const float c = float(std::cos(radians(theta)));
    float r = 0;
    if (a > 0 && b > 0) {
        const double aa = double(a) * a;
        const double bb = double(b) * b;
        r = float(double(a) * b / std::sqrt(bb * s * s + aa * c * c));
    }
    return QPoint(roundHalfEven(-double(r) * s), roundHalfEven(double(r) * c));
}

void TAnalogMeter::RecalcGeometry()
{
    const int w = gaugeWidth();
    const int h = gaugeHeight();
    m_margin = (w + h) / 40;
    // A strip of Margin + TextLineHeight + 2 stays free below the scale's ends for the value text.
    const int availH = h - 2 * m_margin - (m_textLineHeight + 2);
    const int availW = w - 2 * m_margin;
    if (m_startAngle >= 90) {
        m_radiusY = availH; // the scale's ends are at or above the centre
    } else {
        // The tallest ellipse whose scale ends stay within availH: g(e) is the height from its top down
        // to the ends for a vertical semi-axis e.
        const float c = float(availW * std::cos(radians(m_startAngle)) * 0.5);
        const float s2 = float(std::sin(radians(m_startAngle)) * std::sin(radians(m_startAngle)));
        const auto g = [&](int e) {
            const double ed = e;
            return ed + ed * c / std::sqrt(ed * ed * s2 + double(c) * c);
        };
        int e = availH / 2;
        // With a half-width of zero or more g(e) >= e, so the search ends by e = availH anyway. A control
        // about nineteen times taller than wide has a negative half-width, and over 360 degrees g then
        // never reaches availH; the bound stops it there.
        while (e < availH && g(e) < availH)
            ++e;
        m_radiusY = e - 1;
    }
    m_centerY = m_radiusY + m_margin;
    m_centerX = w / 2;
    m_radiusX = m_centerX - m_margin;
    m_innerRadiusX = m_radiusX - (w + h) / 25;
    m_innerRadiusY = m_radiusY - (w + h) / 25;
}

// ---- Layout of the dynamic layer -------------------------------------------------------------------

QLine TAnalogMeter::TickLine(int i) const
{
    if (m_tickCount < 2 || i < 1 || i > m_tickCount)
        return QLine();
    const int d = (gaugeWidth() + gaugeHeight()) / 35;
    const double v = m_min + (double(m_max) - m_min) * (i - 1) / (m_tickCount - 1);
    // Ticks stand evenly spaced in both scale modes.
    const float theta = scaleAngle(v, false);
    const QPoint centre(m_centerX, m_centerY);
    return QLine(centre + EllipsePoint(m_innerRadiusX, m_innerRadiusY, theta),
                 centre + EllipsePoint(m_innerRadiusX - d, m_innerRadiusY - d, theta));
}

QList<TAnalogMeter::TickLabel> TAnalogMeter::TickLabels() const
{
    QList<TickLabel> labels;
    const int n = m_tickCount;
    if (n < 2)
        return labels;
    const int d = (gaugeWidth() + gaugeHeight()) / 35;
    const QFontMetrics fm(m_font);
    const QPoint centre(m_centerX, m_centerY);
    labels.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double fraction = double(i) / (n - 1);
        const double linear = m_min + (double(m_max) - m_min) * fraction;
        double value = linear;
        if (m_logScale) {
            const double logValue = m_min * std::pow(double(m_max) / m_min, fraction);
            if (std::isfinite(logValue))
                value = logValue;
        }
        const float theta = scaleAngle(linear, false);
        TickLabel label;
        label.text = FormatTick(value);
        label.anchor = centre + EllipsePoint(m_innerRadiusX - d, m_innerRadiusY - d, theta);
        const int w = fm.horizontalAdvance(label.text);
        const int h = fm.height();
        const int px = label.anchor.x();
        const int py = label.anchor.y();
        // Each label lies inside the tick ring touching the anchor with its nearest edge: centred above it
        // at the bottom, right of it on the left, centred below it at the top, left of it on the right,
        // sliding evenly in between.
        int left;
        int top;
        if (theta <= 45 || theta >= 315) {
            const double f = theta <= 45 ? (45 - theta) / 90.0 : 1 - (theta - 315) / 90.0;
            left = px - int(w * f);
            top = py - h;
        } else if (theta < 135) {
            const double f = 1 - (theta - 45) / 90.0;
            left = px;
            top = py - int(h * f);
        } else if (theta <= 225) {
            const double f = (theta - 135) / 90.0;
            left = px - int(w * f);
            top = py;
        } else {
            const double f = (theta - 225) / 90.0;
            left = px - w;
            top = py - int(h * f);
        }
        label.rect = QRect(left, top, w, h);
        labels.append(label);
    }
    return labels;
}

QPoint TAnalogMeter::NeedleTip() const
{
    const int inset = m_needleWidth + 1;
    return QPoint(m_centerX, m_centerY) +
           EllipsePoint(m_innerRadiusX - inset, m_innerRadiusY - inset, ValueAngle(m_value));
}

int TAnalogMeter::KnobRadius() const
{
    return (gaugeWidth() + gaugeHeight()) * m_knobSize / 400;
}

QPoint TAnalogMeter::ValueTextPos(const QString& text) const
{
    return valueTextBox(text).topLeft();
}

QRect TAnalogMeter::valueTextBox(const QString& text) const
{
    return valueTextBox(QFontMetrics(m_font).horizontalAdvance(text));
}

QRect TAnalogMeter::valueTextBox(int advance) const
{
    return QRect(m_centerX - advance / 2, gaugeHeight() - m_margin - m_textLineHeight + m_valueVertAdj - 1,
                 advance, QFontMetrics(m_font).height());
}

QPoint TAnalogMeter::CaptionPos() const
{
    return captionBox().topLeft();
}

QRect TAnalogMeter::captionBox() const
{
    return captionBox(QFontMetrics(m_font).horizontalAdvance(m_caption));
}

QRect TAnalogMeter::captionBox(int w) const
{
    const QFontMetrics fm(m_font);
    const int hw = w / 2;
    const int hh = fm.height() / 2;
    int top;
    if (m_captionPosition == cpBottom) {
        const int below = gaugeHeight() - m_textLineHeight - 2 - (m_radiusY - m_innerRadiusY);
        top = ((m_centerY + m_margin) + below) / 2 + m_captionVertAdj - hh;
    } else {
        top = ((m_centerY - m_margin) + (m_centerY - m_innerRadiusY - 1)) / 2 + m_captionVertAdj;
    }
    return QRect(m_centerX - hw, top, w, fm.height());
}

// ---- Number texts ----------------------------------------------------------------------------------

QString TAnalogMeter::FormatFixed(double x, int d)
{
    // The same text as the station's readouts of that value.
    return formatFixed(x, std::min(d, 18));
}

QString TAnalogMeter::FormatTick(double x) const
{
    if (!m_tickValAbbr || x < 1000)
        return FormatFixed(x, m_tickDigits);
    // 1500 reads 1k5 and 2.5 million 2M5: the letter stands in for the decimal separator.
    const bool mega = x >= 1000000;
    QString text = FormatFixed(x / (mega ? 1e6 : 1e3), m_tickDigits);
    return text.replace(decimalSeparator(), mega ? u'M' : u'k');
}
