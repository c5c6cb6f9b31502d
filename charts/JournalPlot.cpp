#include "charts/JournalPlot.h"

#include "charts/ColumnReduction.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>
#include <QVarLengthArray>
#include <QXYSeries>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qreal kMarkerRadius = 6; // from the centre to each corner of the diamond
constexpr int kLabelPixels = 16;
// Blank on either side of a label's text: two neighbours never read as one number.
constexpr qreal kLabelGap = 2;
// Labels keep this far off the chart's edge.
constexpr qreal kEdgeInset = 1;

// A point far beyond the axes is placed this far off the chart, on its own side: the line keeps its
// direction across the plot, and every conversion to whole pixels below takes the coordinate.
constexpr qreal kFarOff = 1e6;

qreal onChart(qreal coordinate)
{
    return std::isnan(coordinate) ? -kFarOff : std::clamp(coordinate, -kFarOff, kFarOff);
}

// The whole cell or pixel a coordinate falls in, counted from `origin` in steps of `size`, held to
// 0..count - 1 before it becomes an integer.
int cellIndex(qreal coordinate, qreal origin, qreal size, int count)
{
    const qreal cell = std::floor((coordinate - origin) / size);
    return std::isnan(cell) ? 0 : int(std::clamp(cell, 0.0, qreal(count - 1)));
}

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kLabelPixels);
    return font;
}

// A label's width from its characters' advances: a label is a number (digits, a separator, a sign,
// an exponent), which the label font sets without kerning, and shaping a hundred thousand texts one by
// one would take longer than the whole redraw.
qreal labelWidth(const QString& text)
{
    // Plain numbers kept, not a font object: nothing of Qt's outlives the application at exit.
    static const std::array<qreal, 128> advances = [] {
        const QFontMetricsF metrics(labelFont());
        std::array<qreal, 128> a{};
        for (int c = 32; c < 128; ++c)
            a[std::size_t(c)] = metrics.horizontalAdvance(QChar(c));
        return a;
    }();
    qreal width = 0;
    for (const QChar c : text) {
        if (c.unicode() >= advances.size())
            return QFontMetricsF(labelFont()).horizontalAdvance(text);
        width += advances[c.unicode()];
    }
    return width;
}

// The height of a label's box: its line without the leading, in whole pixels.
qreal labelHeight()
{
    const QFontMetricsF metrics(labelFont());
    return std::ceil(metrics.ascent() + metrics.descent());
}

// The places for a label of `size` by the diamond centred at `at`, best first, all within `area`:
// centred above the diamond, its bottom edge on the diamond's top corner, or below it, its top edge on
// the bottom corner, when there is no room above; with `anySide` below, to the right and to the left as
// well, wherever they fit. Above and below are moved sideways into the area at its edges.
QVarLengthArray<QRectF, 4> labelPlaces(QPointF at, QSizeF size, const QRectF& area, bool anySide)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal centred = std::clamp(at.x() - w / 2, area.left(), std::max(area.left(), area.right() - w));
    const qreal middle = std::clamp(at.y() - h / 2, area.top(), std::max(area.top(), area.bottom() - h));
    const QRectF above(centred, at.y() - kMarkerRadius - h, w, h);
    const QRectF sides[] = {
        above,
        QRectF(centred, at.y() + kMarkerRadius, w, h),
        QRectF(at.x() + kMarkerRadius, middle, w, h),
        QRectF(at.x() - kMarkerRadius - w, middle, w, h),
    };
    QVarLengthArray<QRectF, 4> places;
    for (std::size_t k = 0; k < (anySide ? 4 : 2) && (anySide || places.isEmpty()); ++k)
        if (area.contains(sides[k]))
            places.append(sides[k]);
    if (places.isEmpty()) // a chart too small for a label anywhere by its diamond: as near above as it can
        places.append(above.translated(
            0, std::clamp(above.top(), area.top(), std::max(area.top(), area.bottom() - h)) - above.top()));
    return places;
}

// Whether the segment from a to b passes through the box (clipped against it, Liang-Barsky).
bool crosses(QPointF a, QPointF b, const QRectF& box)
{
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double p[4] = {-d[0], d[0], -d[1], d[1]};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
        } else if (p[k] < 0) {
            t0 = std::max(t0, q[k] / p[k]);
        } else {
            t1 = std::min(t1, q[k] / p[k]);
        }
    }
    return t0 < t1;
}

