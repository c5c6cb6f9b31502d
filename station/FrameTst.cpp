#include "station/FrameTst.h"

#include "analysis/view/AnalysisTab.h"
#include "charts/ChartFiles.h"
#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "common/Clock.h"
#include "common/Colors.h"
#include "common/NumberText.h"
#include "gauge/AnalogMeter.h"
#include "link/Data.h"
#include "resources/Pictures.h"
#include "station/core/JournalBands.h"
#include "station/export/JournalExport.h"
#include "station/export/SystemServer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <limits>

TFrmTst::TFrmTst(TDM& dm, Prompts& prompts, QWidget* parent, std::unique_ptr<AutomationServer> spreadsheet)
    : QFrame(parent), m_dm(dm), m_prompts(prompts), m_errors(prompts), m_control(dm),
      m_station(m_control.station()),
      m_spreadsheet(spreadsheet ? std::move(spreadsheet) : createSystemAutomationServer()),
      m_excel(*m_spreadsheet, m_prompts)
{
    buildControls();
    m_saveSettings = new QTimer(this);
    // Named, so that a test can fire it instead of waiting for it.
    m_saveSettings->setObjectName(QStringLiteral("settingsSaveTimer"));
    m_saveSettings->setSingleShot(true);
    m_saveSettings->setInterval(1000);
    // A loaded journal's limits are not the station's, and a limit half typed ("4O") is not a setting
    // yet: both wait for the next change or the close. A file that cannot be written is said once.
    connect(m_saveSettings, &QTimer::timeout, this, [this] {
        if (m_station.JournalLoaded)
            return;
        m_errors.run([this] {
            try {
                m_station.writeSettings(*m_dm.Ini);
            } catch (const ConversionError&) {
            }
        });
    });
    connectHandlers();
    connectStation();
    connectAnalysis();

    const QStringList journalFilter =
        qtFileFilters(QStringLiteral("Torque Log File (*.torq)|*.torq|All files (*.*)|*.*"), 0);
    SaveDialog.defaultSuffix = QStringLiteral("torq");
    SaveDialog.filters = journalFilter;
    SaveDialog.directory = QStringLiteral(".");
    // Saving twice in one second proposes the same name; the second save replaces the first.
    SaveDialog.confirmOverwrite = false;
    LoadDialog.defaultSuffix = QStringLiteral("torq");
    LoadDialog.filters = journalFilter;
    WorkbookDialog.title = QStringLiteral("Сохранить журнал в книгу Excel");
    WorkbookDialog.defaultSuffix = QStringLiteral("xlsx");
    WorkbookDialog.filters = {QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral("Все файлы (*)")};
}

TFrmTst::~TFrmTst() = default;

template <class F> void TFrmTst::handler(F&& f)
{
    m_errors.runNow(std::forward<F>(f));
}

