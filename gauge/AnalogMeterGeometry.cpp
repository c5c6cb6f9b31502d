// Angles, the layout of the dial and the number texts of TAnalogMeter.

#include "common/NumberText.h"
#include "gauge/AnalogMeter.h"

#include <QFontMetrics>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

int roundHalfEven(double x)
{
    return int(std::nearbyint(x)); // the default rounding mode breaks ties to even
}

// ---- Plane geometry for keeping labels clear ----
// Boxes are in pixel edges (pixel (x, y) covers [x, x + 1) x [y, y + 1)); lines run through pixel
// centres, as they are drawn.

QPointF pixelCentre(QPoint p)
{
    return QPointF(p.x() + 0.5, p.y() + 0.5);
}

double distanceToBox(QPointF p, const QRectF& box)
{
    const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
    const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
    return std::hypot(dx, dy);
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Whether the segment from a to b runs through the box (clipping it against the four sides).
bool crosses(QPointF a, QPointF b, const QRectF& box)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    double t0 = 0;
    double t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// A drawn line (a dot when both ends are one point) and how far from its middle line it reaches,
// room to keep clear included.
struct Stroke
{
    QPointF a;
    QPointF b;
    double reach;
    QRectF bounds;

    Stroke(QPointF from, QPointF to, double r)
        : a(from), b(to), reach(r), bounds(QRectF(from, to).normalized().adjusted(-r, -r, r, r))
    {}

    bool meets(const QRectF& box) const
    {
        if (!bounds.intersects(box))
            return false;
        if (crosses(a, b, box))
            return true;
        double d = std::min(distanceToBox(a, box), distanceToBox(b, box));
        for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            d = std::min(d, distanceToSegment(corner, a, b));
        return d < reach;
    }
};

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
    keepLabelsClear(labels);
    return labels;
}

void TAnalogMeter::keepLabelsClear(QList<TickLabel>& labels) const
{
    // The rule above knows nothing of what else is drawn: on a small dial a label can end up under
    // the caption's box, across the needle at rest (where the idle gauge shows it), against a tick
    // or on its neighbour. Such a label moves the least distance to a place inside the dial that is
    // clear of all of them; one with no such place nearby keeps the rule's place.
    //
    // Everything is measured on the glyphs' own boxes, one clear pixel kept around them. A line's
    // pixels reach half a pixel past its middle line when it runs along a pixel row or column, a pixel
    // when it is sloped; an antialiased line's softened edge reaches a pixel past its pen.
    constexpr double kGap = 1;
    const int n = int(labels.size());
    const QFontMetrics fm(m_font);

    QList<QRectF> glyphs; // each label's glyph box, then its place
    glyphs.reserve(n);
    for (const TickLabel& label : labels) {
        const QRect tight = fm.tightBoundingRect(label.text);
        glyphs.append(QRectF(label.rect.left() + tight.x(), label.rect.top() + fm.ascent() + tight.y(),
                             tight.width(), tight.height()));
    }

    const QPointF centre(m_centerX + 0.5, m_centerY + 0.5);
    QList<Stroke> lines; // the needle at rest, the knob, the ticks
    const int inset = m_needleWidth + 1;
    const QPoint rest = EllipsePoint(m_innerRadiusX - inset, m_innerRadiusY - inset, ValueAngle(m_min));
    lines.append(Stroke(centre, centre + QPointF(rest), m_needleWidth / 2.0 + 1 + kGap));
    // The knob with its outline and its shadow's pen one pixel to the right.
    lines.append(Stroke(centre, centre, KnobRadius() + 2.5 + 1 + kGap));
    if (m_showTicks) {
        for (int i = 1; i <= m_tickCount; ++i) {
            const QLine tick = TickLine(i);
            const bool straight = tick.dx() == 0 || tick.dy() == 0;
            lines.append(
                Stroke(pixelCentre(tick.p1()), pixelCentre(tick.p2()), (straight ? 0.5 : 1.0) + kGap));
        }
    }
    // The caption is a word beside numbers: a pixel more keeps the two from reading as one.
    const QRectF caption = m_caption.isEmpty() ? QRectF() : QRectF(captionBox()).adjusted(-1, -1, 1, 1);

    // Inside the frame and within the dial's wiped ellipse, clear of the ring's inner border.
    const double a = m_innerRadiusX - 1;
    const double b = m_innerRadiusY - 1;
    const int w = gaugeWidth();
    const int h = gaugeHeight();
    const auto insideDial = [&](const QRectF& box) {
        if (a <= 0 || b <= 0 || box.left() < 1 || box.top() < 1 || box.right() > w - 1 ||
            box.bottom() > h - 1)
            return false;
        for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
            const double x = (corner.x() - centre.x()) / a;
            const double y = (corner.y() - centre.y()) / b;
            if (x * x + y * y > 1)
                return false;
        }
        return true;
    };

    // Shifts up to about a line height, nearest first; ties go up, then left, so the choice is the
    // same every time. Made only when some label needs them.
    const int radius = std::clamp(fm.height() + m_needleWidth, 4, 40);
    QList<QPoint> shifts;
    // The search stops after this many tries in all, so a crowded scale of a hundred labels that
    // cannot all fit costs a bounded time.
    int budget = 200000;

    QList<int> nearLines;
    QList<int> nearLabels;
    for (int i = 0; i < n; ++i) {
        // Only what lies within the search's reach is looked at (a line's bounds hold its reach).
        const double margin = radius + kGap + 1;
        const QRectF area = glyphs[i].adjusted(-margin, -margin, margin, margin);
        nearLines.clear();
        for (int k = 0; k < lines.size(); ++k)
            if (lines[k].bounds.intersects(area))
                nearLines.append(k);
        nearLabels.clear();
        for (int j = 0; j < n; ++j)
            if (j != i && glyphs[j].intersects(area))
                nearLabels.append(j);

        // The obstacle that blocked the last try is tried first: neighbouring places are mostly
        // blocked by the same thing.
        int lastLine = -1;
        int lastLabel = -1;
        const auto blocked = [&](const QRectF& box) {
            const QRectF kept = box.adjusted(-kGap, -kGap, kGap, kGap);
            if (!caption.isNull() && kept.intersects(caption))
                return true;
            if (lastLine >= 0 && lines[lastLine].meets(box))
                return true;
            if (lastLabel >= 0 && kept.intersects(glyphs[lastLabel]))
                return true;
            for (int j : nearLabels)
                if (kept.intersects(glyphs[j])) {
                    lastLabel = j;
                    return true;
                }
            for (int k : nearLines)
                if (lines[k].meets(box)) {
                    lastLine = k;
                    return true;
                }
            return false;
        };
        if (!blocked(glyphs[i]))
            continue;

        if (shifts.isEmpty()) {
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= radius * radius)
                        shifts.append(QPoint(dx, dy));
            std::sort(shifts.begin(), shifts.end(), [](QPoint p, QPoint q) {
                const int dp = p.x() * p.x() + p.y() * p.y();
                const int dq = q.x() * q.x() + q.y() * q.y();
                return std::tie(dp, p.ry(), p.rx()) < std::tie(dq, q.ry(), q.rx());
            });
        }
        for (const QPoint& shift : std::as_const(shifts)) {
            if (--budget < 0)
                return;
            const QRectF moved = glyphs[i].translated(shift);
            if (!insideDial(moved.adjusted(-kGap, -kGap, kGap, kGap)) || blocked(moved))
                continue;
            glyphs[i] = moved;
            labels[i].rect.translate(shift);
            break;
        }
    }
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
