#pragma once

#include "common/ErrorReporter.h"
#include "common/Prompts.h"
#include "results/ResultsWriter.h"
#include "station/core/Station.h"
#include "station/core/StationControl.h"
#include "station/export/ExcelModule.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <memory>

class QAction;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QResizeEvent;
class QRadioButton;
class QTableView;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class TAnalogMeter;
class TDM;
class AnalysisTab;
class TFrmRep;
class TFrmTrk;

// The measurement station's window: the live digits and gauges, zeroing, thread direction, unit,
// tolerance limits, fixation settings, the journal grid and the chart tabs. What the station knows
// and decides lives in its core (`station()`), which `control()` runs on the sensor; the window shows
// what they report, hands them what the operator types and carries out what they ask of the charts
// and the operator. The main window starts and stops it as the sensor comes and goes.
class Progress;

class TFrmTst : public QFrame
{
    Q_OBJECT

public:
    // `spreadsheet` is the automation server the journal is exported to; null: the platform's own.
    TFrmTst(TDM& dm, Prompts& prompts, QWidget* parent = nullptr,
            std::unique_ptr<AutomationServer> spreadsheet = nullptr);
    ~TFrmTst() override;

    Station& station() { return m_control.station(); }
    const Station& station() const { return m_control.station(); }
    StationControl& control() { return m_control; }
    // Every row recorded from now on is also kept in the results store, under this station's name, and
    // what the store says goes to the operator. Null: rows live in the journal only.
    void setResultsWriter(ResultsWriter* writer, const QString& stationName);
    bool storesResults() const { return m_control.storesResults(); }

    // Called by the main window. After PDone the station is closed: a late PStart or PStop (a set-up
    // that was waiting for the sensor when the window closed) does nothing.
    void PInit();
    void PStop();
    // `sensorSerial` is kept with each result (0: none).
    void PStart(qint32 nominal, qint32 decPoint, qint32 sensorSerial = 0);
    void PDone();

    // One raw sample from the sensor's stream.
    void PNewValue(qint16 raw);
    void PShowValues();
    void PSetEdizm(bool convert);
    // Journal chart and statistics from the journal and the limits.
    void PCalcJournal();

    // Journal files and the read-only view of a loaded journal.
    void PSaveJournal(const QString& fileName, const QDateTime& saved);
    // Returns the note naming the limits the load held to their range; empty when none was.
    QString PLoadJournal(const QString& fileName, Progress* progress = nullptr);
    void PUnlockJournal();
    // Hands the journal, the limits and the title to the journal report.
    void PStartReport(const QString& typedTitle);
    FileDialogSpec SaveDialog;
    FileDialogSpec LoadDialog;
    // Where no spreadsheet program is registered, the export saves its workbook to a file chosen here.
    FileDialogSpec WorkbookDialog;

    // Controls, named as in the panel design.
    QWidget* pnControls;
    QGroupBox* GroupBox1;
    QLabel* lbValueMax;
    QFrame* pnMax;
    QGroupBox* GroupBox2;
    QLabel* lbValueCur;
    QFrame* pnCur;
    QPushButton* bbSetZero;
    QGroupBox* GroupBox4;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* edLoBorder;
    QLineEdit* edHiBorder;
    QPushButton* bbDirection;
    QLabel* Image1;
    QGroupBox* GroupBox3;
    QLabel* Label4;
    QLabel* Label9;
    QLineEdit* edFxBorder;
    QLineEdit* edFxPause;
    QGroupBox* gbEdizm;
    QRadioButton* rbNm;
    QRadioButton* rbKgsm;

    QGroupBox* GroupBox5;
    QWidget* Panel1;
    QToolButton* sbDeleteLast;
    QToolButton* sbClearAll;
    QToolButton* sbReport;
    QToolButton* sbReportLoad;
    QToolButton* sbReportSave;
    QToolButton* sbReportSaveXLS;
    QWidget* Panel4;
    QLabel* Label5;
    QLabel* lbCp;
    QLabel* Label6;
    QLabel* lbCpk;
    // "партии": the journal holds rows judged by another batch's limits; the hint says which.
    QLabel* lbOtherBands;
    QTableView* vlEditor;

