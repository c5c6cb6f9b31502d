#pragma once

#include <QObject>

// Initial values, write rules (clamping, ignoring, trimming, keeping zone places) and which redraw
// each write costs.
class TestAnalogMeterProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initialValues_data();
    void initialValues();
    void sizeRequests();
    void writeRules_data();
    void writeRules();
    void zonesAndRange_data();
    void zonesAndRange();
    void equalMinMaxPutsEverythingStraightDown();
    void redraws_data();
    void redraws();
    void fontAndPictureRedraws();
};
