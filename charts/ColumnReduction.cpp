#include "charts/ColumnReduction.h"

#include <algorithm>
#include <array>
#include <cmath>

QList<QPointF> reduceToColumns(const std::vector<float>& values, const ColumnMapping& mapping)
{
    const std::size_t n = values.size();
    QList<QPointF> points;
    const auto point = [&values](std::size_t i) { return QPointF(double(i + 1), double(values[i])); };
    if (!mapping.isValid()) {
        points.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            points.append(point(i));
        return points;
    }

    const double scale = mapping.width / (mapping.xMax - mapping.xMin);
    const auto column = [&](std::size_t i) {
        return std::floor(mapping.left + (double(i + 1) - mapping.xMin) * scale);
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
            if (values[last] < values[lowest])
                lowest = last;
            if (values[last] > values[highest])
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