void TFrmTst::connectHandlers()
{
    // A timer's error is shown after its handler has returned, so no handler runs again half done inside
    // its own error box and a repeating error is not stacked.
    connect(TimerOpros, &QTimer::timeout, this, [this] { m_errors.run([this] { TimerOprosTimer(); }); });
    connect(TimerShow, &QTimer::timeout, this, [this] { m_errors.run([this] { TimerShowTimer(); }); });
    connect(TimerFix, &QTimer::timeout, this, [this] { m_errors.run([this] { TimerFixTimer(); }); });
    connect(bbSetZero, &QPushButton::clicked, this, [this] { handler([this] { bbSetZeroClick(); }); });
    connect(bbDirection, &QPushButton::clicked, this, [this] { handler([this] { bbDirectionClick(); }); });
    // Only the button that becomes selected reports: one click, one switch.
    for (QRadioButton* rb : {rbNm, rbKgsm})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                handler([this] { rbEdizmAnyClick(); });
        });
    connect(sbClearAll, &QToolButton::clicked, this, [this] { handler([this] { sbClearAllClick(); }); });
    connect(sbDeleteLast, &QToolButton::clicked, this, [this] { handler([this] { sbDeleteLastClick(); }); });
    connect(bbFix, &QPushButton::clicked, this, [this] { handler([this] { bbFixClick(); }); });
    connect(sbReportSave, &QToolButton::clicked, this, [this] { handler([this] { sbReportSaveClick(); }); });
    connect(sbReport, &QToolButton::clicked, this, [this] { handler([this] { sbReportClick(); }); });
    connect(sbReportSaveXLS, &QToolButton::clicked, this,
            [this] { handler([this] { sbReportSaveXLSClick(); }); });
    connect(sbReportLoad, &QToolButton::clicked, this, [this] { handler([this] { sbReportLoadClick(); }); });
    connect(historyButton, &QToolButton::clicked, this, &TFrmTst::HistoryRequested);
    connect(wrenchCheckButton, &QToolButton::clicked, this, &TFrmTst::WrenchCheckRequested);
    connect(miModePeak, &QAction::triggered, this, [this] { m_station.setMeasureMode(MeasureMode::Peak); });
    connect(miModeFirstPeak, &QAction::triggered, this,
            [this] { m_station.setMeasureMode(MeasureMode::FirstPeak); });
    connect(miFirstPeakParams, &QAction::triggered, this,
            [this] { handler([this] { miFirstPeakParamsClick(); }); });
    connect(edLoBorder, &QLineEdit::textChanged, &m_station, &Station::setLoBorder);
    connect(edHiBorder, &QLineEdit::textChanged, &m_station, &Station::setHiBorder);
    connect(edFxBorder, &QLineEdit::textChanged, &m_station, &Station::setFxBorder);
    connect(edFxPause, &QLineEdit::textChanged, &m_station, &Station::setFxPause);
    // Checked when the operator is done with a box (Enter, or leaving it), not at every keystroke:
    // "-" on the way to "-100" is not yet a value.
    for (QLineEdit* ed : {edLoBorder, edHiBorder, edFxBorder, edFxPause})
        connect(ed, &QLineEdit::editingFinished, this, &TFrmTst::correctTypedParams);
    edLoBorder->installEventFilter(this);
    edHiBorder->installEventFilter(this);
}

void TFrmTst::correctTypedParams()
{
    // Focus is on its way elsewhere when a box finishes: a modal box now would take it in the middle.
    // The note comes after the handler, and the same note only once.
    const QString note = m_station.correctParams();
    if (!note.isEmpty())
        m_errors.report(note);
}

void TFrmTst::connectStation()
{
    connect(&m_station, &Station::paramsChanged, this, &TFrmTst::showParams);
    connect(&m_station, &Station::unitChanged, this, &TFrmTst::showUnit);
    connect(&m_station, &Station::paramsChanged, this, &TFrmTst::saveSettingsSoon);
    connect(&m_station, &Station::unitChanged, this, &TFrmTst::saveSettingsSoon);
    connect(&m_station, &Station::scaleChanged, this, &TFrmTst::showScale);
    connect(&m_station, &Station::valuesShown, this, &TFrmTst::showReadouts);
    connect(&m_station, &Station::verdictChanged, this, &TFrmTst::showVerdict);
    connect(&m_station, &Station::pauseChanged, this, &TFrmTst::armPause);
    connect(&m_station, &Station::journalCleared, this, &TFrmTst::showJournalCleared);
    connect(&m_station, &Station::journalLockChanged, this, &TFrmTst::showJournalLock);
    connect(&m_station, &Station::loadedNoteChanged, this, &TFrmTst::LoadedNoteChanged);
    // A journal from the archive is drawn as a loaded file is, and an error of its limits is said at
    // once, as the operator asked for it.
    connect(&m_station, &Station::journalShown, this, [this] { handler([this] { PCalcJournal(); }); });
    connect(&m_control, &StationControl::threadDirectionChanged, this, &TFrmTst::showThreadDir);
    connect(&m_control, &StationControl::pauseContinues, this, &TFrmTst::armPause);
    // The end of a pause is the fixation timer's work: an error (limits that do not read) is said after it.
    connect(&m_control, &StationControl::fixationEnded, this,
            [this](bool recorded) { m_errors.run([this, recorded] { showFixationEnd(recorded); }); });
    connect(&m_station, &Station::showNominalRequested, this, &TFrmTst::ShowNominalRequested);
    connect(&m_station, &Station::measureModeChanged, this, &TFrmTst::showMeasureMode);
    connect(&m_station, &Station::measureModeChanged, this, &TFrmTst::saveSettingsSoon);
    // The grid follows the journal to its newest row.
    connect(&m_station.journal(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int, int last) {
                vlEditor->selectRow(last);
                vlEditor->scrollTo(m_station.journal().index(last, 0));
            });
    connect(&m_station.journal(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from) {
        if (from.row() == m_station.journal().size() - 1)
            vlEditor->selectRow(from.row());
    });
}

