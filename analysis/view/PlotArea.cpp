#include "analysis/view/PlotArea.h"

#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Tick labels carry the step's digits; ten significant digits hide the binary rest of k × step.
QString tickText(double v)
{
    return formatGeneral(std::abs(v) < 1e-12 ? 0.0 : v, 10);
}

// Where a value lies between lo and hi, 0 at lo and 1 at hi. Halved first, so that a range from -1e308
// to 1e308 and a value beyond it give a quotient rather than infinity over infinity.
double fraction(double value, double lo, double hi)
{
    return (value * 0.5 - lo * 0.5) / (hi * 0.5 - lo * 0.5);
}

// A value far beyond the axis lands this far off the frame, on its own side: drawn lines keep their
// direction through the frame, and every painter and its integer pixel grid can take the coordinate.
constexpr double kFarOff = 1e6;

double onPaper(double pixel)
{
    return std::isnan(pixel) ? -kFarOff : std::clamp(pixel, -kFarOff, kFarOff);
}

// More ticks than any axis has room to label: a range whose step a double cannot tell from its ends
// (values about 1e20 a few thousand apart) stops here rather than counting forever.
constexpr int kMostTicks = 1000;

} // namespace

PlotArea::PlotArea(const QRectF& bounds, double xMin, double xMax, double yMin, double yMax,
                   const QFont& font)
    : m_xMin(xMin), m_xMax(xMax), m_yMin(yMin), m_yMax(yMax), m_font(font)
{
    widen(m_xMin, m_xMax);
    widen(m_yMin, m_yMax);
    const QFontMetricsF fm(font);
    // The left margin fits the widest label of the value axis.
    double labelWidth = 0;
    for (const double t : ticks(m_yMin, m_yMax, bounds.height(), 3 * fm.height(), false))
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(tickText(t)));
    const double left = std::ceil(labelWidth + 6);
    const double bottom = std::ceil(fm.height() + 4);
    m_frame = bounds.adjusted(left, fm.height() / 2, -fm.averageCharWidth() * 2, -bottom);
}

double PlotArea::x(double value) const
{
    return onPaper(m_frame.left() + fraction(value, m_xMin, m_xMax) * m_frame.width());
}

double PlotArea::y(double value) const
{
    return onPaper(m_frame.bottom() - fraction(value, m_yMin, m_yMax) * m_frame.height());
}

void PlotArea::widen(double& lo, double& hi)
{
    if (std::isnan(lo) || std::isnan(hi)) {
        lo = 0;
        hi = 1;
    }
    // A margin added to a value near the largest double overflows: the range ends there.
    const double largest = std::numeric_limits<double>::max();
    lo = std::clamp(lo, -largest, largest);
    hi = std::clamp(hi, -largest, largest);
    if (hi <= lo) {
        const double half = lo == 0 ? 0.5 : std::abs(lo) * 0.05;
        lo = std::max(lo - half, -largest);
        hi = std::min(hi + half, largest);
    }
}

std::vector<double> PlotArea::ticks(double lo, double hi, double pixels, double spacing, bool integer)
{
    std::vector<double> out;
    const double wanted = std::max(1.0, std::floor(pixels / spacing));
    const double raw = (hi - lo) / wanted;
    if (!(raw > 0) || !std::isfinite(raw))
        return out;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude * 10;
    for (const double f : {1.0, 2.0, 5.0})
        if (raw <= f * magnitude) {
            step = f * magnitude;
            break;
        }
    if (integer)
        step = std::max(1.0, std::round(step));
    const double first = std::ceil(lo / step);
    for (int i = 0; i < kMostTicks; ++i) {
        const double t = (first + i) * step;
        if (!(t <= hi + step * 1e-9))
            break;
        // Past 2^53 steps from zero a step no longer moves the tick: one label, not a column of them.
        if (std::isfinite(t) && (out.empty() || t > out.back()))
            out.push_back(t);
    }
    return out;
}

void PlotArea::drawFrame(QPainter& p, bool integerX, bool integerY) const
{
    p.save();
    p.setFont(m_font);
    p.fillRect(m_frame, Qt::white);
    const QFontMetricsF fm(m_font);
    const QColor grid(225, 225, 225);
    const QColor ink(60, 60, 60);
    for (const double t : ticks(m_yMin, m_yMax, m_frame.height(), 3 * fm.height(), integerY)) {
        const double py = y(t);
        p.setPen(QPen(grid, 0));
        p.drawLine(QPointF(m_frame.left(), py), QPointF(m_frame.right(), py));
        p.setPen(ink);
        const QRectF box(m_frame.left() - 200 - 4, py - fm.height() / 2, 200, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, tickText(t));
    }
    const double xSpacing = 6 * fm.averageCharWidth() + fm.horizontalAdvance(tickText(m_xMax));
    for (const double t : ticks(m_xMin, m_xMax, m_frame.width(), xSpacing, integerX)) {
        const double px = x(t);
        p.setPen(QPen(ink, 0));
        p.drawLine(QPointF(px, m_frame.bottom()), QPointF(px, m_frame.bottom() + 3));
        const QRectF box(px - 100, m_frame.bottom() + 3, 200, fm.height());
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, tickText(t));
    }
    p.setPen(QPen(ink, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(m_frame);
    p.restore();
}

void PlotArea::drawLevel(QPainter& p, double value, const QString& label) const
{
    const double py = y(value);
    p.drawLine(QPointF(m_frame.left(), py), QPointF(m_frame.right(), py));
    const QFontMetricsF fm(p.font());
    const QRectF box(m_frame.right() - fm.horizontalAdvance(label) - 4, py - fm.height(),
                     fm.horizontalAdvance(label) + 2, fm.height());
    // On a white ground, so the line of a long journal does not run through the text.
    p.fillRect(box, QColor(255, 255, 255, 220));
    p.drawText(box, Qt::AlignRight | Qt::AlignBottom, label);
}
