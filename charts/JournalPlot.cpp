#include "charts/JournalPlot.h"

#include "charts/ColumnReduction.h"

#include <QChart>
#include <QFontMetricsF>
#include <QPainter>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kMarkerRadius = 6; // from the centre to each corner of the diamond
constexpr int kLabelPixels = 16;

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kLabelPixels);
    return font;
}

// The height of a label's box: its line without the leading, in whole pixels.
qreal labelHeight()
{
    const QFontMetricsF metrics(labelFont());
    return std::ceil(metrics.ascent() + metrics.descent());
}

} // namespace

// Values to the chart's coordinates, as the chart places its own series.
struct JournalPlot::Placement
{
    QRectF plot;
    double xMin, yMin, xScale, yScale;

    Placement(const QRectF& plotArea, const QValueAxis* x, const QValueAxis* y)
        : plot(plotArea), xMin(x->min()), yMin(y->min()), xScale(plotArea.width() / (x->max() - x->min())),
          yScale(plotArea.height() / (y->max() - y->min()))
    {}

    QPointF operator()(const QPointF& value) const
    {
        return {plot.left() + (value.x() - xMin) * xScale,
                plot.top() + (value.y() - yMin) * -yScale + plot.height()};
    }
};

void MarkerSprites::setRatio(qreal ratio)
{
    if (ratio != m_ratio) {
        m_sprites.clear();
        m_ratio = ratio;
    }
}

const MarkerSprites::Sprite& MarkerSprites::sprite(QRgb color, QPointF fraction)
{
    const int fx = std::clamp(int(fraction.x() * kSteps), 0, kSteps - 1);
    const int fy = std::clamp(int(fraction.y() * kSteps), 0, kSteps - 1);
    const quint64 key = (quint64(color) << 16) | quint64(fx * kSteps + fy);
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return it->second;

    // The diamond centred at (c + fraction) device pixels of an image with room for its corners.
    const qreal r = kMarkerRadius * m_ratio;
    const int c = int(std::ceil(r)) + 1;
    const QPointF at(c + (fx + 0.5) / kSteps, c + (fy + 0.5) / kSteps);
    QImage image(2 * c + 2, 2 * c + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color));
        const QPointF corners[4] = {
            {at.x(), at.y() - r}, {at.x() + r, at.y()}, {at.x(), at.y() + r}, {at.x() - r, at.y()}};
        p.drawConvexPolygon(corners, 4);
    }
    image.setDevicePixelRatio(m_ratio);
    return m_sprites.emplace(key, Sprite{std::move(image), QPoint(c, c)}).first->second;
}

JournalPlot::JournalPlot(QChart* chart, const QXYSeries* points, const QValueAxis* xAxis,
                         const QValueAxis* yAxis)
    : QGraphicsItem(chart), m_chart(chart), m_points(points), m_xAxis(xAxis), m_yAxis(yAxis)
{}

void JournalPlot::append(const QColor& color, const QString& label)
{
    QStaticText text(label);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), labelFont());
    m_widestLabel = std::max(m_widestLabel, text.size().width());
    m_marks.push_back({color.rgba(), std::move(text)});
}

void JournalPlot::clear()
{
    m_marks.clear();
    m_widestLabel = 0;
}

QList<QColor> JournalPlot::colors() const
{
    QList<QColor> out;
    for (const Mark& m : m_marks)
        out << QColor::fromRgba(m.color);
    return out;
}

QStringList JournalPlot::labels() const
{
    QStringList out;
    for (const Mark& m : m_marks)
        out << m.label.text();
    return out;
}

QRectF JournalPlot::bounds() const
{
    // The plot, and room for the marks of points on its edges.
    const qreal side = std::max(kMarkerRadius, m_widestLabel / 2) + 1;
    const qreal above = kMarkerRadius + labelHeight() + 1;
    return m_chart->plotArea().adjusted(-side, -above, side, kMarkerRadius + 1);
}

void JournalPlot::refresh()
{
    const QRectF b = bounds();
    if (b != m_bounds) {
        prepareGeometryChange();
        m_bounds = b;
    }
    update();
}

