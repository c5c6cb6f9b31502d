#pragma once

#include "station/core/JournalFile.h"
#include "station/core/JournalModel.h"
#include "station/core/Measurement.h"
#include "station/core/PeakDetection.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class Clock;
class IniFile;
class Progress;

// The measurement station without its window: samples in, readouts and verdict out, the recognition of
// a tightening and its pause, the journal and the loaded-journal view. The window shows what this says
// and hands it what the operator types; time comes from the clock, so a pause can be run without waiting.
//
// The operator's numbers stay texts, as typed, and are read when they are used: the threshold at every
// sample, the pause at each measurement start, the limits at each refresh.
class Station : public QObject
{
    Q_OBJECT

public:
    explicit Station(Clock& clock, QObject* parent = nullptr);

    // What a readout shows: the text in the display unit, red when past the overload level, and the
    // magnitude the gauge points at.
    struct Readout
    {
        QString text;
        bool overload = false;
        float gauge = 0;
    };
    // How the gauges are scaled: full scale, the red and the yellow zone, the tick decimals.
    struct Scale
    {
        float max = 100;
        float highZone = 100;
        float lowZone = 100;
        int tickDigits = 1;
    };
    struct Limits
    {
        double lo = 0;
        double hi = 0;
    };

    // The texts of the limit, threshold and pause boxes.
    const QString& loBorder() const { return m_loBorder; }
    const QString& hiBorder() const { return m_hiBorder; }
    const QString& fxBorder() const { return m_fxBorder; }
    const QString& fxPause() const { return m_fxPause; }
    void setLoBorder(const QString& text);
    void setHiBorder(const QString& text);
    void setFxBorder(const QString& text);
    void setFxPause(const QString& text);
    // Enter in the lower limit: the threshold becomes a quarter of its magnitude, to hundredths. Throws
    // ConversionError when the limit does not read, leaving the threshold as it was.
    void thresholdFromLowerLimit();

    // The ranges the operator's numbers are held to, in the display unit. Each keeps every setting
    // that means something: a pause of 0 ends a measurement at the first sample on the release side,
    // a threshold of 0 holds fixation still, limits entered as negatives judge as their magnitudes.
    // - The pause, 0 to kMaxPauseMs: a longer pause looks to the operator like a station that hung
    //   (2147483647 ms is 24.8 days); a negative one is no pause at all and becomes the default.
    // - The threshold, 0 to largestTorque(): one no sample can pass starts no measurement; a negative
    //   one starts a measurement at once that no sample ever ends, and becomes the default.
    // - The limits, -largestTorque() to largestTorque(): beyond it no peak can reach them, and values
    //   far beyond it overflow the band's mean and width into infinities.
    static constexpr qint32 kMaxPauseMs = 60000;
    static constexpr qint32 kDefaultPauseMs = 1000;
    static constexpr double kDefaultThreshold = 5;
    // The largest torque any sensor of the line can report in a unit: a raw sample is a signed
    // 16-bit number, shown whole by a sensor with no decimals; in the second unit 32768 × 0.10197162,
    // to the three decimals that unit shows (and below the product, so that it is itself in range).
    static double largestTorque(bool nm) { return nm ? 32768.0 : 3341.478; }

    // Holds the limit, threshold and pause texts to their ranges: a number outside is replaced (by
    // the nearest end, or the default where the end means nothing), texts that do not read as numbers
    // are left to the rules of their use. Returns one note naming every text replaced, with what it
    // was, what it is now and the range; empty when nothing was replaced.
    QString correctParams();

