#pragma once

#include "station/export/ExcelModule.h"
#include "charts/JournalRows.h"
#include "station/Measurement.h"
#include "common/Prompts.h"
#include "link/SampleCutter.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <memory>
#include <random>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QRadioButton;
class QTableWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class Prompts;
class TAnalogMeter;
class TDM;
class TFrmRep;
class TFrmTrk;

// The measurement station that fills the main window: live current and peak torque (digits and
// gauges), zeroing, thread direction, unit, tolerance limits, auto-fixation settings, the journal
// column and the two chart tabs. The main window starts and stops it as the sensor comes and goes.
class TFrmTst : public QFrame
{
    Q_OBJECT

public:
    // `spreadsheet` is the automation server the journal is exported to; null: the platform's own.
    TFrmTst(TDM& dm, Prompts& prompts, QWidget* parent = nullptr,
            std::unique_ptr<AutomationServer> spreadsheet = nullptr);
    ~TFrmTst() override;

    // Called by the main window.
    void PInit();
    void PStop();
    void PStart(qint32 nominal, qint32 decPoint);
    void PDone();

    // One raw sample from the sensor's stream.
    void PNewValue(qint16 raw);
    void PShowValues();
    void PSetEdizm(bool convert);
    // Journal chart and statistics from the rows and the limits in the edit boxes.
    void PCalcJournal();

    // The journal held by the grid.
    JournalRows journalRows() const;
    int journalRowCount() const;
    void appendJournalRow(const QString& value);

    // Journal files and the read-only view of a loaded journal.
    void PSaveJournal(const QString& fileName, const QDateTime& saved);
    void PLoadJournal(const QString& fileName);
    void PLockJournal();
    void PUnlockJournal();
    // Hands the journal, the limits and the title to the journal report.
    void PStartReport(const QString& typedTitle);
    FileDialogSpec SaveDialog;
    FileDialogSpec LoadDialog;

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
    QTableWidget* vlEditor;

    QTabWidget* pcGraph;
    QWidget* tsGrphJrn;
    QWidget* tsGrphTrk;
    TFrmRep* FrmRep1;
    TFrmTrk* FrmTrk1;

    QPushButton* bbFix;

    QTimer* TimerOpros;
    QTimer* TimerShow;
    QTimer* TimerFix;

    // The gauges exist between PInit and PDone.
    QPointer<TAnalogMeter> MeterCur;
    QPointer<TAnalogMeter> MeterMax;

    // Station state.
    float ValueCur = 0;
    float ValuePeak = 0;
    float ValueMax = 0;
    float FxLevel = 0;
    quint8 FxState = 0;
    bool MaxFollow = true;
    TrackStream Track;
    qint32 Nominal = 0;
    qint32 DecPoint = 0;
    float NominalEdizm = 0;
    qint32 Digits = 0;
    float OverLevel = 1e30f;
    bool EdizmNm = true;
    float EdizmFactor = 1.0f;
    int ThreadDir = 0;
    bool JournalLoaded = false;
    // Samples handed to PNewValue since the program started; for diagnostics.
    qint64 SamplesReceived = 0;
    // The verdict the range picture shows: 0 none / below the band, 1 in band, 2 out of band.
    int Verdict = 0;
    QDateTime LoadedDate;
    float SavedNominal = 0;
    bool SavedEdizmNm = true;
    QString SavedLoBorder;
    QString SavedHiBorder;
    // The journal file shown in the loaded-journal view; names its report.
    QString LoadedFileName;

signals:
    // The nominal shown in the main window's status bar must be written again (unit switch).
    void ShowNominalRequested(quint32 nominal);
    // The note of the main window's third status-bar panel (the loaded journal); empty to clear it.
    void LoadedNoteChanged(const QString& text);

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layoutColumns();
    void connectHandlers();
    TAnalogMeter* createMeter(QFrame* panel);
    void setReadout(QLabel* label, float value);
    void showVerdict();
    // The state machine that recognises a tightening; runs once per sample with a non-zero threshold.
    void fixationStep();
    float fxBorderValue();
    template <class F>
    void handler(F&& f);

    TDM& m_dm;
    Prompts& m_prompts;
    // The server outlives the module that holds its application object.
    std::unique_ptr<AutomationServer> m_spreadsheet;
    ExcelModule m_excel;
    SampleCutter m_cutter;
    std::minstd_rand m_random;
    float m_fxBorder = 0;
    bool m_fxBorderDirty = true;
};
