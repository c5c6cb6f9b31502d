#pragma once

#include <vector>

// Sorts values (no NaN) ascending. A long column goes by radix on the values' bits, a few linear passes
// where a comparison sort of 100,000 values would take most of the analysis' time; digits that every
// value shares, such as the sign and exponent of a column of torques, are not sorted at all.
void sortValues(std::vector<double>& values);
