#pragma once

#include <QObject>

// Number texts and what assistive technology reads.
class TestAnalogMeterText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formatFixed_data();
    void formatFixed();
    void formatTick_data();
    void formatTick();
    void accessibleValue();
};
