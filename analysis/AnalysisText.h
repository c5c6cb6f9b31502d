#pragma once

#include "analysis/CapabilityAnalysis.h"

#include <QList>
#include <QString>
#include <QStringList>

// The analysis as the "Анализ" tab and its report show it, numbers in the user's regional format.

struct FigureRow
{
    QString label;
    QString value;
};

// Every figure, one row each, in a fixed order; a figure that cannot be computed reads "—".
QList<FigureRow> figureRows(const CapabilityAnalysis& analysis);

// Which deviation each capability index is computed with, said once under the figures: the station's
// panel and the archive name the overall indices Cp and Cpk, as the journal always has.
QString indexNames();

// The warnings in force, most serious first.
QStringList warningTexts(const CapabilityAnalysis& analysis);

// How the histogram's bins were chosen, for the note under it; empty without a histogram.
QString histogramNote(const Histogram& histogram);

// The verdict of the normality test on the expected parts per million; empty when there is no test.
QString normalityText(const NormalityTest& test);