    // Section "PARAMS": the unit first, then the limits, threshold and pause as texts; nothing is
    // converted or cleared. Values outside their ranges are replaced as correctParams() does; the note
    // about them, naming the file, is returned (empty when every value was in range). The measurement
    // mode and the first peak's settings come from the same section ("MeasureMode": 0 Peak, 1 FirstPeak;
    // "ClickDrop" in percent; "ClickTime" in milliseconds), held to their ranges with the same note.
    // Writing puts the five keys in the file in one write, each value held to its range. It stops at
    // the first box that does not read as a number: that error is thrown after the keys before it
    // were written; a failure of the file is thrown instead. The mode's three keys go into the same
    // write whatever the boxes hold, once they say something: while the file has none of them and
    // they are the defaults, the file stays as a station that never used the first peak left it.
    QString readSettings(const IniFile& ini);
    void writeSettings(IniFile& ini) const;

    // Which value of a tightening is recorded. A measurement keeps the mode it started in; a change
    // applies from the next one.
    MeasureMode measureMode() const { return m_measureMode; }
    void setMeasureMode(MeasureMode mode);
    // The first peak's fall in percent of the maximum (held to 0.5..50) and the time it must come
    // within in milliseconds (held to 1..1000); a value that is no number becomes the default. Applies
    // from the next measurement.
    static constexpr double kMinClickDropPercent = 0.5;
    static constexpr double kMaxClickDropPercent = 50;
    static constexpr double kDefaultClickDropPercent = 2;
    static constexpr int kMinClickTimeMs = 1;
    static constexpr int kMaxClickTimeMs = 1000;
    static constexpr int kDefaultClickTimeMs = 20;
    void setFirstPeak(double dropPercent, int windowMs);
    double clickDropPercent() const { return m_clickDropPercent; }
    int clickTimeMs() const { return m_clickTimeMs; }
    // The settings in the detector's terms: a share and samples at the line rate.
    FirstPeakSettings firstPeakSettings() const;
    // "Режим: первый пик" while the first peak is recorded (a check's mode counts); empty in Peak mode.
    QString modeNote() const;

    // A tool check takes the station's readings: while diverted, the recording step (the end of a
    // measurement's pause, the fixing button) appends no row and reports the shown peak through
    // readingTaken() instead, also while a loaded journal is on display, since nothing goes into it.
    void setReadingsDiverted(bool on) { m_readingsDiverted = on; }
    bool readingsDiverted() const { return m_readingsDiverted; }
    // A tool check measures in the mode its tool needs, from a threshold of its own (display unit),
    // while the operator's mode and threshold stay as they are, in the boxes and in the settings file;
    // a program ended in mid-check leaves them as they were. Each override applies from the next
    // measurement; no value lifts it.
    void setCheckOverrides(std::optional<MeasureMode> mode, std::optional<double> threshold);
    // The mode the next measurement starts in.
    MeasureMode effectiveMode() const { return m_checkMode.value_or(m_measureMode); }
    // A tool check moving to another target: the measurement in progress (its pause included) and the
    // peak gathered since the last one are dropped, so the next measurement starts only from a pull past
    // the threshold then in force; the readouts keep what they show.
    void discardMeasurement();

    // A sensor handed over after connecting, and its loss. The gauges follow through scaleChanged().
    void start(qint32 nominal, qint32 decPoint);
    void stop();

    // One raw sample. Throws ConversionError when a measurement starts and the pause is not an integer:
    // the start is then half done (state, peak and follow flag set; pause and track as they were), and
    // the measurement follows its peak whatever the mode.
    void PNewValue(qint16 raw);
    // The zero button's effect on the values; the commands to the sensor are StationControl's.
    void zero();
    // Right-hand thread (0) to left-hand (1) and back; reported by threadDirChanged().
    void toggleThreadDir();
    // The display unit; with conversion the three limit and threshold texts are converted. Empties the
    // journal and the track and restarts the values when a sensor is connected.
    void setUnit(bool nm, bool convert);

    // The display refresh: computes the readouts and the verdict and reports them.
    void PShowValues();
    const Readout& currentReadout() const { return m_cur; }
    const Readout& peakReadout() const { return m_max; }
    const Scale& scale() const { return m_scale; }
    QString unitText() const;

