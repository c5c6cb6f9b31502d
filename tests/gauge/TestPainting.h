/*
 * Declares tests that set up a gauge, show it, render it to an image and compare pixels or whole
 * images with what is expected. Each _data slot fills the table its namesake fetches; init() runs
 * before every row.
 */
#pragma once

#include <QObject>

// What a person would notice on the rendered gauge, read from its pixels.
class TestAnalogMeterPainting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void needleReachesItsTip_data();
    void needleReachesItsTip();
    void knobTakesTheZoneColour_data();
    void knobTakesTheZoneColour();
    void zoneRing_data();
    void zoneRing();
    void zoneBoundaries_data();
    void zoneBoundaries();
    void noTicksBelowTwo_data();
    void noTicksBelowTwo();
    void logScaleLabels();
    void valueChangesLeaveNoTrace_data();
    void valueChangesLeaveNoTrace();
    void valueChangeAfterDialWrite_data();
    void valueChangeAfterDialWrite();
    void backgroundThroughTheMask_data();
    void backgroundThroughTheMask();
    void captionOverBackground();
};
