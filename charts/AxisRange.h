#pragma once

#include <QString>
#include <optional>

// One end of an axis range that the program may fix: when in use, the visible range reaches at least
// to it; when not, that end follows the data.
struct AxisBound
{
    bool inUse = false;
    double value = 0;
};

struct AxisRange
{
    double min = 0;
    double max = 0;
    bool operator==(const AxisRange&) const = default;
};

// What an axis shows: the data's extent joined with the bounds in use. A range of zero height is
// widened by 1 on each side, so a flat track still sits in the middle of the plot. With neither data
// nor a bound the axis shows 0 to 1.
AxisRange visibleRange(std::optional<AxisRange> data, AxisBound min, AxisBound max);

// A round distance between axis marks (1, 2 or 5 times a power of ten) that splits `span` into at
// most `maxSteps` steps; at least `smallest`. A span that is not positive gives `smallest`, or 1.
double niceTickStep(double span, int maxSteps, double smallest = 0);

// The fixed-decimals label format that shows every multiple of `step` exactly: "%.0f" for 5,
// "%.2f" for 0.25. The charting module prints nothing for %g once it localizes numbers, so axis
// labels always use a fixed number of decimals.
QString labelFormatForStep(double step);