void TFrmTst::connectAnalysis()
{
    analysisTab->setSource([this] { return m_control.analysisSource(); });
    // Every change only marks the tab stale; it analyses when it is on display.
    const auto stale = [this] { analysisTab->markStale(); };
    const JournalModel* journal = &m_station.journal();
    connect(journal, &QAbstractItemModel::rowsInserted, analysisTab, stale);
    connect(journal, &QAbstractItemModel::rowsRemoved, analysisTab, stale);
    connect(journal, &QAbstractItemModel::modelReset, analysisTab, stale);
    connect(journal, &QAbstractItemModel::dataChanged, analysisTab, stale);
    connect(&m_station, &Station::paramsChanged, analysisTab, stale);
    connect(&m_station, &Station::unitChanged, analysisTab, stale);
    connect(&m_station, &Station::journalCleared, analysisTab, stale);
    connect(&m_station, &Station::journalLockChanged, analysisTab, stale);
}

TAnalogMeter* TFrmTst::createMeter(QFrame* panel)
{
    auto* meter = new TAnalogMeter(panel);
    // Fills the panel inside its bevel; the panel keeps its layout when the gauge is made again.
    QLayout* layout = panel->layout();
    if (!layout) {
        layout = new QHBoxLayout(panel);
        layout->setContentsMargins(panel->frameWidth(), panel->frameWidth(), panel->frameWidth(),
                                   panel->frameWidth());
    }
    layout->addWidget(meter);
    // A narrow face at 12 pixels: five labels of up to six characters and the unit fit side by side on
    // the small dial ("Arial Narrow" is Liberation Sans Narrow where Arial itself is not installed).
    QFont font(QStringLiteral("Arial Narrow"));
    font.setPixelSize(12);
    meter->setFont(font);
    meter->setAngularRange(180);
    meter->setCaption(QStringLiteral("Нм"));
    meter->setEnableZoneEvents(false);
    meter->setHighZoneColor(clRed);
    meter->setLowZoneColor(meter->Color());
    meter->setLowZoneValue(100);
    meter->setMax(100);
    meter->setNeedleWidth(3);
    meter->setOKZoneColor(clYellow);
    meter->setShowTicksScale(true);
    meter->setShowValue(false);
    meter->setTickCount(5);
    return meter;
}

void TFrmTst::PInit()
{
    // Set up again (a second PInit) the station keeps its gauges.
    if (!MeterCur)
        MeterCur = createMeter(pnCur);
    if (!MeterMax)
        MeterMax = createMeter(pnMax);

    FrmRep1->PClearGraph();
    FrmTrk1->PClearGraph();
    pcGraph->setCurrentWidget(tsGrphJrn);

    // The stored unit is selected before the limits are shown, and selecting it is not a switch:
    // nothing is converted here. The unit buttons follow through unitChanged.
    const QString corrected = m_station.readSettings(*m_dm.Ini);
    m_station.setUnit(m_station.EdizmNm, false);
    m_settingsRead = true;
    // Values out of range are said once and written back corrected.
    if (!corrected.isEmpty()) {
        m_errors.report(corrected);
        saveSettingsSoon();
    }

    showSpreadsheetHint(m_excel.ExcelInstalled());
}

void TFrmTst::showSpreadsheetHint(bool programRegistered)
{
    // Usable either way: without a spreadsheet program the workbook goes to a file, and the hint says
    // why.
    sbReportSaveXLS->setEnabled(true);
    sbReportSaveXLS->setToolTip(programRegistered
                                    ? QStringLiteral("Сохранить данные журнала в книгу Excel")
                                    : QStringLiteral("Сохранить данные журнала в файл книги Excel (.xlsx); "
                                                     "программа для электронных таблиц не обнаружена"));
}