    QTabWidget* pcGraph;
    // On the peak readout's title line: the measurement mode (its menu and the first peak's settings),
    // named by its button, and the tool check. In the corner of the chart tabs: the archive.
    QWidget* peakTools;
    QToolButton* sbMode;
    QMenu* pmMode;
    QAction* miModePeak;
    QAction* miModeFirstPeak;
    QAction* miFirstPeakParams;
    QToolButton* wrenchCheckButton;
    QWidget* pnCorner;
    QToolButton* historyButton;
    QWidget* tsGrphJrn;
    QWidget* tsGrphTrk;
    QWidget* analysisPage;
    TFrmRep* FrmRep1;
    TFrmTrk* FrmTrk1;
    AnalysisTab* analysisTab;

    QPushButton* bbFix;

    QTimer* TimerOpros;
    QTimer* TimerShow;
    // Single-shot, armed for what is left of the station's pause.
    QTimer* TimerFix;

    // The gauges exist between PInit and PDone.
    QPointer<TAnalogMeter> MeterCur;
    QPointer<TAnalogMeter> MeterMax;

signals:
    // The nominal shown in the main window's status bar must be written again (unit switch).
    void ShowNominalRequested(quint32 nominal);
    // The note of the main window's third status-bar panel (the loaded journal); empty to clear it.
    void LoadedNoteChanged(const QString& text);
    // The operator asked for the archive of stored tightenings; the application opens it.
    void HistoryRequested();
    // The operator asked to check a torque tool against the sensor; the application opens the check.
    void WrenchCheckRequested();

public slots:
    void TimerOprosTimer();
    void TimerShowTimer();
    void bbSetZeroClick();
    void bbDirectionClick();
    void rbEdizmAnyClick();
    void sbClearAllClick();
    void sbDeleteLastClick();
    void sbReportSaveClick();
    void sbReportLoadClick();
    void sbReportClick();
    void sbReportSaveXLSClick();
    void TimerFixTimer();
    void bbFixClick();
    void edLoBorderKeyDown();
    void edHiBorderKeyDown();
    // Opens the first peak's settings beside the station, without waiting for them: OK applies them.
    void miFirstPeakParamsClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layoutColumns();
    void placeJournalColumn();
    void placePeakTools();
    void connectHandlers();
    void connectStation();
    // The station's settings are written a moment after they change (a limit typed, the unit
    // switched), so a crash or a power cut keeps them; the close writes them as well.
    void saveSettingsSoon();
    // A limit, threshold or pause the operator has finished typing is held to its range, with a note.
    void correctTypedParams();
    // Asks what a change of the limits means for the journal's rows, when it must be asked; false when
    // the operator closed the question, and the limits went back.
    bool settleLimitsChange();
    void connectAnalysis();
    TAnalogMeter* createMeter(QFrame* panel);
    QTimer* m_saveSettings;
    QPointer<QDialog> m_firstPeakDialog;
    // What the core reports, shown.
    void showParams();
    void showUnit();
    void showScale();
    void showReadouts();
    void showVerdict(int verdict);
    void armPause();
    void showJournalCleared();
    void showJournalLock(bool loaded);
    void showMeasureMode();
    void showThreadDir();
    // The track of the measurement just ended, and the journal's chart when it took a row.
    void showFixationEnd(bool recorded);
    // The export button is always usable; its hint says where the workbook goes.
    void showSpreadsheetHint(bool programRegistered);
    template <class F> void handler(F&& f);

    TDM& m_dm;
    Prompts& m_prompts;
    // Errors of the timers' handlers are shown after the handler, one box at a time.
    ErrorReporter m_errors;
    StationControl m_control;
    Station& m_station;
    // The server outlives the module that holds its application object.
    std::unique_ptr<AutomationServer> m_spreadsheet;
    ExcelModule m_excel;
    bool m_done = false;
    bool m_settingsRead = false;
};
