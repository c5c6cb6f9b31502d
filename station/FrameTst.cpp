#include "station/FrameTst.h"

#include "gauge/AnalogMeter.h"
#include "link/Data.h"
#include "station/Fixation.h"
#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "common/Guard.h"
#include "charts/ChartFiles.h"
#include "common/FileWrite.h"
#include "common/IniFile.h"
#include "station/export/JournalExport.h"
#include "station/JournalFile.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "resources/Pictures.h"
#include "station/export/SystemServer.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

const QString kParams = QStringLiteral("PARAMS");
constexpr float kStoppedOverLevel = 1e30f;

} // namespace

TFrmTst::TFrmTst(TDM& dm, Prompts& prompts, QWidget* parent, std::unique_ptr<AutomationServer> spreadsheet)
    : QFrame(parent), m_dm(dm), m_prompts(prompts),
      m_spreadsheet(spreadsheet ? std::move(spreadsheet) : createSystemAutomationServer()),
      m_excel(*m_spreadsheet, m_prompts)
{
    buildControls();
    connectHandlers();

    const QStringList journalFilter = qtFileFilters(QStringLiteral("Torque Log File (*.torq)|*.torq|All files (*.*)|*.*"), 0);
    SaveDialog.defaultSuffix = QStringLiteral("torq");
    SaveDialog.filters = journalFilter;
    SaveDialog.directory = QStringLiteral(".");
    // Saving twice in one second proposes the same name; the second save replaces the first.
    SaveDialog.confirmOverwrite = false;
    LoadDialog.defaultSuffix = QStringLiteral("torq");
    LoadDialog.filters = journalFilter;
}

TFrmTst::~TFrmTst() = default;

template <class F>
void TFrmTst::handler(F&& f)
{
    guarded(m_prompts, std::forward<F>(f));
}

void TFrmTst::connectHandlers()
{
    connect(TimerOpros, &QTimer::timeout, this, [this] { handler([this] { TimerOprosTimer(); }); });
    connect(TimerShow, &QTimer::timeout, this, [this] { handler([this] { TimerShowTimer(); }); });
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
    connect(TimerFix, &QTimer::timeout, this, [this] { handler([this] { TimerFixTimer(); }); });
    connect(bbFix, &QPushButton::clicked, this, [this] { handler([this] { bbFixClick(); }); });
    connect(sbReportSave, &QToolButton::clicked, this, [this] { handler([this] { sbReportSaveClick(); }); });
    connect(sbReport, &QToolButton::clicked, this, [this] { handler([this] { sbReportClick(); }); });
    connect(sbReportSaveXLS, &QToolButton::clicked, this, [this] { handler([this] { sbReportSaveXLSClick(); }); });
    connect(sbReportLoad, &QToolButton::clicked, this, [this] { handler([this] { sbReportLoadClick(); }); });
    connect(edFxBorder, &QLineEdit::textChanged, this, [this] { m_fxBorderDirty = true; });
    edLoBorder->installEventFilter(this);
    edHiBorder->installEventFilter(this);
}

TAnalogMeter* TFrmTst::createMeter(QFrame* panel)
{
    auto* meter = new TAnalogMeter(panel);
    // Fills the panel inside its bevel.
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(panel->frameWidth(), panel->frameWidth(), panel->frameWidth(), panel->frameWidth());
    layout->addWidget(meter);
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
    // The zero command's data only has to differ between runs and sends.
    m_random.seed(quint32(QDateTime::currentMSecsSinceEpoch()));

    MeterCur = createMeter(pnCur);
    MeterMax = createMeter(pnMax);

    JournalLoaded = false;
    Track.clear();

    FrmRep1->PClearGraph();
    FrmTrk1->PClearGraph();
    pcGraph->setCurrentWidget(tsGrphJrn);

    const IniFile& ini = *m_dm.Ini;
    {
        // Selecting the stored unit is not a switch: nothing is converted or cleared here.
        const QSignalBlocker blockNm(rbNm);
        const QSignalBlocker blockKgsm(rbKgsm);
        (ini.readBool(kParams, QStringLiteral("EdizmNm"), true) ? rbNm : rbKgsm)->setChecked(true);
    }
    edLoBorder->setText(formatGeneral(ini.readFloat(kParams, QStringLiteral("LoBorder"), 20)));
    edHiBorder->setText(formatGeneral(ini.readFloat(kParams, QStringLiteral("HiBorder"), 40)));
    edFxBorder->setText(formatGeneral(ini.readFloat(kParams, QStringLiteral("FxBorder"), 5)));
    edFxPause->setText(QString::number(ini.readInteger(kParams, QStringLiteral("FxPause"), 1000)));

    PSetEdizm(false);

    sbReportSaveXLS->setEnabled(m_excel.ExcelInstalled());
}

