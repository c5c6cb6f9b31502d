#pragma once

#include <QRectF>

class QPainter;
struct CapabilityAnalysis;

// Paints the individuals and moving-range chart of an analysis into `bounds` of any painter: the
// individuals above with centre line and 3-sigma limits, points beyond a limit in red and points that
// complete a run of nine on one side of the centre in orange, with a legend; the moving ranges below
// with their centre line and upper limit. A long journal's line is drawn through the lowest and
// highest point of each pixel column, and only the marked points one by one.
void paintControlChart(QPainter& p, const QRectF& bounds, const CapabilityAnalysis& analysis);
