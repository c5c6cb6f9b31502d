#pragma once

#include <QList>
#include <QPointF>
#include <vector>

// Where the points of a track land across the plot, in device pixels: x = xMin lies at `left`,
// x = xMax at `left + width`.
struct ColumnMapping
{
    double xMin = 0;
    double xMax = 1;
    double left = 0;
    double width = 0;

    bool isValid() const { return width > 0 && xMax > xMin; }
};

// The points (k, values[k - 1]), k = 1..N, thinned to what a line through all of them draws: in every
// pixel column only the first, the lowest, the highest and the last point of that column, in their
// order. The line still reaches the same lowest and highest pixel in each column and joins the
// columns as before, so the picture is the same while the charting module strokes a few thousand
// points instead of 150000. An invalid mapping keeps every point.
QList<QPointF> reduceToColumns(const std::vector<float>& values, const ColumnMapping& mapping);

// The same for points given whole, whose x never decreases from one point to the next.
QList<QPointF> reduceToColumns(const QList<QPointF>& points, const ColumnMapping& mapping);
