#include "analysis/view/ControlChartPainter.h"

#include "analysis/CapabilityAnalysis.h"
#include "analysis/view/PlotArea.h"
#include "analysis/view/PlotStyle.h"
#include "charts/ColumnReduction.h"
#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMarkerRadius = 3;
// Markers whose centres fall in one cell of this size are drawn once: thousands of marked points in a
// long journal draw no more than the plot has room for.
constexpr double kMarkerCell = 2 * kMarkerRadius;

// The line through values[k] at x = k + 1 + shift, thinned to the pixel columns of the plot. The
// heights are thinned as the pixels they land on, which a float holds whatever the values are.
void drawLine(QPainter& p, const PlotArea& plot, const std::vector<double>& values, double shift)
{
    if (values.empty())
        return;
    std::vector<float> column;
    column.reserve(values.size());
    for (const double v : values)
        column.push_back(float(plot.y(v)));
    const ColumnMapping mapping{plot.xMin() - shift, plot.xMax() - shift, plot.frame().left(),
                                plot.frame().width()};
    const QList<QPointF> reduced = reduceToColumns(column, mapping);
    QList<QPointF> pixels;
    pixels.reserve(reduced.size());
    for (const QPointF& pt : reduced)
        pixels.append(QPointF(plot.x(pt.x() + shift), pt.y()));
    p.setPen(QPen(plotStyle::kLine, 0));
    p.drawPolyline(pixels.constData(), int(pixels.size()));
    // A short journal shows each of its points.
    if (double(values.size()) * 4 <= plot.frame().width()) {
        p.setBrush(plotStyle::kLine);
        for (const QPointF& pt : pixels)
            p.drawEllipse(pt, 1.8, 1.8);
    }
}

// Markers at the given indices (x = index + 1), one per marker cell.
void drawMarkers(QPainter& p, const PlotArea& plot, const std::vector<int>& indices,
                 const std::vector<double>& values, int offset, const QColor& colour, double radius)
{
    if (indices.empty())
        return;
    const QRectF& f = plot.frame();
    const int columns = int(f.width() / kMarkerCell) + 2;
    const int rows = int(f.height() / kMarkerCell) + 2;
    std::vector<bool> taken(std::size_t(columns) * std::size_t(rows));
    // On the screen a marker is copied from one drawn beforehand, which costs a fraction of drawing a
    // circle; the PDF page keeps vector circles.
    const bool raster = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster;
    const qreal ratio = p.device()->devicePixelRatioF();
    const int side = int(std::ceil((2 * radius + 2) * ratio));
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    if (raster) {
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter sp(&sprite);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(QPen(colour.darker(130), 0));
        sp.setBrush(colour);
        sp.drawEllipse(QPointF(radius + 1, radius + 1), radius, radius);
    }
    p.setPen(QPen(colour.darker(130), 0));
    p.setBrush(colour);
    // The cell of a marker's centre; PlotArea keeps every centre within a million pixels.
    const auto cellOf = [](double offset, int count) {
        return int(std::clamp(std::floor(offset / kMarkerCell), 0.0, double(count - 1)));
    };
    for (const int i : indices) {
        const QPointF pt(plot.x(i + 1), plot.y(values[std::size_t(i - offset)]));
        const int c = cellOf(pt.x() - f.left(), columns);
        const int r = cellOf(pt.y() - f.top(), rows);
        const std::size_t cell = std::size_t(r) * std::size_t(columns) + std::size_t(c);
        if (taken[cell])
            continue;
        taken[cell] = true;
        if (raster)
            p.drawImage(pt - QPointF(radius + 1, radius + 1), sprite);
        else
            p.drawEllipse(pt, radius, radius);
    }
}