QRectF JournalPlot::boundingRect() const
{
    return m_bounds;
}

QList<QPointF> JournalPlot::linePoints(qreal devicePixelRatio) const
{
    const QRectF plot = m_chart->plotArea();
    if (plot.isEmpty() || m_xAxis->max() <= m_xAxis->min() || m_yAxis->max() <= m_yAxis->min())
        return {};
    // Columns of one device pixel: the line is thinned anew for every paint, on the device it is for.
    const double ratio = std::max(1.0, double(devicePixelRatio));
    const ColumnMapping mapping{m_xAxis->min(), m_xAxis->max(), plot.left() * ratio, plot.width() * ratio};
    QList<QPointF> line = reduceToColumns(m_points->points(), mapping);
    const Placement place(plot, m_xAxis, m_yAxis);
    for (QPointF& p : line)
        p = place(p);
    return line;
}

void JournalPlot::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF plot = m_chart->plotArea();
    if (m_marks.empty() || plot.isEmpty() || m_xAxis->max() <= m_xAxis->min() ||
        m_yAxis->max() <= m_yAxis->min())
        return;
    const Placement place(plot, m_xAxis, m_yAxis);
    const QList<QPointF> points = m_points->points();
    const qsizetype n = std::min(points.size(), qsizetype(m_marks.size()));

    // The line within the plot, as the chart clips its series.
    const QList<QPointF> line = linePoints(painter->device()->devicePixelRatio());
    painter->save();
    painter->setClipRect(plot, Qt::IntersectClip);
    painter->setPen(m_points->pen());
    painter->setBrush(Qt::NoBrush);
    // Segment by segment, as the chart draws a solid line: one path of thousands of overlapping
    // segments is filled far more slowly.
    for (qsizetype i = 1; i < line.size(); ++i)
        painter->drawLine(line[i - 1], line[i]);
    painter->restore();

    // The diamonds, then the labels over all of them.
    paintMarkers(painter, points, place);
    // Each label centred over its diamond, its box's bottom edge on the diamond's top corner.
    painter->setFont(labelFont());
    painter->setPen(Qt::black);
    const qreal height = labelHeight();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF at = place(points[i]);
        const QStaticText& label = m_marks[std::size_t(i)].label;
        painter->drawStaticText(QPointF(at.x() - label.size().width() / 2, at.y() - height - kMarkerRadius),
                                label);
    }
}

void JournalPlot::paintMarkers(QPainter* painter, const QList<QPointF>& points, const Placement& place)
{
    const qsizetype n = std::min(points.size(), qsizetype(m_marks.size()));
    const QTransform transform = painter->transform();
    const qreal ratio = painter->device()->devicePixelRatio();
    if (transform.type() > QTransform::TxTranslate) {
        // Scaled or turned: filled one by one.
        painter->setPen(Qt::NoPen);
        for (qsizetype i = 0; i < n; ++i) {
            painter->setBrush(QColor::fromRgba(m_marks[std::size_t(i)].color));
            const QPointF at = place(points[i]);
            const QPointF corners[4] = {{at.x(), at.y() - kMarkerRadius},
                                        {at.x() + kMarkerRadius, at.y()},
                                        {at.x(), at.y() + kMarkerRadius},
                                        {at.x() - kMarkerRadius, at.y()}};
            painter->drawConvexPolygon(corners, 4);
        }
        return;
    }
    // In device pixels, where the copies go.
    m_sprites.setRatio(ratio);
    painter->save();
    painter->resetTransform();
    const QPointF offset(transform.dx(), transform.dy());
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF device = (place(points[i]) + offset) * ratio;
        const QPointF whole(std::floor(device.x()), std::floor(device.y()));
        const MarkerSprites::Sprite& sprite = m_sprites.sprite(m_marks[std::size_t(i)].color, device - whole);
        painter->drawImage((whole - QPointF(sprite.anchor)) / ratio, sprite.image);
    }
    painter->restore();
}
