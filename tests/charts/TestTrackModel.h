#pragma once

#include <QObject>

// The chart frame's pure parts: decoding the station's stream, the vertical range, the track file
// text, axis marks, the per-column thinning and the dialog filters.
class TestTrackModel : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void marginRange_data();
    void marginRange();
    void visibleRange_data();
    void visibleRange();
    void fileText_data();
    void fileText();
    void fileLine_data();
    void fileLine();
    void tickStep_data();
    void tickStep();
    void labelFormat_data();
    void labelFormat();
    void reduction_data();
    void reduction();
    void reductionWithoutMapping();
    void fileFilters_data();
    void fileFilters();
};