void legendEntry(QPainter& p, double& right, double y, const QColor& colour, const QString& text)
{
    const QFontMetricsF fm(p.font());
    const double w = fm.horizontalAdvance(text);
    right -= w;
    p.setPen(plotStyle::kInk);
    p.drawText(QRectF(right, y, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    right -= fm.height() * 0.8;
    p.setPen(QPen(colour.darker(130), 0));
    p.setBrush(colour);
    p.drawEllipse(QPointF(right + fm.height() * 0.35, y + fm.height() / 2), 3, 3);
    right -= fm.averageCharWidth() * 2;
}

void title(QPainter& p, const QRectF& box, const QString& text)
{
    p.setPen(plotStyle::kInk);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void levels(QPainter& p, const PlotArea& plot, double centre, double upper, double lower, bool withLower)
{
    p.setPen(QPen(plotStyle::kMean, 0));
    plot.drawLevel(p, centre, QStringLiteral("ЦЛ ") + formatGeneral(centre, 6));
    p.setPen(QPen(plotStyle::kLimit, 1.5, Qt::DashLine));
    plot.drawLevel(p, upper, QStringLiteral("ВКГ ") + formatGeneral(upper, 6));
    if (withLower)
        plot.drawLevel(p, lower, QStringLiteral("НКГ ") + formatGeneral(lower, 6));
}

} // namespace

void paintControlChart(QPainter& p, const QRectF& bounds, const CapabilityAnalysis& a)
{
    p.save();
    const QFont font = plotStyle::font(std::clamp(bounds.height() / 30, 9.0, 12.0));
    p.setFont(font);
    const QFontMetricsF fm(font);
    const ControlChart& c = a.chart;
    const double line = fm.height();
    const double split = bounds.top() + bounds.height() * 0.6;
    const QString individualsText = QStringLiteral("Карта индивидуальных значений (I)");
    const QString legendTexts[] = {QStringLiteral("серия из 9"), QStringLiteral("за пределами 3σ")};
    double legendWidth = 0;
    for (const QString& text : legendTexts)
        legendWidth += fm.horizontalAdvance(text) + line * 0.8 + fm.averageCharWidth() * 2;
    // In a narrow tab the legend takes a line of its own under the title rather than covering it.
    const double legendTop = fm.horizontalAdvance(individualsText) + legendWidth > bounds.width()
                                 ? bounds.top() + line
                                 : bounds.top();
    const double plotTop = legendTop + line + 2;
    const QRectF individualsTitle(bounds.left(), bounds.top(), bounds.width(), line);
    const QRectF individualsBounds(bounds.left(), plotTop, bounds.width(), split - plotTop - 4);
    const QRectF rangesTitle(bounds.left(), split, bounds.width(), line);
    const QRectF rangesBounds(bounds.left(), split + line + 2, bounds.width(),
                              bounds.bottom() - split - line - 2);

    title(p, individualsTitle, individualsText);
    title(p, rangesTitle, QStringLiteral("Карта скользящих размахов (MR)"));

    if (c.isEmpty()) {
        for (const QRectF& r : {individualsBounds, rangesBounds}) {
            const PlotArea plot(r, 0, 1, 0, 1, font);
            plot.drawFrame(p, true, false);
            p.setPen(plotStyle::kInk);
            p.drawText(plot.frame(), Qt::AlignCenter, QStringLiteral("Нет данных для контрольной карты"));
        }
        p.restore();
        return;
    }

    double right = individualsTitle.right();
    legendEntry(p, right, legendTop, plotStyle::kRun, legendTexts[0]);
    legendEntry(p, right, legendTop, plotStyle::kBeyond, legendTexts[1]);

    const double n = double(a.n);
    const double span = std::max(a.max, c.upper) - std::min(a.min, c.lower);
    const PlotArea individuals(individualsBounds, 0.5, n + 0.5, std::min(a.min, c.lower) - span * 0.05,
                               std::max(a.max, c.upper) + span * 0.12, font);
    individuals.drawFrame(p, true, false);
    p.save();
    p.setClipRect(individuals.frame().adjusted(-4, -4, 4, 4));
    drawLine(p, individuals, a.values, 0);
    p.setRenderHint(QPainter::Antialiasing);
    drawMarkers(p, individuals, c.longRuns, a.values, 0, plotStyle::kRun, kMarkerRadius);
    drawMarkers(p, individuals, c.beyondLimits, a.values, 0, plotStyle::kBeyond, kMarkerRadius);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The levels over the points, so a long journal's band of line does not hide them.
    levels(p, individuals, c.centre, c.upper, c.lower, true);
    p.restore();

    const double rangeTop =
        std::max(*std::max_element(c.movingRanges.begin(), c.movingRanges.end()), c.rangeUpper);
    const PlotArea ranges(rangesBounds, 0.5, n + 0.5, 0, rangeTop * 1.15, font);
    ranges.drawFrame(p, true, false);
    p.save();
    p.setClipRect(ranges.frame().adjusted(-4, -4, 4, 4));
    // movingRanges[k] belongs to point k + 1, drawn at x = k + 2.
    drawLine(p, ranges, c.movingRanges, 1);
    p.setRenderHint(QPainter::Antialiasing);
    drawMarkers(p, ranges, c.rangesBeyondLimit, c.movingRanges, 1, plotStyle::kBeyond, kMarkerRadius);
    p.setRenderHint(QPainter::Antialiasing, false);
    levels(p, ranges, c.rangeCentre, c.rangeUpper, c.rangeLower, false);
    p.restore();
    p.restore();
}