void TFrmTst::PDone()
{
    IniFile& ini = *m_dm.Ini;
    try {
        ini.writeFloat(kParams, QStringLiteral("LoBorder"), parseReal(edLoBorder->text()));
        ini.writeFloat(kParams, QStringLiteral("HiBorder"), parseReal(edHiBorder->text()));
        ini.writeFloat(kParams, QStringLiteral("FxBorder"), parseReal(edFxBorder->text()));
        ini.writeInteger(kParams, QStringLiteral("FxPause"), parseInteger(edFxPause->text()));
        ini.writeBool(kParams, QStringLiteral("EdizmNm"), rbNm->isChecked());
    } catch (const std::exception& e) {
        m_prompts.error(errorText(e));
    }
    delete MeterCur;
    delete MeterMax;
    Track.clear();
}

void TFrmTst::PStart(qint32 nominal, qint32 decPoint)
{
    Nominal = nominal;
    DecPoint = decPoint;
    NominalEdizm = float(nominal);
    Digits = decPoint;
    if (!EdizmNm) {
        NominalEdizm = float(static_cast<long double>(NominalEdizm) * EdizmFactor);
        Digits = decPoint + 1;
    }
    OverLevel = float(static_cast<long double>(NominalEdizm) * 1.1L);

    const float top = float(static_cast<long double>(NominalEdizm) * 1.2L);
    const float high = float(static_cast<long double>(NominalEdizm) * 1.1L);
    for (TAnalogMeter* m : {MeterCur.data(), MeterMax.data()})
        m->setMax(top);
    for (TAnalogMeter* m : {MeterCur.data(), MeterMax.data()})
        m->setHighZoneValue(high);
    for (TAnalogMeter* m : {MeterCur.data(), MeterMax.data()})
        m->setLowZoneValue(NominalEdizm);
    for (TAnalogMeter* m : {MeterCur.data(), MeterMax.data()})
        m->setTickDigits(Digits);

    TimerShow->start();
    TimerOpros->start();
    bbSetZero->setEnabled(true);
    qCInfo(lcStation) << "started: nominal" << nominal << "decimal point" << decPoint;
}

void TFrmTst::PStop()
{
    bbSetZero->setEnabled(false);
    TimerOpros->stop();
    TimerShow->stop();
    // Bytes carried over from the lost device must not open the next device's stream.
    m_cutter.reset();

    NominalEdizm = 0;
    Digits = 0;
    OverLevel = kStoppedOverLevel;
    ValueCur = 0;
    ValuePeak = 0;
    FxState = 0;
    MaxFollow = true;
    ValueMax = 0;

    for (TAnalogMeter* m : {MeterCur.data(), MeterMax.data()}) {
        m->setMax(100);
        m->setHighZoneValue(100);
        m->setLowZoneValue(100);
        m->setTickDigits(1);
    }
    PShowValues();
}

void TFrmTst::TimerOprosTimer()
{
    m_cutter.drain(*m_dm.USBX, [this](qint16 raw) { PNewValue(raw); });
}

void TFrmTst::PNewValue(qint16 raw)
{
    ++SamplesReceived;
    ValueCur = scaleSample(raw, DecPoint, EdizmFactor);

    FxLevel = fxBorderValue();
    // A zero or unreadable threshold: only the current value follows the sensor.
    if (FxLevel == 0)
        return;

    if (ThreadDir == 0) {
        if (ValueCur > ValuePeak)
            ValuePeak = ValueCur;
    } else {
        if (ValueCur < ValuePeak)
            ValuePeak = ValueCur;
        FxLevel = -FxLevel;
    }

    fixationStep();

    if (FxState == 1)
        Track.append(ValueCur);
}

float TFrmTst::fxBorderValue()
{
    // The threshold is read at every sample; parse the box's text only when it has changed.
    if (m_fxBorderDirty) {
        double level = 0;
        m_fxBorder = tryParseReal(edFxBorder->text(), level) ? float(level) : 0.0f;
        m_fxBorderDirty = false;
    }
    return m_fxBorder;
}