// The boxes placed so far, filed under the cells of a grid whose cells are at least as large as any
// box: a box meets at most four cells, and a new one is checked only against the boxes filed there,
// of which few fit in a cell. Placing labels thus costs the same per point however many there are.
class Occupancy
{
public:
    Occupancy(const QRectF& area, QSizeF cell)
        : m_area(area), m_cell(std::max<qreal>(cell.width(), 1), std::max<qreal>(cell.height(), 1)),
          m_columns(std::max(1, int(std::ceil(area.width() / m_cell.width())))),
          m_rows(std::max(1, int(std::ceil(area.height() / m_cell.height())))),
          m_cells(std::size_t(m_columns) * std::size_t(m_rows))
    {}

    bool isFree(const QRectF& box) const
    {
        bool free = true;
        forCells(box, [&](const std::vector<QRectF>& cell) {
            free = free && std::none_of(cell.begin(), cell.end(),
                                        [&](const QRectF& other) { return other.intersects(box); });
        });
        return free;
    }

    void take(const QRectF& box)
    {
        forCells(box, [&](std::vector<QRectF>& cell) { cell.push_back(box); });
    }

private:
    int column(qreal x) const { return cellIndex(x, m_area.left(), m_cell.width(), m_columns); }
    int row(qreal y) const { return cellIndex(y, m_area.top(), m_cell.height(), m_rows); }

    template <class Self, class F> static void visit(Self& self, const QRectF& box, F&& f)
    {
        for (int r = self.row(box.top()); r <= self.row(box.bottom()); ++r)
            for (int c = self.column(box.left()); c <= self.column(box.right()); ++c)
                f(self.m_cells[std::size_t(r) * std::size_t(self.m_columns) + std::size_t(c)]);
    }
    template <class F> void forCells(const QRectF& box, F&& f) const { visit(*this, box, f); }
    template <class F> void forCells(const QRectF& box, F&& f) { visit(*this, box, f); }

    QRectF m_area;
    QSizeF m_cell;
    int m_columns;
    int m_rows;
    std::vector<std::vector<QRectF>> m_cells;
};

// How many diamond centres lie in a rectangle, from a table of running sums over the pixels of the
// labels' area: built once per paint, answered in constant time however many points there are.
class DiamondCounts
{
public:
    DiamondCounts(const QRectF& area, const std::vector<QPointF>& centres)
        : m_origin(area.topLeft()), m_width(std::max(1, int(std::ceil(area.width())))),
          m_height(std::max(1, int(std::ceil(area.height())))),
          m_sums(std::size_t(m_width + 1) * std::size_t(m_height + 1), 0)
    {
        for (const QPointF& c : centres) {
            const QPoint p = pixel(c);
            if (p.x() >= 0 && p.x() < m_width && p.y() >= 0 && p.y() < m_height)
                ++at(p.x() + 1, p.y() + 1);
        }
        for (int y = 1; y <= m_height; ++y)
            for (int x = 1; x <= m_width; ++x)
                at(x, y) += at(x - 1, y) + at(x, y - 1) - at(x - 1, y - 1);
    }

    // The diamonds within `box` widened by `margin`, not counting the one centred at `own`.
    quint32 othersNear(const QRectF& box, qreal margin, QPointF own) const
    {
        const QPoint from = pixel(box.topLeft() - QPointF(margin, margin));
        const QPoint to = pixel(box.bottomRight() + QPointF(margin, margin));
        const int x0 = std::max(from.x(), 0), y0 = std::max(from.y(), 0);
        const int x1 = std::min(to.x(), m_width - 1), y1 = std::min(to.y(), m_height - 1);
        if (x0 > x1 || y0 > y1)
            return 0;
        const quint32 all = at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0);
        const QPoint o = pixel(own);
        const bool ownInside = o.x() >= x0 && o.x() <= x1 && o.y() >= y0 && o.y() <= y1;
        return all - (ownInside ? 1 : 0);
    }

private:
    // A pixel off the area by one at most: the callers clip to the area themselves.
    QPoint pixel(QPointF p) const
    {
        return QPoint(cellIndex(p.x(), m_origin.x() - 1, 1, m_width + 2) - 1,
                      cellIndex(p.y(), m_origin.y() - 1, 1, m_height + 2) - 1);
    }
    quint32& at(int x, int y) { return m_sums[std::size_t(y) * std::size_t(m_width + 1) + std::size_t(x)]; }
    quint32 at(int x, int y) const
    {
        return m_sums[std::size_t(y) * std::size_t(m_width + 1) + std::size_t(x)];
    }

    QPointF m_origin;
    int m_width;
    int m_height;
    std::vector<quint32> m_sums;
};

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
        return {onChart(plot.left() + (value.x() - xMin) * xScale),
                onChart(plot.top() + (value.y() - yMin) * -yScale + plot.height())};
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
    const int fx = cellIndex(fraction.x() * kSteps, 0, 1, kSteps);
    const int fy = cellIndex(fraction.y() * kSteps, 0, 1, kSteps);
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
{
    setAcceptHoverEvents(true);
}

