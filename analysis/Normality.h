#pragma once

#include <vector>

// The Anderson–Darling test of the values against a normal distribution whose mean and deviation are
// estimated from them. It weighs the tails, which is where the expected share out of tolerance comes
// from: a small p-value says the normal model's parts per million are not to be trusted.
struct NormalityTest
{
    // Below this many values the small-sample modification and its p-value are not defined.
    static constexpr int kMinCount = 8;

    bool valid = false;
    double a2 = 0;
    // A² (1 + 0.75/n + 2.25/n²), the statistic the p-value is read from.
    double a2Adjusted = 0;
    double pValue = 0;
};

// The test on values sorted ascending with their mean and sample standard deviation (n − 1); not valid
// for fewer than kMinCount values or sigma not above zero.
NormalityTest andersonDarling(const std::vector<double>& sorted, double mean, double sigma);

// The p-value of an adjusted statistic by D'Agostino and Stephens' (1986, Table 4.9) piecewise
// approximation for the normal case with both parameters estimated. Beyond A*² = 13 it is below 5e-31,
// and 0 is returned.
double andersonDarlingPValue(double a2Adjusted);