void TFrmTst::fixationStep()
{
    FixationFields fx{ValueMax, FxState, MaxFollow};
    const FixationStep step = ::fixationStep(fx, ValuePeak, ValueCur, FxLevel, ThreadDir);
    ValueMax = fx.ValueMax;
    FxState = fx.FxState;
    MaxFollow = fx.MaxFollow;

    if (step.started) {
        // A pause that is not a number ends the tick here; the measurement goes on with the old pause.
        TimerFix->setInterval(parseInteger(edFxPause->text()));
        Track.clear();
        qCDebug(lcStation) << "measurement started at" << ValuePeak;
    }
    switch (step.pause) {
    case FixationStep::Pause::Run:
        if (!TimerFix->isActive())  // a running pause goes on; it is not restarted
            TimerFix->start();
        break;
    case FixationStep::Pause::Stop:
        TimerFix->stop();
        break;
    case FixationStep::Pause::Unchanged:
        break;
    }
}

void TFrmTst::TimerFixTimer()
{
    TimerFix->stop();
    FxState = 0;
    bbFix->click();
    ValuePeak = 0;
    FrmTrk1->PDrawGraph(Track.bytes(), ThreadDir);
}

void TFrmTst::bbFixClick()
{
    if (JournalLoaded)
        return;
    // The peak as the operator sees it; left-hand peaks go into the journal as positive magnitudes.
    QString value = lbValueMax->text();
    if (ThreadDir != 0)
        value = formatGeneral(-parseReal(value));
    appendJournalRow(value);
    qCInfo(lcStation) << "fixed peak" << value;
    PCalcJournal();
}

bool TFrmTst::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edLoBorder || watched == edHiBorder)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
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

void TFrmTst::edLoBorderKeyDown()
{
    // The threshold follows the lower limit: a quarter of it, to hundredths.
    edFxBorder->setText(formatGeneral(roundTo(parseReal(edLoBorder->text()) * 0.25, 2)));
    PCalcJournal();
}

void TFrmTst::edHiBorderKeyDown()
{
    PCalcJournal();
}

int TFrmTst::journalRowCount() const
{
    // Rows are filled from the top without gaps; only an empty journal's placeholder row is blank.
    const int rows = vlEditor->rowCount();
    const QTableWidgetItem* last = rows > 0 ? vlEditor->item(rows - 1, 0) : nullptr;
    return last && !last->text().isEmpty() ? rows : qMax(0, rows - 1);
}

JournalRows TFrmTst::journalRows() const
{
    JournalRows rows;
    const int n = journalRowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r)
        rows.append({vlEditor->item(r, 0)->text(), vlEditor->item(r, 1) ? vlEditor->item(r, 1)->text() : QString()});
    return rows;
}

void TFrmTst::appendJournalRow(const QString& value)
{
    const int n = journalRowCount();
    // The empty journal's placeholder row takes the first entry.
    if (vlEditor->rowCount() <= n)
        vlEditor->insertRow(n);
    const auto cell = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    vlEditor->setItem(n, 0, cell(QString::number(n + 1)));
    vlEditor->setItem(n, 1, cell(value));
    vlEditor->selectRow(n);
    vlEditor->scrollToItem(vlEditor->item(n, 0));
}

void TFrmTst::sbDeleteLastClick()
{
    const int n = journalRowCount();
    if (n <= 1) {
        sbClearAllClick();
        return;
    }
    vlEditor->removeRow(n - 1);
    PCalcJournal();
    FrmTrk1->PClearGraph();
    Track.clear();
    if (JournalLoaded)
        PUnlockJournal();
}

void TFrmTst::PCalcJournal()
{
    const double lo = parseReal(edLoBorder->text());
    const double hi = parseReal(edHiBorder->text());
    const JournalRows rows = journalRows();
    FrmRep1->PDrawJournal(rows, lo, hi);
    if (rows.isEmpty())
        return;
    lbCp->setText(formatFixed(FrmRep1->Cp, 3));
    lbCpk->setText(formatFixed(FrmRep1->Cpk, 3));
}

void TFrmTst::showVerdict()
{
    double lo = 0;
    double hi = 0;
    // Limits that do not read leave the picture as it is; so does the marker value those stand for.
    constexpr double kUnreadable = -1000000;
    if (!tryParseReal(edLoBorder->text(), lo) || !tryParseReal(edHiBorder->text(), hi) || float(lo) == kUnreadable ||
        float(hi) == kUnreadable)
        return;
    const float low = std::fabs(float(lo));
    const float high = std::fabs(float(hi));
    const float v = ThreadDir == 0 ? ValueMax : -ValueMax;
    const int verdict = v < low ? 0 : v < high ? 1 : 2;
    if (verdict == Verdict)
        return;
    Verdict = verdict;
    static const QString pictures[3] = {zetra::pictures::RangeNo, zetra::pictures::RangeOk, zetra::pictures::RangeEr};
    Image1->setPixmap(QPixmap(pictures[verdict]));
}

