/*
 * Declares the Qt Test slots for the chart frame TestFrameTrk works on. A slot ending in _data
 * fills a table of named rows, and Qt Test then runs the slot of the same name without that ending
 * once per row. Slots without such a partner run once.
 */
#pragma once

#include <QObject>

// The track chart frame as the station and the operator use it.
class TestFrameTrk : public QObject
{
    Q_OBJECT

private slots:
    void axesAndTexts();
    void axisTextsRead_data();
    void axisTextsRead();
    void drawSetsRanges_data();
    void drawSetsRanges();
    void extremeSamplesDraw_data();
    void extremeSamplesDraw();
    void emptyTrackKeepsRange();
    void clearReleasesRange();
    void trackFileOnDoubleClick_data();
    void trackFileOnDoubleClick();
    void doubleClickOnEmptyChart();
    void trackFileCancel();
    void trackFileWriteFailure();
    void fullTrackDrawnAndWritten();
    void pictureEqualsEveryPoint_data();
    void pictureEqualsEveryPoint();
    void takenSampleMarked_data();
    void takenSampleMarked();
    void bitmapFile_data();
    void bitmapFile();
    void bitmapFileCancelAndFailure();
    void clipboard();
};
