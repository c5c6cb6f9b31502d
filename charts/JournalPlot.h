#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QStaticText>
#include <QStringList>
#include <unordered_map>
#include <vector>

class QChart;
class QValueAxis;
class QXYSeries;

// The journal chart's diamonds, each drawn once per colour and position within a device pixel (in
// quarters of a pixel) and then copied: filling thousands of antialiased polygons at every paint costs
// more than all the rest of a long journal's chart.
class MarkerSprites
{
public:
    struct Sprite
    {
        QImage image;
        // Drawn with this device pixel of the image on the one that holds the diamond's centre.
        QPoint anchor;
    };

    // Forgets every sprite when the ratio of device pixels changes.
    void setRatio(qreal ratio);
    // The diamond of this colour whose centre lies `fraction` (0..1 each way) into a device pixel.
    const Sprite& sprite(QRgb color, QPointF fraction);

private:
    static constexpr int kSteps = 4;
    qreal m_ratio = 1;
    std::unordered_map<quint64, Sprite> m_sprites;
};

// What the journal chart draws for its rows, as one item over the chart's plot: the line through the
// points in their order, a diamond on every point filled with the point's colour, and the point's
// label above it. The points and the line's pen are those of a series that is only read and never
// handed to the chart; everything is placed through the chart's axes when it is painted.
//
// A row added to a long journal widens the point axis and so moves every point. The chart's own line
// series strokes its whole path again at every change, and a graphics item per mark has to be moved
// one by one; here an added row costs one label's layout, and a paint strokes only the first, lowest,
// highest and last point of each pixel column, which draws the same line.
class JournalPlot : public QGraphicsItem
{
public:
    JournalPlot(QChart* chart, const QXYSeries* points, const QValueAxis* xAxis, const QValueAxis* yAxis);

    // The mark of the series' next point.
    void append(const QColor& color, const QString& label);
    void clear();
    QList<QColor> colors() const;
    QStringList labels() const;

    // To be called when the points, the axes' ranges or the plot area have changed.
    void refresh();

    // The line as it is painted now on a device with this pixel ratio, in the chart's coordinates.
    QList<QPointF> linePoints(qreal devicePixelRatio) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct Mark
    {
        QRgb color;
        QStaticText label;
    };

    struct Placement;

    QRectF bounds() const;
    void paintMarkers(QPainter* painter, const QList<QPointF>& points, const Placement& place);

    QChart* m_chart;
    const QXYSeries* m_points;
    const QValueAxis* m_xAxis;
    const QValueAxis* m_yAxis;
    std::vector<Mark> m_marks;
    qreal m_widestLabel = 0;
    QRectF m_bounds;
    MarkerSprites m_sprites;
};