void JournalPlot::append(const QColor& color, const QString& label, bool outOfBand)
{
    const float width = float(labelWidth(label));
    m_widestLabel = std::max(m_widestLabel, qreal(width));
    m_marks.push_back({color.rgba(), outOfBand, width, label});
}

void JournalPlot::removeLast()
{
    if (!m_marks.empty())
        m_marks.pop_back();
    // The widest label may have gone with it; a little more room around the plot is harmless.
    if (m_marks.empty())
        m_widestLabel = 0;
}

void JournalPlot::clear()
{
    m_marks.clear();
    m_widestLabel = 0;
    setToolTip(QString());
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
        out << m.label;
    return out;
}

bool JournalPlot::drawable() const
{
    // Axes a double cannot span (rows of 1e308 and -1e308) place no point anywhere.
    const auto spans = [](const QValueAxis* axis) {
        return axis->max() > axis->min() && std::isfinite(axis->max() - axis->min());
    };
    return !m_chart->plotArea().isEmpty() && spans(m_xAxis) && spans(m_yAxis);
}

QRectF JournalPlot::bounds() const
{
    // The chart, within which the labels stay, and the plot with room for the diamonds on its edges.
    const qreal room = kMarkerRadius + 1;
    return m_chart->rect().united(m_chart->plotArea().adjusted(-room, -room, room, room));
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
    if (!drawable())
        return {};
    const QRectF plot = m_chart->plotArea();
    // Columns of one device pixel: the line is thinned anew for every paint, on the device it is for.
    const double ratio = std::max(1.0, double(devicePixelRatio));
    const ColumnMapping mapping{m_xAxis->min(), m_xAxis->max(), plot.left() * ratio, plot.width() * ratio};
    QList<QPointF> line = reduceToColumns(m_points->points(), mapping);
    const Placement place(plot, m_xAxis, m_yAxis);
    for (QPointF& p : line)
        p = place(p);
    return line;
}

