#pragma once

#include <QString>
#include <limits>
#include <vector>

// What the analysis tab analyses: a column of values in journal order (NaN for a row that holds no
// number), the tolerance band (NaN for a limit that does not read), and what the values are.
struct AnalysisSource
{
    std::vector<double> values;
    double lo = std::numeric_limits<double>::quiet_NaN();
    double hi = std::numeric_limits<double>::quiet_NaN();
    // "Журнал измерений", or the title of a loaded journal.
    QString title;
    // The value axis' title, "Момент, Нм".
    QString valueTitle;
    // What else the figures must be read with (rows of another batch judged by its own limits), or empty.
    QString note;
};