    // The pause that ends a measurement: running while the current torque stays on the release side.
    bool pauseRunning() const { return m_pauseStartNs >= 0; }
    // Milliseconds until the pause elapses (0 when due); meaningless while it does not run.
    qint64 pauseRemainingMs() const;
    bool pauseDue() const;
    // Ends the measurement whose pause has elapsed and records its peak, unless a loaded journal is on
    // display; true when a row was recorded. Never throws, so the state is whole whatever follows.
    bool completeFixation();
    // The recording step: the peak as its readout shows it; right-hand text unchanged, left-hand as a
    // positive number in the general format. False while a loaded journal is on display (the
    // tightening is still reported by tighteningTaken()), and while the readings are diverted (then
    // readingTaken() carries the value).
    bool recordShownPeak();

    // The journal, its limits (throw ConversionError when a limit box does not read), delete-last and
    // clear-all. Clear-all also ends a measurement in progress: a pause that outlives the journal it
    // belonged to would record a row of whatever the sensor shows when it elapses.
    JournalModel& journal() { return m_journal; }
    const JournalModel& journal() const { return m_journal; }
    Limits journalLimits() const;
    // Limits changed while the journal holds rows of another band mean one of two things: the journal's
    // limits were typed wrongly (every row is judged anew) or a new batch begins (the rows keep their
    // verdicts). The operator is asked once per change: an answer holds until the next row is recorded
    // or the journal is emptied.
    enum class LimitsChange {
        // Nothing to decide: no rows, a loaded journal, limits that do not read, every row in this band,
        // or a new batch already begun.
        None,
        Ask,
        // This change was answered as a correction already: the rows follow it.
        Correct,
    };
    LimitsChange limitsChange() const;
    // The rows take the boxes' limits. Returns the stored rows' ids, for the results store's record.
    QList<QUuid> correctJournalLimits();
    // The rows keep their bands; later changes before the next row belong to the same batch.
    void startNewBatch();
    // The question was closed unanswered: the boxes take back the limits of the newest row that has them.
    void keepJournalLimits();
    void deleteLastRow();
    void clearAll();

    // Journal files. Saving writes the journal with the nominal and limits on display. Loading reads the
    // whole file first: a file that fails leaves the station exactly as it was. A loaded file empties the
    // journal, switches to its unit, shows its rows, limits and nominal and enters the read-only view.
    // With `progress` the reading can be stopped (Cancelled), which leaves the station as it was too.
    // Returns the note for the load's message naming the limits held to their range (below); empty
    // when none was.
    void saveJournal(const QString& fileName, const QDateTime& saved) const;
    QString loadJournal(const QString& fileName, Progress* progress = nullptr);
    // Enters the read-only view with journal contents from elsewhere (the archive), exactly as a loaded
    // file does, and reports it (journalShown); `title` heads a report of it. A limit beyond any torque
    // of the journal's unit is held to that range, so that the boxes show what the chart and the
    // statistics judge by; returns one line for each limit replaced (what it was, what it is, the range).
    QStringList showJournal(const JournalFileContents& contents, const QString& title);
    // Leaving the view puts back the live unit, nominal and limits.
    void unlockJournal();
    // " Загружен: 100 Нм" while a loaded journal is on display, else empty.
    const QString& loadedNote() const { return m_loadedNote; }
    // The title and the date of a report of the loaded journal (a file's: its name without the folder
    // and the extension).
    QString loadedTitle() const;

