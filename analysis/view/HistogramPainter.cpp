/*
 * Draws a finished histogram in layers: title, frame with axes, bars, fitted curve, then the limit
 * and mean lines with their labels, and the note at the bottom. paintHistogram first sets aside
 * the heights of title and note, then finds value ranges that hold everything to be drawn and
 * gives them to PlotArea, which turns values into coordinates from there on. Nothing is kept
 * between calls, and the painter's state is restored on both ways out.
 */
#include "analysis/view/HistogramPainter.h"

#include "analysis/AnalysisText.h"
#include "analysis/CapabilityAnalysis.h"
#include "analysis/view/PlotArea.h"
#include "analysis/view/PlotStyle.h"
#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// A vertical line with its label in the top band, left or right of the line so neighbours part.
void verticalLine(QPainter& p, const PlotArea& plot, double value, const QString& label, const QColor& colour,
                  Qt::PenStyle style, bool labelLeft, int row)
{
    // PlotArea would turn an infinity or NaN into a coordinate far off the frame, and the label
    // would be placed by it.
    if (!std::isfinite(value))
        return;
    const double px = plot.x(value);
    p.setPen(QPen(colour, 1.5, style));
    p.drawLine(QPointF(px, plot.frame().top()), QPointF(px, plot.frame().bottom()));
    const QFontMetricsF fm(p.font());
    const double w = fm.horizontalAdvance(label) + 4;
    // Rows count down from the top of the frame: the limits use row 0 and the mean row 1, so its
    // label stays clear of theirs.
    const double top = plot.frame().top() + 1 + row * fm.height();
    QRectF box = labelLeft ? QRectF(px - w - 1, top, w, fm.height()) : QRectF(px + 2, top, w, fm.height());
    // Kept inside the frame: a limit at the edge labels itself on the inner side.
    if (box.left() < plot.frame().left())
        box.moveLeft(px + 2);
    // With the line at 480, a label 60 wide and the frame ending at 500, the box from 482 to 542
    // moves to 419 to 479, left of the line.
    if (box.right() > plot.frame().right())
        box.moveRight(px - 1);
    p.fillRect(box, QColor(255, 255, 255, 210));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, label);
}

} // namespace

void paintHistogram(QPainter& p, const QRectF& bounds, const CapabilityAnalysis& a, const QString& valueTitle)
{
    p.save();
    // A height of 220 gives size 10; below 198 it stays at 9, above 264 at 12.
    const QFont font = plotStyle::font(std::clamp(bounds.height() / 22, 9.0, 12.0));
    p.setFont(font);
    const QFontMetricsF fm(font);
    const Histogram& h = a.histogram;

    // Title line, plot, note under it.
    const QString note = histogramNote(h);
    // Measured with the font and word wrap used to draw the note at the end, so the plot leaves
    // just the room it needs.
    const double noteHeight = note.isEmpty() ? 0 : fm.boundingRect(bounds, Qt::TextWordWrap, note).height();
    const QRectF titleBox(bounds.left(), bounds.top(), bounds.width(), fm.height());
    const QRectF plotBounds = bounds.adjusted(0, fm.height() + 2, 0, -noteHeight - 2);
    p.setPen(plotStyle::kInk);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Гистограмма") +
                   (valueTitle.isEmpty() ? QString() : QStringLiteral(", ") + valueTitle));

    // Has to come before the ranges are computed: front, back and a dereferenced max_element need
    // at least one element in edges, counts, curveX and curveY.
    if (h.isEmpty()) {
        const PlotArea plot(plotBounds, 0, 1, 0, 1, font);
        plot.drawFrame(p, false, true);
        p.setPen(plotStyle::kInk);
        p.drawText(plot.frame(), Qt::AlignCenter, QStringLiteral("Нет данных для гистограммы"));
        p.restore();
        return;
    }

    const bool limits = a.limitsUsable();
    double xMin = std::min(h.edges.front(), h.curveX.front());
    double xMax = std::max(h.edges.back(), h.curveX.back());
    // Usable limits stretch the axis so that both lines fall inside the frame. With bars and curve
    // between 9.5 and 10.5 and limits 9 and 11, the padded axis runs from 8.94 to 11.06.
    if (limits) {
        xMin = std::min(xMin, a.lo);
        xMax = std::max(xMax, a.hi);
    }
    // A little room beside the outermost line, so it does not sit on the frame.
    const double pad = (xMax - xMin) * 0.03;
    // Bars and curve share one axis, so the higher peak sets it: a peak of 40 gives an axis up to
    // 50.
    const double top = std::max(double(*std::max_element(h.counts.begin(), h.counts.end())),
                                *std::max_element(h.curveY.begin(), h.curveY.end()));
    // Headroom for the line labels above the tallest bar.
    const PlotArea plot(plotBounds, xMin - pad, xMax + pad, 0, top * 1.25, font);
    plot.drawFrame(p, false, true);

    p.save();
    p.setClipRect(plot.frame());
    p.setPen(QPen(plotStyle::kBarEdge, 0));
    p.setBrush(plotStyle::kBars);
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        // A bar of no height would still leave its outline on the axis.
        if (h.counts[i] == 0)
            continue;
        const QPointF topLeft(plot.x(h.edges[i]), plot.y(h.counts[i]));
        // Bin i lies between edges i and i + 1, so edges must hold one more element than counts.
        const QPointF bottomRight(plot.x(h.edges[i + 1]), plot.y(0));
        p.drawRect(QRectF(topLeft, bottomRight));
    }
    QPainterPath curve;
    curve.moveTo(plot.x(h.curveX.front()), plot.y(h.curveY.front()));
    for (std::size_t i = 1; i < h.curveX.size(); ++i)
        curve.lineTo(plot.x(h.curveX[i]), plot.y(h.curveY[i]));
    // Without this drawPath would fill the curve's shape with the bar brush.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(plotStyle::kCurve, 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPath(curve);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.restore();

    if (limits) {
        verticalLine(p, plot, a.lo, QStringLiteral("НГ ") + formatGeneral(a.lo, 6), plotStyle::kLimit,
                     Qt::DashLine, true, 0);
        verticalLine(p, plot, a.hi, QStringLiteral("ВГ ") + formatGeneral(a.hi, 6), plotStyle::kLimit,
                     Qt::DashLine, false, 0);
    }
    // Drawn with or without limits; verticalLine itself skips a mean that is not finite.
    verticalLine(p, plot, a.mean, QStringLiteral("Среднее ") + formatGeneral(a.mean, 6), plotStyle::kMean,
                 Qt::SolidLine, false, 1);

    p.setPen(plotStyle::kInk);
    p.drawText(QRectF(bounds.left(), bounds.bottom() - noteHeight, bounds.width(), noteHeight),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, note);
    p.restore();
}