void TFrmTst::TimerShowTimer()
{
    if (m_dm.USBX->IsOpen())
        PShowValues();
}

void TFrmTst::setReadout(QLabel* label, float value)
{
    label->setText(formatFixed(value, Digits));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, std::fabs(value) > OverLevel ? toQColor(clRed) : toQColor(clWindowText));
    label->setPalette(pal);
}

void TFrmTst::PShowValues()
{
    if (MeterCur)
        MeterCur->setValue(std::fabs(ValueCur));
    setReadout(lbValueCur, ValueCur);
    if (MeterMax)
        MeterMax->setValue(std::fabs(ValueMax));
    setReadout(lbValueMax, ValueMax);
    showVerdict();
}

void TFrmTst::bbSetZeroClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    std::uniform_int_distribution<quint32> data(0, 2147483646);
    for (int i = 0; i < 3; ++i)
        m_dm.Send(CMD_SET_ZERO, data(m_random));
    ValueCur = 0;
    ValuePeak = 0;
    FxState = 0;
    MaxFollow = true;
}

void TFrmTst::bbDirectionClick()
{
    if (ThreadDir == 0) {
        bbDirection->setText(QStringLiteral("Левая резьба"));
        ThreadDir = 1;
    } else {
        bbDirection->setText(QStringLiteral("Правая резьба"));
        ThreadDir = 0;
    }
}

void TFrmTst::rbEdizmAnyClick()
{
    PSetEdizm(true);
}

void TFrmTst::PSetEdizm(bool convert)
{
    EdizmNm = rbNm->isChecked();
    const QString unit = EdizmNm ? QStringLiteral("Нм") : QStringLiteral("кгсм");
    for (TAnalogMeter* m : {MeterMax.data(), MeterCur.data()})
        if (m)
            m->setCaption(unit);
    const double k = EdizmNm ? kToNm : kToKgsm;
    const int decimals = EdizmNm ? DecPoint : DecPoint + 1;
    vlEditor->horizontalHeaderItem(1)->setText(QStringLiteral("Момент (%1)").arg(unit));
    FrmRep1->setValueAxisTitle(QStringLiteral("Момент, %1").arg(unit));
    FrmTrk1->setValueAxisTitle(QStringLiteral("Момент, %1").arg(unit));
    EdizmFactor = EdizmNm ? 1.0f : kKgsmFactor;

    sbClearAllClick();

    if (convert) {
        for (QLineEdit* ed : {edLoBorder, edHiBorder, edFxBorder}) {
            double v = 0;
            // A box that does not read as a number is left as it is.
            if (tryParseReal(ed->text(), v) && v != -1000000)
                ed->setText(formatFixed(v * k, decimals));
        }
    }

    if (NominalEdizm > 0) {
        emit ShowNominalRequested(quint32(Nominal));
        PStart(Nominal, DecPoint);
        ValueCur = 0;
        ValuePeak = 0;
        ValueMax = 0;
        FxState = 0;
        MaxFollow = true;
    }
}

