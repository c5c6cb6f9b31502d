#pragma once

#include <QRectF>
#include <QString>

class QPainter;
struct CapabilityAnalysis;

// Paints the histogram of an analysis into `bounds` of any painter (the tab, the PDF page): the bars,
// the fitted normal curve, the lower and upper limit and the mean as labelled vertical lines, both
// axes, and the note on the bin rule under the plot. `valueTitle` names the value axis ("Момент, Нм").
void paintHistogram(QPainter& p, const QRectF& bounds, const CapabilityAnalysis& analysis,
                    const QString& valueTitle);