void TFrmTst::PDone()
{
    if (m_done)
        return;
    m_done = true;
    m_saveSettings->stop();
    TimerOpros->stop();
    TimerShow->stop();
    TimerFix->stop();
    // A box still being typed in when the window closes follows the same rule; a loaded journal's
    // limits are not the station's and are not written as corrected.
    if (!m_station.JournalLoaded) {
        const QString note = m_station.correctParams();
        if (!note.isEmpty())
            m_errors.showNow(note);
    }
    try {
        m_station.writeSettings(*m_dm.Ini);
    } catch (const std::exception& e) {
        m_errors.showNow(errorText(e));
    }
    delete MeterCur;
    delete MeterMax;
    m_station.Track.clear();
}

void TFrmTst::saveSettingsSoon()
{
    // Before the file was read, the boxes hold the built-in texts, which must not replace it.
    if (m_settingsRead && !m_done)
        m_saveSettings->start();
}

void TFrmTst::PStart(qint32 nominal, qint32 decPoint, qint32 sensorSerial)
{
    if (m_done)
        return;
    m_control.start(nominal, decPoint, sensorSerial);
    TimerShow->start();
    TimerOpros->start();
    bbSetZero->setEnabled(true);
}

void TFrmTst::PStop()
{
    if (m_done)
        return;
    bbSetZero->setEnabled(false);
    TimerOpros->stop();
    TimerShow->stop();
    m_control.stop();
}

void TFrmTst::showParams()
{
    const std::pair<QLineEdit*, const QString&> boxes[] = {{edLoBorder, m_station.loBorder()},
                                                           {edHiBorder, m_station.hiBorder()},
                                                           {edFxBorder, m_station.fxBorder()},
                                                           {edFxPause, m_station.fxPause()}};
    for (const auto& [box, text] : boxes)
        if (box->text() != text)
            box->setText(text);
}

void TFrmTst::showUnit()
{
    const QString unit = m_station.unitText();
    for (TAnalogMeter* m : {MeterMax.data(), MeterCur.data()})
        if (m)
            m->setCaption(unit);
    {
        const QSignalBlocker blockNm(rbNm);
        const QSignalBlocker blockKgsm(rbKgsm);
        (m_station.EdizmNm ? rbNm : rbKgsm)->setChecked(true);
    }
    FrmRep1->setValueAxisTitle(QStringLiteral("Момент, %1").arg(unit));
    FrmTrk1->setValueAxisTitle(QStringLiteral("Момент, %1").arg(unit));
}

void TFrmTst::showScale()
{
    const Station::Scale& s = m_station.scale();
    for (TAnalogMeter* m : {MeterCur.data(), MeterMax.data()}) {
        if (!m)
            continue;
        m->setMax(s.max);
        m->setHighZoneValue(s.highZone);
        m->setLowZoneValue(s.lowZone);
        m->setTickDigits(s.tickDigits);
    }
}

void TFrmTst::showReadouts()
{
    const auto show = [](QLabel* label, TAnalogMeter* meter, const Station::Readout& r) {
        if (meter)
            meter->setValue(r.gauge);
        label->setText(r.text);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, r.overload ? toQColor(clRed) : toQColor(clWindowText));
        label->setPalette(pal);
    };
    show(lbValueCur, MeterCur, m_station.currentReadout());
    show(lbValueMax, MeterMax, m_station.peakReadout());
}

void TFrmTst::showVerdict(int verdict)
{
    static const QString pictures[3] = {zetra::pictures::RangeNo, zetra::pictures::RangeOk,
                                        zetra::pictures::RangeEr};
    Image1->setPixmap(QPixmap(pictures[qBound(0, verdict, 2)]));
}

void TFrmTst::armPause()
{
    if (m_station.pauseRunning())
        TimerFix->start(int(qMin<qint64>(m_station.pauseRemainingMs(), std::numeric_limits<int>::max())));
    else
        TimerFix->stop();
}

