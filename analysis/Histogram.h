#pragma once

#include <vector>

// The histogram of the analysed values and the normal curve fitted to them, ready to draw.
struct Histogram
{
    // How the bin count was chosen. Freedman–Diaconis takes the bin width 2·IQR·n^(-1/3), which follows
    // the bulk of the data and is not thrown by a few outliers; when more than half the rows are equal
    // the interquartile range is zero and Sturges' count ⌈log2 n⌉ + 1 stands in. Either count is held to
    // kMinBins..kMaxBins: fewer bins show no shape, more leave most bins of a journal nearly empty.
    enum class Rule { FreedmanDiaconis, Sturges };
    static constexpr int kMinBins = 5;
    static constexpr int kMaxBins = 50;
    static constexpr int kCurvePoints = 201;

    Rule rule = Rule::FreedmanDiaconis;
    // Equal bins from the smallest to the largest value: edges.size() == counts.size() + 1. A bin holds
    // the values from its lower edge up to but not including its upper one; the last also holds the
    // largest value.
    std::vector<double> edges;
    std::vector<int> counts;
    double binWidth = 0;
    // The normal density with the analysis' mean and overall deviation, scaled to the bars
    // (density × n × bin width), at kCurvePoints equally spaced points from the lower of the first edge
    // and mean − 4σ to the higher of the last edge and mean + 4σ.
    std::vector<double> curveX;
    std::vector<double> curveY;

    bool isEmpty() const { return counts.empty(); }
};

// The histogram of values sorted ascending, with at least two distinct values, a range a double holds
// and a finite sigma > 0; an empty one otherwise.
Histogram histogramOf(const std::vector<double>& sorted, double mean, double sigma);
