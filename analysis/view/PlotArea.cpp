#include "analysis/view/PlotArea.h"

#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// Tick labels carry the step's digits; ten significant digits hide the binary rest of k × step.
QString tickText(double v)
{
    return formatGeneral(std::abs(v) < 1e-12 ? 0.0 : v, 10);
}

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
    return m_frame.left() + (value - m_xMin) / (m_xMax - m_xMin) * m_frame.width();
}

double PlotArea::y(double value) const
{
    return m_frame.bottom() - (value - m_yMin) / (m_yMax - m_yMin) * m_frame.height();
}

void PlotArea::widen(double& lo, double& hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0;
        hi = 1;
    }
    if (hi <= lo) {
        const double half = lo == 0 ? 0.5 : std::abs(lo) * 0.05;
        lo -= half;
        hi += half;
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
    for (double k = std::ceil(lo / step); k * step <= hi + step * 1e-9; ++k)
        out.push_back(k * step);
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