void TFrmTst::showJournalCleared()
{
    FrmRep1->PClearGraph();
    // Written with a full stop whatever the locale: the labels are reset, not computed.
    lbCp->setText(QStringLiteral("-1.000"));
    lbCpk->setText(QStringLiteral("-1.000"));
    lbOtherBands->hide();
    FrmTrk1->PClearGraph();
}

void TFrmTst::showJournalLock(bool loaded)
{
    sbDeleteLast->setEnabled(!loaded);
    sbReportSave->setEnabled(!loaded);
    for (QLineEdit* ed : {edLoBorder, edHiBorder, edFxBorder, edFxPause}) {
        ed->setEnabled(!loaded);
        if (loaded) {
            QPalette pal = ed->palette();
            pal.setColor(QPalette::Base, toQColor(clBtnFace));
            ed->setPalette(pal);
        } else {
            ed->setPalette(QPalette());
        }
    }
    bbDirection->setEnabled(!loaded);
    gbEdizm->setEnabled(!loaded);
    Image1->setVisible(!loaded);
}

void TFrmTst::showMeasureMode()
{
    const bool first = m_station.measureMode() == MeasureMode::FirstPeak;
    miModeFirstPeak->setChecked(first);
    miModePeak->setChecked(!first);
    sbMode->setText(first ? miModeFirstPeak->text() : miModePeak->text());
    placePeakTools();
}

void TFrmTst::miFirstPeakParamsClick()
{
    // One dialog at a time; a second click brings the open one forward.
    if (m_firstPeakDialog) {
        m_firstPeakDialog->raise();
        m_firstPeakDialog->activateWindow();
        return;
    }
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dlgFirstPeak"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Параметры первого пика"));
    auto* form = new QFormLayout(dialog);
    auto* drop = new QDoubleSpinBox(dialog);
    drop->setObjectName(QStringLiteral("seClickDrop"));
    drop->setDecimals(2);
    drop->setRange(Station::kMinClickDropPercent, Station::kMaxClickDropPercent);
    drop->setSingleStep(0.5);
    drop->setValue(m_station.clickDropPercent());
    drop->setToolTip(QStringLiteral("На сколько процентов от максимума должен упасть момент, чтобы "
                                    "максимум считался срабатыванием ключа"));
    form->addRow(QStringLiteral("Спад, %"), drop);
    auto* time = new QSpinBox(dialog);
    time->setObjectName(QStringLiteral("seClickTime"));
    time->setRange(Station::kMinClickTimeMs, Station::kMaxClickTimeMs);
    time->setValue(m_station.clickTimeMs());
    time->setToolTip(QStringLiteral("За сколько миллисекунд после максимума должен произойти спад"));
    form->addRow(QStringLiteral("Время спада, мс"), time);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this,
            [this, drop, time] { m_station.setFirstPeak(drop->value(), time->value()); });
    m_firstPeakDialog = dialog;
    // Not exec(): the station's timers go on measuring, and nothing waits inside a nested loop.
    dialog->open();
}

void TFrmTst::TimerOprosTimer()
{
    m_control.pollSensor();
}

void TFrmTst::PNewValue(qint16 raw)
{
    m_station.PNewValue(raw);
}

void TFrmTst::TimerFixTimer()
{
    m_control.endFixationWhenDue();
}

void TFrmTst::showFixationEnd(bool recorded)
{
    FrmTrk1->PDrawGraph(m_station.Track.bytes(), m_station.ThreadDir, m_station.TakenAt);
    if (recorded)
        PCalcJournal();
}

void TFrmTst::setResultsWriter(ResultsWriter* writer, const QString& stationName)
{
    m_control.setResultsWriter(writer, stationName);
    if (!writer)
        return;
    // A store that had to be started anew, or a write that failed (a full disk), is said once; the
    // station goes on measuring.
    connect(writer, &ResultsWriter::opened, this, [this](const QString& message) {
        if (!message.isEmpty())
            m_errors.report(message);
    });
    connect(writer, &ResultsWriter::failed, this,
            [this](const QString& message) { m_errors.report(message); });
}

void TFrmTst::bbFixClick()
{
    if (m_station.recordShownPeak())
        PCalcJournal();
}