    // Station state; read freely, changed only through the operations above.
    float ValueCur = 0;
    float ValuePeak = 0;
    float ValueMax = 0;
    float FxLevel = 0;
    quint8 FxState = 0;
    bool MaxFollow = true;
    TrackStream Track;
    // In FirstPeak mode, the index in Track of the sample whose value ValueMax holds (the first peak
    // once found, the highest sample until then; it may lie past a full track); -1 in Peak mode and
    // whenever the track is empty.
    qsizetype TakenAt = -1;
    qint32 Nominal = 0;
    qint32 DecPoint = 0;
    float NominalEdizm = 0;
    qint32 Digits = 0;
    float OverLevel = 1e30f;
    bool EdizmNm = true;
    float EdizmFactor = 1.0f;
    int ThreadDir = 0;
    bool JournalLoaded = false;
    // The verdict of the shown peak: 0 below the band (or none yet), 1 in band, 2 out of band.
    int Verdict = 0;
    // The pause of the measurement in progress, in milliseconds, as read at its start.
    int FxPauseMs = 1000;
    // The serial number of the sensor handed over, 0 while none was; stored with each result.
    qint32 SensorSerial = 0;
    // Samples handed to PNewValue since the program started; for diagnostics.
    qint64 SamplesReceived = 0;
    QDateTime LoadedDate;
    QString LoadedFileName;
    float SavedNominal = 0;
    bool SavedEdizmNm = true;
    QString SavedLoBorder;
    QString SavedHiBorder;

signals:
    // The texts of the limit, threshold or pause boxes were changed here (conversion, load, Enter).
    void paramsChanged();
    // The display unit changed: captions and titles follow.
    void unitChanged();
    // The gauges' scale changed (start, stop, unit switch).
    void scaleChanged();
    // A refresh computed new readouts.
    void valuesShown();
    // The verdict picture must change.
    void verdictChanged(int verdict);
    // The pause started, stopped or was restarted.
    void pauseChanged();
    // The journal and the track were emptied; the charts are cleared with them.
    void journalCleared();
    // The loaded-journal view was entered or left.
    void journalLockChanged(bool loaded);
    // A journal from elsewhere (not a file the station's window loaded) is on display: its chart and
    // statistics are drawn by whoever shows the journal.
    void journalShown();
    // The thread direction changed (0 right-hand, 1 left-hand).
    void threadDirChanged(int threadDir);
    void loadedNoteChanged(const QString& text);
    // The status bar's nominal must be written again (unit switch with a sensor connected).
    void showNominalRequested(quint32 nominal);
    // The measurement mode or the first peak's settings changed.
    void measureModeChanged();
    // A diverted reading: the shown peak as a positive number in the display unit.
    void readingTaken(double magnitude);
    // Every tightening the recording step takes for the operator, whether or not it went into the
    // journal: a loaded journal on display takes no row, yet the tightening was made and is kept. The
    // entry carries the operator's own limits in the display unit, not those of a journal on display.
    void tighteningTaken(const JournalEntry& entry, bool inJournal);

private:
    float threshold();
    QString correctParams(const QString& heading, bool withKeys);
    void startMeasurement();
    void stopPause();
    void runPause();
    void resetValues();
    void setLoadedNote(const QString& text);
    QStringList enterJournalView(const JournalFileContents& contents, const QString& title);
    // A limit of live operation (kept aside while a journal is on display) in the display unit.
    QString liveLimit(const QString& saved) const;
    void setParam(QString& field, const QString& text);
    void clearTrack();
    void followFirstPeak();
    QStringList readMeasureMode(const IniFile& ini);

    Clock& m_clock;
    JournalModel m_journal;
    QString m_loBorder;
    QString m_hiBorder;
    QString m_fxBorder;
    QString m_fxPause;
    float m_fxLevel = 0;
    bool m_fxLevelDirty = true;
    qint64 m_pauseStartNs = -1;
    Readout m_cur;
    Readout m_max;
    Scale m_scale;
    QString m_loadedNote;
    QString m_loadedTitle;
    MeasureMode m_measureMode = MeasureMode::Peak;
    // The mode of the measurement in progress, as it was at its start.
    MeasureMode m_runningMode = MeasureMode::Peak;
    double m_clickDropPercent = kDefaultClickDropPercent;
    int m_clickTimeMs = kDefaultClickTimeMs;
    FirstPeakDetector m_firstPeak;
    bool m_readingsDiverted = false;
    std::optional<MeasureMode> m_checkMode;
    std::optional<double> m_checkThreshold;
    enum class LimitsAnswer { None, Corrected, NewBatch };
    LimitsAnswer m_limitsAnswer = LimitsAnswer::None;
};
