#include "charts/AxisRange.h"

#include <algorithm>
#include <cmath>

AxisRange visibleRange(std::optional<AxisRange> data, AxisBound min, AxisBound max)
{
    std::optional<AxisRange> range = data;
    const auto join = [&range](double v) {
        if (range)
            *range = {std::min(range->min, v), std::max(range->max, v)};
        else
            range = AxisRange{v, v};
    };
    if (min.inUse)
        join(min.value);
    if (max.inUse)
        join(max.value);
    if (!range)
        return {0, 1};
    if (!(range->min < range->max)) {
        range->min -= 1;
        range->max += 1;
    }
    return *range;
}

double niceTickStep(double span, int maxSteps, double smallest)
{
    const double fallback = smallest > 0 ? smallest : 1;
    if (!(span > 0) || !std::isfinite(span))
        return fallback;
    maxSteps = std::max(maxSteps, 1);
    const double raw = span / maxSteps;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        // The small tolerance keeps 0.3 / 3 from counting as just above 0.1.
        if (step >= raw * (1 - 1e-9))
            break;
    }
    return std::max(step, smallest);
}

QString labelFormatForStep(double step)
{
    int decimals = 0;
    if (step > 0 && std::isfinite(step)) {
        // Decimals of the step itself: 0.25 needs 2, 0.5 needs 1, 20 needs none.
        while (decimals < 10) {
            const double scaled = step * std::pow(10.0, decimals);
            if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled)
                break;
            ++decimals;
        }
    }
    return QStringLiteral("%.%1f").arg(decimals);
}
