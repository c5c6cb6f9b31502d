#include "charts/ColumnReduction.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// `x(i)` must not decrease with i.
template <class X, class Y, class Point>
QList<QPointF> reduce(std::size_t n, X x, Y y, Point point, const ColumnMapping& mapping)
{
    QList<QPointF> points;
    if (!mapping.isValid()) {
        points.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            points.append(point(i));
        return points;
    }

    const double scale = mapping.width / (mapping.xMax - mapping.xMin);
    const auto column = [&](std::size_t i) {
        return std::floor(mapping.left + (x(i) - mapping.xMin) * scale);
    };
    points.reserve(qsizetype(std::min<double>(double(n), 4 * (mapping.width + 2))));

    std::size_t first = 0;
    while (first < n) {
        const double col = column(first);
        std::size_t last = first;
        std::size_t lowest = first;
        std::size_t highest = first;
        while (last + 1 < n && column(last + 1) == col) {
            ++last;
            if (y(last) < y(lowest))
                lowest = last;
            if (y(last) > y(highest))
                highest = last;
        }
        std::array<std::size_t, 4> keep{first, lowest, highest, last};
        std::sort(keep.begin(), keep.end());
        const auto end = std::unique(keep.begin(), keep.end());
        for (auto it = keep.begin(); it != end; ++it)
            points.append(point(*it));
        first = last + 1;
    }
    return points;
}

} // namespace

QList<QPointF> reduceToColumns(const std::vector<float>& values, const ColumnMapping& mapping)
{
    return reduce(
        values.size(), [](std::size_t i) { return double(i + 1); },
        [&values](std::size_t i) { return values[i]; },
        [&values](std::size_t i) { return QPointF(double(i + 1), double(values[i])); }, mapping);
}

QList<QPointF> reduceToColumns(const QList<QPointF>& points, const ColumnMapping& mapping)
{
    return reduce(
        std::size_t(points.size()), [&points](std::size_t i) { return points[qsizetype(i)].x(); },
        [&points](std::size_t i) { return points[qsizetype(i)].y(); },
        [&points](std::size_t i) { return points[qsizetype(i)]; }, mapping);
}