void TFrmTst::sbReportSaveClick()
{
    if (journalRowCount() == 0) {
        m_prompts.warning(QStringLiteral("Для сохранения журнала нет данных"));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    FileDialogSpec dialog = SaveDialog;
    dialog.fileName = proposedJournalFileName(now);
    const QString fileName = m_prompts.askSaveFileName(dialog);
    if (fileName.isEmpty())
        return;
    PSaveJournal(fileName, now);
    m_prompts.information(QStringLiteral("Данные журнала сохранены в файле: ") + fileName);
}

void TFrmTst::PSaveJournal(const QString& fileName, const QDateTime& saved)
{
    // Written whole beside the old file and renamed over it: a failed save keeps the old journal.
    writeWholeFile(fileName, journalFileBytes(EdizmNm, saved, NominalEdizm, edLoBorder->text(), edHiBorder->text(),
                                              journalRows()));
}

void TFrmTst::sbReportLoadClick()
{
    const QString fileName = m_prompts.askOpenFileName(LoadDialog);
    if (fileName.isEmpty())
        return;
    sbClearAllClick();
    PLoadJournal(fileName);
    PCalcJournal();
    m_prompts.information(QStringLiteral("Данные журнала загружены из файла: ") + fileName);
}

void TFrmTst::PLoadJournal(const QString& fileName)
{
    vlEditor->setRowCount(0);
    vlEditor->setRowCount(1);
    JournalFileReader file(fileName);
    LoadedFileName = fileName;

    SavedNominal = NominalEdizm;
    SavedEdizmNm = rbNm->isChecked();
    SavedLoBorder = edLoBorder->text();
    SavedHiBorder = edHiBorder->text();

    QString line = file.readLine();
    bool fileNm = true;
    if (line.startsWith(QLatin1String("EDZM"))) {
        qint32 digit = 0;
        if (line.size() < 5 || !tryParseInteger(line.mid(4, 1), digit))
            throw ConversionError(QStringLiteral("\"%1\" не является правильной единицей измерения").arg(line));
        fileNm = digit != 0;
        line = file.readLine();
    }
    if (fileNm != EdizmNm)
        (fileNm ? rbNm : rbKgsm)->setChecked(true);  // the unit switch, with conversion

    LoadedDate = TDM::TextToDateTime(line);
    NominalEdizm = float(parseReal(file.readLine()));
    edLoBorder->setText(file.readLine());
    edHiBorder->setText(file.readLine());
    emit LoadedNoteChanged(QStringLiteral(" Загружен: ") +
                           (EdizmNm ? formatGeneral(NominalEdizm) + QStringLiteral(" Нм")
                                    : formatFixed(NominalEdizm, 2) + QStringLiteral(" кгсм")));

    const qint32 n = parseInteger(file.readLine());
    if (n < 0)
        throw ConversionError(QStringLiteral("Неверное число строк журнала: %1").arg(n));
    for (qint32 i = 0; i < n; ++i)
        appendJournalRow(file.readLine());
    PLockJournal();
}

void TFrmTst::sbReportSaveXLSClick()
{
    exportJournal(m_excel, m_prompts,
                  JournalExport{journalRows(), EdizmNm, NominalEdizm, edLoBorder->text(), edHiBorder->text()});
}

void TFrmTst::sbReportClick()
{
    if (journalRowCount() == 0) {
        m_prompts.warning(QStringLiteral("Для построения отчёта нет данных"));
        return;
    }
    if (JournalLoaded) {
        PStartReport(QString());
        return;
    }
    QString title;
    if (!m_prompts.askText(QStringLiteral("Заголовок отчёта"), QStringLiteral("Введите заголовок отчета"), title))
        return;
    PStartReport(title);
}

void TFrmTst::PStartReport(const QString& typedTitle)
{
    const double lo = parseReal(edLoBorder->text());
    const double hi = parseReal(edHiBorder->text());
    QString title = typedTitle;
    QDateTime date = QDateTime::currentDateTime();
    if (JournalLoaded) {
        title = QFileInfo(LoadedFileName).completeBaseName();
        date = LoadedDate;
    }
    FrmRep1->PShowReport(journalRows(), title, lo, hi, NominalEdizm, date, EdizmNm);
}

void TFrmTst::PLockJournal()
{
    sbDeleteLast->setEnabled(false);
    sbReportSave->setEnabled(false);
    for (QLineEdit* ed : {edLoBorder, edHiBorder, edFxBorder, edFxPause}) {
        ed->setEnabled(false);
        QPalette pal = ed->palette();
        pal.setColor(QPalette::Base, toQColor(clBtnFace));
        ed->setPalette(pal);
    }
    bbDirection->setEnabled(false);
    gbEdizm->setEnabled(false);
    Image1->hide();
    JournalLoaded = true;
}

void TFrmTst::PUnlockJournal()
{
    NominalEdizm = SavedNominal;
    (SavedEdizmNm ? rbNm : rbKgsm)->setChecked(true);
    edLoBorder->setText(SavedLoBorder);
    edHiBorder->setText(SavedHiBorder);
    sbDeleteLast->setEnabled(true);
    sbReportSave->setEnabled(true);
    for (QLineEdit* ed : {edLoBorder, edHiBorder, edFxBorder, edFxPause}) {
        ed->setEnabled(true);
        ed->setPalette(QPalette());
    }
    bbDirection->setEnabled(true);
    gbEdizm->setEnabled(true);
    Image1->show();
    emit LoadedNoteChanged(QString());
    JournalLoaded = false;
}

void TFrmTst::sbClearAllClick()
{
    vlEditor->setRowCount(0);
    vlEditor->setRowCount(1);  // an empty journal still shows one empty row
    FrmRep1->PClearGraph();
    // Written with a full stop whatever the locale: the labels are reset, not computed.
    lbCp->setText(QStringLiteral("-1.000"));
    lbCpk->setText(QStringLiteral("-1.000"));
    FrmTrk1->PClearGraph();
    Track.clear();
    if (JournalLoaded)
        PUnlockJournal();
}