bool TFrmTst::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edLoBorder || watched == edHiBorder)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain =
            (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (enter && plain) {
            if (watched == edLoBorder)
                handler([this] { edLoBorderKeyDown(); });
            else
                handler([this] { edHiBorderKeyDown(); });
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

bool TFrmTst::settleLimitsChange()
{
    const Station::LimitsChange change = m_station.limitsChange();
    if (change == Station::LimitsChange::None)
        return true;
    if (change == Station::LimitsChange::Ask) {
        const Station::Limits limits = m_station.journalLimits();
        const QString text =
            QStringLiteral(
                "Границы допуска изменены: %1 – %2 %3.\nВ журнале есть затяжки, измеренные при других "
                "границах (%4).\n\n«Исправить границы журнала»: границы были введены неверно, все "
                "затяжки журнала оцениваются по новым границам; исправление записывается в архив.\n"
                "«Новая партия»: прежние затяжки сохраняют свою оценку, новые оцениваются по новым "
                "границам.")
                .arg(m_station.loBorder(), m_station.hiBorder(), m_station.unitText(),
                     otherBandRuns(m_station.journal().rows(), limits.lo, limits.hi));
        const int answer = m_prompts.askChoice(
            text, {QStringLiteral("Исправить границы журнала"), QStringLiteral("Новая партия")});
        if (answer < 0) {
            m_station.keepJournalLimits();
            return false;
        }
        if (answer == 1) {
            m_station.startNewBatch();
            return true;
        }
    }
    m_control.correctJournalLimits();
    return true;
}

void TFrmTst::edLoBorderKeyDown()
{
    if (!settleLimitsChange())
        return;
    m_station.thresholdFromLowerLimit();
    // Enter finishes the limit, and the threshold made from it is a setting like a typed one.
    correctTypedParams();
    PCalcJournal();
}

void TFrmTst::edHiBorderKeyDown()
{
    if (!settleLimitsChange())
        return;
    correctTypedParams();
    PCalcJournal();
}

void TFrmTst::sbDeleteLastClick()
{
    if (m_station.journal().size() <= 1) {
        sbClearAllClick();
        return;
    }
    m_station.deleteLastRow();
    FrmTrk1->PClearGraph();
    PCalcJournal();
}

void TFrmTst::PCalcJournal()
{
    const Station::Limits limits = m_station.journalLimits();
    const JournalModel& journal = m_station.journal();
    FrmRep1->PDrawJournal(journal.rows(), limits.lo, limits.hi);
    if (journal.isEmpty())
        return;
    const Capability c = journal.capability(limits.lo, limits.hi);
    FrmRep1->setCapability(c);
    lbCp->setText(formatFixed(c.Cp, 3));
    lbCpk->setText(formatFixed(c.Cpk, 3));
    const QString note = otherBandsNote(journal.rows(), limits.lo, limits.hi);
    for (QLabel* label : {lbCp, lbCpk, lbOtherBands})
        label->setToolTip(note);
    lbOtherBands->setVisible(!note.isEmpty());
}

void TFrmTst::TimerShowTimer()
{
    if (m_dm.USBX->IsOpen())
        PShowValues();
}

void TFrmTst::PShowValues()
{
    m_station.PShowValues();
}

void TFrmTst::bbSetZeroClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    m_control.zero();
}

void TFrmTst::bbDirectionClick()
{
    m_control.toggleThreadDirection();
}

void TFrmTst::showThreadDir()
{
    bbDirection->setText(m_station.ThreadDir == 0 ? QStringLiteral("Правая резьба")
                                                  : QStringLiteral("Левая резьба"));
}

void TFrmTst::rbEdizmAnyClick()
{
    PSetEdizm(true);
}

void TFrmTst::PSetEdizm(bool convert)
{
    m_station.setUnit(rbNm->isChecked(), convert);
}

void TFrmTst::sbClearAllClick()
{
    m_station.clearAll();
}

void TFrmTst::sbReportSaveClick()
{
    if (m_station.journal().isEmpty()) {
        m_prompts.warning(QStringLiteral("Для сохранения журнала нет данных"));
        return;
    }
    const QDateTime now = m_dm.clock().wallNow();
    FileDialogSpec dialog = SaveDialog;
    dialog.fileName = proposedJournalFileName(now);
    const QString fileName = m_prompts.askSaveFileName(dialog);
    if (fileName.isEmpty())
        return;
    PSaveJournal(fileName, now);
    QString said = QStringLiteral("Данные журнала сохранены в файле: ") + fileName;
    // The file holds one pair of limits: rows of an earlier batch will be judged by it when loaded.
    double lo = 0;
    double hi = 0;
    if (tryParseReal(m_station.loBorder(), lo) && tryParseReal(m_station.hiBorder(), hi)) {
        const QString runs = otherBandRuns(m_station.journal().rows(), lo, hi);
        if (!runs.isEmpty())
            said += QStringLiteral("\n\nВ файл записаны текущие границы допуска. Строки других партий (%1) "
                                   "при загрузке будут оценены по ним.")
                        .arg(runs);
    }
    m_prompts.information(said);
}

void TFrmTst::PSaveJournal(const QString& fileName, const QDateTime& saved)
{
    m_station.saveJournal(fileName, saved);
}

void TFrmTst::sbReportLoadClick()
{
    const QString fileName = m_prompts.askOpenFileName(LoadDialog);
    if (fileName.isEmpty())
        return;
    QString held;
    try {
        const auto progress = m_prompts.startProgress(QStringLiteral("Загрузка журнала из файла ") + fileName,
                                                      QFileInfo(fileName).size());
        held = PLoadJournal(fileName, progress.get());
    } catch (const Cancelled&) {
        return; // the station is as it was
    }
    PCalcJournal();
    m_prompts.information(QStringLiteral("Данные журнала загружены из файла: ") + fileName +
                          (held.isEmpty() ? QString() : u'\n' + held));
}

QString TFrmTst::PLoadJournal(const QString& fileName, Progress* progress)
{
    return m_station.loadJournal(fileName, progress);
}

void TFrmTst::PUnlockJournal()
{
    m_station.unlockJournal();
}

void TFrmTst::sbReportSaveXLSClick()
{
    const JournalExport journal{m_station.journal().rows(), m_station.EdizmNm, m_station.NominalEdizm,
                                m_station.loBorder(), m_station.hiBorder()};
    if (journal.rows.isEmpty()) {
        exportJournal(m_excel, m_prompts, journal); // says there is nothing to save
        return;
    }
    // A program may have come or gone since set-up.
    const bool programRegistered = m_excel.ExcelInstalled();
    showSpreadsheetHint(programRegistered);
    if (programRegistered) {
        exportJournal(m_excel, m_prompts, journal);
        return;
    }
    FileDialogSpec dialog = WorkbookDialog;
    dialog.fileName = QFileInfo(proposedJournalFileName(m_dm.clock().wallNow())).completeBaseName() +
                      QStringLiteral(".xlsx");
    const QString fileName = m_prompts.askSaveFileName(dialog);
    if (fileName.isEmpty())
        return;
    saveJournalWorkbook(m_prompts, fileName, journal);
    m_prompts.information(QStringLiteral("Данные журнала сохранены в книге Excel: ") + fileName);
}

void TFrmTst::sbReportClick()
{
    if (m_station.journal().isEmpty()) {
        m_prompts.warning(QStringLiteral("Для построения отчёта нет данных"));
        return;
    }
    if (m_station.JournalLoaded) {
        PStartReport(QString());
        return;
    }
    QString title;
    if (!m_prompts.askText(QStringLiteral("Заголовок отчёта"), QStringLiteral("Введите заголовок отчета"),
                           title))
        return;
    PStartReport(title);
}

void TFrmTst::PStartReport(const QString& typedTitle)
{
    const Station::Limits limits = m_station.journalLimits();
    QString title = typedTitle;
    QDateTime date = m_dm.clock().wallNow();
    if (m_station.JournalLoaded) {
        title = m_station.loadedTitle();
        date = m_station.LoadedDate;
    }
    const JournalModel& journal = m_station.journal();
    FrmRep1->PShowReport(journal.rows(), journal.capability(limits.lo, limits.hi), title, limits.lo,
                         limits.hi, m_station.NominalEdizm, date, m_station.EdizmNm);
}
