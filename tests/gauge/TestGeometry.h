#pragma once

#include <QObject>

// Scale angles, ellipse points, the dial geometry and where ticks, labels, needle and texts go.
class TestAnalogMeterGeometry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dialGeometry_data();
    void dialGeometry();
    void ellipsePoint_data();
    void ellipsePoint();
    void valueAngle_data();
    void valueAngle();
    void dialMarks_data();
    void dialMarks();
    void knobAndTexts();
    void tickLabels_data();
    void tickLabels();
    void scalesAtTheEndsOfFloats_data();
    void scalesAtTheEndsOfFloats();
};
