#include "analysis/Histogram.h"

#include "analysis/NormalDistribution.h"

#include <algorithm>
#include <cmath>

namespace {

// The p-quantile of sorted values, interpolated between the two order statistics around (n − 1)·p.
// Past the middle of the step it interpolates down from the upper one, which keeps the result between
// the two even when they are far apart in magnitude.
double quantile(const std::vector<double>& sorted, double p)
{
    const double at = p * double(sorted.size() - 1);
    const double below = std::floor(at);
    const double t = at - below;
    const auto i = std::size_t(below);
    if (i + 1 >= sorted.size())
        return sorted.back();
    const double a = sorted[i];
    const double b = sorted[i + 1];
    const double d = b - a;
    return t >= 0.5 ? b - d * (1 - t) : a + d * t;
}

int binCount(const std::vector<double>& sorted, Histogram::Rule& rule)
{
    const double n = double(sorted.size());
    const double range = sorted.back() - sorted.front();
    const double width = 2.0 * (quantile(sorted, 0.75) - quantile(sorted, 0.25)) * std::pow(n, -1.0 / 3.0);
    double count;
    if (width > 0) {
        rule = Histogram::Rule::FreedmanDiaconis;
        count = std::ceil(range / width);
    } else {
        rule = Histogram::Rule::Sturges;
        count = std::ceil(std::log2(n) + 1.0);
    }
    // A range or width no double holds makes the quotient no number; no count is made of it.
    if (std::isnan(count))
        return Histogram::kMaxBins;
    return int(std::clamp(count, double(Histogram::kMinBins), double(Histogram::kMaxBins)));
}

} // namespace

Histogram histogramOf(const std::vector<double>& sorted, double mean, double sigma)
{
    Histogram h;
    if (sorted.size() < 2 || !(sorted.back() > sorted.front()) || !(sigma > 0) ||
        !std::isfinite(sorted.back() - sorted.front()) || !std::isfinite(sigma))
        return h;
    const int bins = binCount(sorted, h.rule);
    const double first = sorted.front();
    const double last = sorted.back();
    h.binWidth = (last - first) / bins;
    h.edges.resize(std::size_t(bins) + 1);
    for (int i = 0; i < bins; ++i)
        h.edges[std::size_t(i)] = double(i) * h.binWidth + first;
    h.edges.back() = last;

    // One walk over the sorted values: each bin takes the run below its upper edge.
    h.counts.assign(std::size_t(bins), 0);
    std::size_t v = 0;
    for (int b = 0; b + 1 < bins; ++b) {
        const std::size_t start = v;
        while (v < sorted.size() && sorted[v] < h.edges[std::size_t(b) + 1])
            ++v;
        h.counts[std::size_t(b)] = int(v - start);
    }
    h.counts.back() = int(sorted.size() - v);

    const double from = std::min(h.edges.front(), mean - 4 * sigma);
    const double to = std::max(h.edges.back(), mean + 4 * sigma);
    const double step = (to - from) / (Histogram::kCurvePoints - 1);
    const double scale = double(sorted.size()) * h.binWidth / sigma;
    h.curveX.resize(Histogram::kCurvePoints);
    h.curveY.resize(Histogram::kCurvePoints);
    for (int i = 0; i < Histogram::kCurvePoints; ++i) {
        const double x = i + 1 == Histogram::kCurvePoints ? to : double(i) * step + from;
        h.curveX[std::size_t(i)] = x;
        h.curveY[std::size_t(i)] = scale * normalDensity((x - mean) / sigma);
    }
    return h;
}
