#pragma once

#include "link/SampleCutter.h"
#include "results/Tightening.h"
#include "station/core/AnalysisSource.h"
#include "station/core/Station.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <random>

class ResultsWriter;
class TDM;

// Runs the station on the sensor: drains the sample stream into the station, ends a measurement when
// its pause is over, turns every tightening taken into the record the results store keeps, sends the
// zero command, switches the thread direction, and lends the station to a tool check. The window, the
// main window, the tool check and the archive all go through it; what it changes it reports as
// signals, so the window only shows what happened.
class StationControl : public QObject
{
    Q_OBJECT

public:
    explicit StationControl(TDM& dm, QObject* parent = nullptr);

    Station& station() { return m_station; }
    const Station& station() const { return m_station; }

    // A sensor handed over after connecting, with its serial number (kept with each result; 0: none),
    // and its loss. Bytes carried over from a lost device do not open the next device's stream.
    void start(qint32 nominal, qint32 decPoint, qint32 sensorSerial);
    void stop();

    // Cuts every complete sample waiting in the bridge and hands it to the station; returns how many.
    // Throws what the bridge or the station throws; the bytes not yet cut wait for the next call.
    int pollSensor();
    // Ends the measurement whose pause the station's clock says is over (fixationEnded); while it is
    // not over yet, pauseContinues() asks for a wait of what is left.
    void endFixationWhenDue();

    // Zeroes the sensor (three zero commands, each with fresh random data) and then the station's
    // values. Throws when the bridge fails; the values are then as they were.
    void zero();
    void toggleThreadDirection();
    void setThreadDirection(int threadDir);

    // Every tightening taken from now on is also handed to `writer` (null: to nobody), recorded as made
    // at this computer by the station named `stationName`.
    void setResultsWriter(ResultsWriter* writer, const QString& stationName);
    bool storesResults() const { return !m_results.isNull(); }
    // The journal's rows take the boxes' limits; the results store records the correction.
    void correctJournalLimits();

    // What the analysis tab analyses: the journal's values, its limits (a limit that does not read is
    // NaN, which the analysis reports), its title, the value axis' title and the note on rows of other
    // batches.
    AnalysisSource analysisSource() const;

    // A tool check takes the station over: the station turns to the tool's thread direction and its
    // readings go to the check (Station::readingTaken) instead of the journal. Giving it back lifts the
    // check's overrides and puts the operator's direction back. Taking over twice keeps the direction
    // of the first time.
    void takeOverForCheck(int threadDir);
    void giveBackFromCheck();
    bool heldByCheck() const { return m_heldThreadDir.has_value(); }
    // The check's measurement mode and threshold (Station::setCheckOverrides), and a measurement of an
    // earlier target dropped (Station::discardMeasurement).
    void setCheckOverrides(std::optional<MeasureMode> mode, std::optional<double> threshold);
    void discardMeasurement();

signals:
    // A measurement's pause is over: its peak was recorded in the journal (`recorded`) or not (a loaded
    // journal on display, a tool check's reading), and the track holds the finished measurement.
    void fixationEnded(bool recorded);
    // The pause still runs: wait for what is left (Station::pauseRemainingMs()).
    void pauseContinues();
    // Every tightening taken, as the results store keeps it.
    void tighteningRecorded(const Tightening& tightening);
    void threadDirectionChanged(int threadDir);

private:
    Tightening record(const JournalEntry& row) const;

    TDM& m_dm;
    Station m_station;
    SampleCutter m_cutter;
    // The zero command's data only has to differ between runs and sends.
    std::minstd_rand m_random;
    QPointer<ResultsWriter> m_results;
    QString m_stationName;
    QString m_stationHost;
    // The operator's thread direction while a tool check holds the station.
    std::optional<int> m_heldThreadDir;
};
