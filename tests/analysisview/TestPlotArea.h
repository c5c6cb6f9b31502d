#pragma once

#include <QObject>

// Where values land on a plot, and its ticks, for values and ranges out to the ends of the doubles.
class TestPlotArea : public QObject
{
    Q_OBJECT

private slots:
    void coordinatesStayPaintable_data();
    void coordinatesStayPaintable();
    void ticksEndAndDiffer_data();
    void ticksEndAndDiffer();
};