std::vector<JournalPlot::Placed> JournalPlot::placeLabels(const QList<QPointF>& points,
                                                          const Placement& place) const
{
    std::vector<Placed> placed;
    const qsizetype n = std::min(points.size(), qsizetype(m_marks.size()));
    const QRectF area = m_chart->rect().adjusted(kEdgeInset, kEdgeInset, -kEdgeInset, -kEdgeInset);
    if (n == 0 || area.isEmpty())
        return placed;
    std::vector<QPointF> centres(static_cast<std::size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        centres[std::size_t(i)] = place(points[i]);
    const DiamondCounts diamonds(area, centres);
    const qreal height = labelHeight();
    Occupancy taken(area, QSizeF(m_widestLabel + 2 * kLabelGap, height));
    // A diamond whose corner only grazes a label's box hides nothing of it.
    const qreal reach = kMarkerRadius - 1;
    // The line as a paint strokes it, a few points per pixel column whatever the journal's length,
    // their x never decreasing: a box is checked against the few segments across its width.
    const QList<QPointF> line = linePoints(1);
    const auto linesAcross = [&](const QRectF& box) {
        const auto byX = [](const QPointF& p, qreal x) { return p.x() < x; };
        auto from = std::lower_bound(line.cbegin(), line.cend(), box.left(), byX);
        const auto to = std::lower_bound(from, line.cend(), box.right(), byX);
        if (from != line.cbegin())
            --from;
        int count = 0;
        for (auto it = from; it != to && it + 1 != line.cend(); ++it)
            count += crosses(*it, *(it + 1), box) ? 1 : 0;
        return count;
    };

    // A label shows only where it overlaps no label already placed. Other labels show only above their
    // diamond (below it at the chart's top edge), and only where they cover no other diamond: in a
    // dense stretch of the journal a label over the points is neither readable nor clearly theirs.
    // The last point's label and those of the points outside the band show wherever there is room by
    // their diamond: above, below, right or left, in that order, the first place that covers no other
    // diamond, or else the one that covers fewest. A point outside the band usually tops a spike of
    // the line, often at the plot's edge, so its label keeps off the line and off the plot's frame as
    // well, crossing as few lines as it can where it cannot.
    const auto tryPlace = [&](qsizetype i, bool mustShow) {
        const Mark& mark = m_marks[std::size_t(i)];
        const QPointF at = centres[std::size_t(i)];
        // What the label would cover there: a diamond counts as much as three strokes of the line.
        const auto covered = [&](const QRectF& box) {
            int cost = 3 * int(std::min<quint32>(diamonds.othersNear(box, reach, at), 1000));
            if (mark.outOfBand) {
                const QRectF text = box.adjusted(kLabelGap, 1, -kLabelGap, -1);
                const bool onFrame = text.intersects(place.plot) && !place.plot.contains(text);
                cost += linesAcross(text) + (onFrame ? 1 : 0);
            }
            return cost;
        };
        const auto places = labelPlaces(at, QSizeF(mark.width + 2 * kLabelGap, height), area, mustShow);
        const QRectF* chosen = nullptr;
        int least = 0;
        for (const QRectF& box : places) {
            if (chosen && least == 0)
                break;
            const int cost = covered(box);
            if ((mustShow || cost == 0) && (!chosen || cost < least) && taken.isFree(box)) {
                chosen = &box;
                least = cost;
            }
        }
        if (chosen) {
            taken.take(*chosen);
            placed.push_back({int(i), *chosen});
        }
    };
    tryPlace(n - 1, true);
    for (qsizetype i = n - 2; i >= 0; --i)
        if (m_marks[std::size_t(i)].outOfBand)
            tryPlace(i, true);
    for (qsizetype i = n - 2; i >= 0; --i)
        if (!m_marks[std::size_t(i)].outOfBand)
            tryPlace(i, false);
    return placed;
}

QList<JournalLabel> JournalPlot::placedLabels() const
{
    if (!drawable())
        return {};
    QList<JournalLabel> out;
    for (const Placed& p : placeLabels(m_points->points(), Placement(m_chart->plotArea(), m_xAxis, m_yAxis)))
        out.append({p.row, m_marks[std::size_t(p.row)].label, p.box});
    return out;
}

QString JournalPlot::labelAt(const QPointF& at) const
{
    if (!drawable())
        return {};
    const Placement place(m_chart->plotArea(), m_xAxis, m_yAxis);
    const QList<QPointF> points = m_points->points();
    const qsizetype n = std::min(points.size(), qsizetype(m_marks.size()));
    // The points whose diamonds reach across `at` sideways; the points' x never decreases.
    const double from = place.xMin + (at.x() - kMarkerRadius - place.plot.left()) / place.xScale;
    const double to = place.xMin + (at.x() + kMarkerRadius - place.plot.left()) / place.xScale;
    const auto begin = points.cbegin();
    const auto first =
        std::lower_bound(begin, begin + n, from, [](const QPointF& p, double x) { return p.x() < x; });
    auto last = std::upper_bound(first, begin + n, to, [](double x, const QPointF& p) { return x < p.x(); });
    // A later diamond is drawn over the earlier ones.
    while (last != first) {
        --last;
        const QPointF centre = place(*last);
        if (std::abs(centre.x() - at.x()) + std::abs(centre.y() - at.y()) <= kMarkerRadius)
            return m_marks[std::size_t(last - begin)].label;
    }
    return {};
}

void JournalPlot::showToolTipFor(const QGraphicsSceneHoverEvent* event)
{
    const QString text = labelAt(event->pos());
    if (text == toolTip())
        return;
    // The scene shows it when the mouse rests; one already up follows the mouse to another diamond.
    setToolTip(text);
    if (QToolTip::isVisible()) {
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->screenPos(), text);
    }
}

void JournalPlot::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    showToolTipFor(event);
}

void JournalPlot::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    showToolTipFor(event);
}

void JournalPlot::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    setToolTip(QString());
}

void JournalPlot::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_marks.empty() || !drawable())
        return;
    const Placement place(m_chart->plotArea(), m_xAxis, m_yAxis);
    const QList<QPointF> points = m_points->points();

    // The line within the plot, as the chart clips its series.
    const QList<QPointF> line = linePoints(painter->device()->devicePixelRatio());
    painter->save();
    painter->setClipRect(place.plot, Qt::IntersectClip);
    painter->setPen(m_points->pen());
    painter->setBrush(Qt::NoBrush);
    // Segment by segment, as the chart draws a solid line: one path of thousands of overlapping
    // segments is filled far more slowly.
    for (qsizetype i = 1; i < line.size(); ++i)
        painter->drawLine(line[i - 1], line[i]);
    painter->restore();

    // The diamonds, then the labels over all of them.
    paintMarkers(painter, points, place);
    painter->setFont(labelFont());
    painter->setPen(Qt::black);
    for (const Placed& p : placeLabels(points, place)) {
        QStaticText text(m_marks[std::size_t(p.row)].label);
        text.setTextFormat(Qt::PlainText);
        painter->drawStaticText(QPointF(p.box.left() + kLabelGap, p.box.top()), text);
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
