#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QRectF>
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

// A value label as the chart paints it: the row (from 0), its text, and its box in the chart's
// coordinates, which is the text with a small gap on either side. No two boxes overlap.
struct JournalLabel
{
    int row = 0;
    QString text;
    QRectF box;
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
//
// Labels are shown while they fit. Where they would run into each other, the last point's label goes
// first, then those of the points outside the band, then the others from the newest back, each only
// where it overlaps none already placed; a label that would leave the chart is moved inside, below its
// diamond when there is no room above. The value of any point shows as the tooltip of its diamond.
class JournalPlot : public QGraphicsItem
{
public:
    JournalPlot(QChart* chart, const QXYSeries* points, const QValueAxis* xAxis, const QValueAxis* yAxis);

    // The mark of the series' next point; a point outside the band keeps its label before others.
    void append(const QColor& color, const QString& label, bool outOfBand);
    void removeLast();
    void clear();
    QList<QColor> colors() const;
    QStringList labels() const;

    // To be called when the points, the axes' ranges or the chart's layout have changed.
    void refresh();

    // The line as it is painted now on a device with this pixel ratio, in the chart's coordinates.
    QList<QPointF> linePoints(qreal devicePixelRatio) const;
    // The labels a paint draws at the chart's present layout, in no particular order.
    QList<JournalLabel> placedLabels() const;
    // The label of the point whose diamond holds `at` (chart's coordinates), the one drawn on top where
    // diamonds overlap; empty when there is none.
    QString labelAt(const QPointF& at) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    // Kept for every row of a journal that can run to a hundred thousand: the text only, laid out when
    // its label is placed.
    struct Mark
    {
        QRgb color;
        bool outOfBand;
        float width; // of the label's text
        QString label;
    };

    struct Placement;
    struct Placed
    {
        int row;
        QRectF box;
    };

    bool drawable() const;
    QRectF bounds() const;
    std::vector<Placed> placeLabels(const QList<QPointF>& points, const Placement& place) const;
    void paintMarkers(QPainter* painter, const QList<QPointF>& points, const Placement& place);
    void showToolTipFor(const QGraphicsSceneHoverEvent* event);

    QChart* m_chart;
    const QXYSeries* m_points;
    const QValueAxis* m_xAxis;
    const QValueAxis* m_yAxis;
    std::vector<Mark> m_marks;
    qreal m_widestLabel = 0;
    QRectF m_bounds;
    MarkerSprites m_sprites;
};
