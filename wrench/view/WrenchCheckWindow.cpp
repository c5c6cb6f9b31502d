#include "wrench/view/WrenchCheckWindow.h"

#include "common/Errors.h"
#include "common/FileWrite.h"
#include "common/Guard.h"
#include "common/Identifiers.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "results/ResultsWriter.h"
#include "station/core/Measurement.h"
#include "station/core/StationControl.h"
#include "wrench/Certificate.h"
#include "wrench/view/CertificatePrint.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("WrenchCheck");
constexpr int kDefaultMonths = 12;
constexpr int kDefaultCycles = 5000;
// The station's threshold during a check, as a share of the reading's target.
constexpr double kReleasingThreshold = 0.8;
constexpr double kIndicatingThreshold = 0.6;

QString torqueText(double value)
{
    return formatFixed(value, 2);
}

QString dateText(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// A number typed in a box of the form; the message names the box.
double readNumber(const QLineEdit* box, const QString& label)
{
    double value = 0;
    if (!tryParseReal(box->text().trimmed(), value) || !std::isfinite(value))
        throw ConversionError(QStringLiteral("%1: \"%2\" не является числом.").arg(label, box->text()));
    return value;
}

} // namespace

WrenchCheckWindow::WrenchCheckWindow(StationControl& station, Prompts& prompts, IniFile& ini,
                                     const QString& storeFileName, ResultsWriter* writer,
                                     const QString& stationName, QWidget* parent)
    : QWidget(parent, Qt::Window), m_control(&station), m_programPrompts(prompts),
      m_prompts(prompts.forWindow(this)), m_ini(ini), m_writer(writer), m_stationName(stationName),
      m_query(storeFileName), m_table(wrench::DeviationTable::builtIn())
{
    setObjectName(QStringLiteral("WrenchCheckWindow"));
    setWindowTitle(QStringLiteral("Проверка динамометрического инструмента"));
    buildControls();

    CertificateDialog.title = QStringLiteral("Сохранить сертификат");
    CertificateDialog.defaultSuffix = QStringLiteral("pdf");
    CertificateDialog.filters = {QStringLiteral("PDF (*.pdf)"), QStringLiteral("Все файлы (*)")};

    // The plant's own table, when it keeps one; a damaged one is said and the standard's is used.
    if (QFileInfo::exists(deviationTableFile())) {
        try {
            m_table = wrench::DeviationTable::read(deviationTableFile());
        } catch (const std::exception& e) {
            m_prompts->error(errorText(e) + QStringLiteral("\nИспользуется таблица допусков по умолчанию."));
        }
    }

    edOperator->setText(m_ini.readString(kSection, QStringLiteral("Operator"), QString()));
    sbMonths->setValue(m_ini.readInteger(kSection, QStringLiteral("IntervalMonths"), kDefaultMonths));
    sbCycles->setValue(m_ini.readInteger(kSection, QStringLiteral("IntervalCycles"), kDefaultCycles));

    const auto guard = [this](void (WrenchCheckWindow::*f)()) {
        return [this, f] { guarded(*m_prompts, [&] { (this->*f)(); }); };
    };
    connect(bbStart, &QPushButton::clicked, this, guard(&WrenchCheckWindow::bbStartClick));
    connect(bbRepeat, &QPushButton::clicked, this, guard(&WrenchCheckWindow::bbRepeatClick));
    connect(bbAbort, &QPushButton::clicked, this, guard(&WrenchCheckWindow::bbAbortClick));
    connect(bbFinish, &QPushButton::clicked, this, guard(&WrenchCheckWindow::bbFinishClick));
    connect(bbSaveCertificate, &QPushButton::clicked, this,
            guard(&WrenchCheckWindow::bbSaveCertificateClick));
    connect(bbPrintCertificate, &QPushButton::clicked, this,
            guard(&WrenchCheckWindow::bbPrintCertificateClick));
    connect(bbTable, &QPushButton::clicked, this, guard(&WrenchCheckWindow::bbTableClick));
    connect(edSerial, &QLineEdit::editingFinished, this, guard(&WrenchCheckWindow::serialEntered));
    for (QLineEdit* box : {edRangeMin, edRangeMax})
        connect(box, &QLineEdit::textChanged, this, [this] { updatePermissible(); });
    for (QComboBox* box : {cbClass, cbUnit})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updatePermissible(); });
    // A reading arrives inside the station's fixation timer: an error is said once that work is done.
    connect(&station.station(), &Station::readingTaken, this, [this](double magnitude) {
        try {
            takeReading(magnitude);
        } catch (const std::exception& e) {
            QMetaObject::invokeMethod(
                this, [this, text = errorText(e)] { m_prompts->error(text); }, Qt::QueuedConnection);
        }
    });

    updatePermissible();
    showReadings();
    showGuide();
}

WrenchCheckWindow::~WrenchCheckWindow()
{
    // At the program's end the station may have gone first; then there is nothing to give back.
    if (m_control)
        releaseStation();
}

Station& WrenchCheckWindow::station() const
{
    return m_control->station();
}

QString WrenchCheckWindow::unitName(bool nm)
{
    return nm ? QStringLiteral("Нм") : QStringLiteral("кгсм");
}

QString WrenchCheckWindow::deviationTableFile() const
{
    return QFileInfo(m_ini.fileName()).dir().filePath(QStringLiteral("zetra-deviations.csv"));
}

void WrenchCheckWindow::showWindow()
{
    show();
    raise();
    activateWindow();
}

wrench::Tool WrenchCheckWindow::toolFromForm() const
{
    const wrench::ToolClass& c = wrench::toolClasses().at(cbClass->currentIndex());
    wrench::Tool tool;
    tool.type = c.type;
    tool.letter = c.letter;
    tool.serial = edSerial->text().trimmed();
    tool.model = edModel->text().trimmed();
    tool.rangeMin = readNumber(edRangeMin, QStringLiteral("Нижний предел диапазона"));
    tool.rangeMax = readNumber(edRangeMax, QStringLiteral("Верхний предел диапазона"));
    tool.unitNm = cbUnit->currentIndex() == 0;
    tool.direction = cbDirection->currentIndex();
    return tool;
}

void WrenchCheckWindow::updatePermissible()
{
    // Follows the tool while the form is being filled in; a value the engineer typed is kept until
    // the tool changes again.
    if (m_check)
        return;
    const wrench::ToolClass& c = wrench::toolClasses().at(cbClass->currentIndex());
    double top = 0;
    if (!tryParseReal(edRangeMax->text().trimmed(), top) || top <= 0) {
        edPermissible->clear();
        return;
    }
    const double topNm = cbUnit->currentIndex() == 0 ? top : top * kToNm;
    const std::optional<double> percent = m_table.permissible(c.type, c.letter, topNm);
    edPermissible->setText(percent ? formatGeneral(*percent) : QString());
    edPermissible->setPlaceholderText(percent ? QString() : QStringLiteral("нет в таблице"));
}

double WrenchCheckWindow::toToolUnit(double stationValue) const
{
    const bool stationNm = station().EdizmNm;
    const bool toolNm = m_check->tool().unitNm;
    if (stationNm == toolNm)
        return stationValue;
    return toolNm ? stationValue * kToNm : stationValue * kToKgsm;
}

double WrenchCheckWindow::toStationUnit(double toolValue) const
{
    const bool stationNm = station().EdizmNm;
    const bool toolNm = m_check->tool().unitNm;
    if (stationNm == toolNm)
        return toolValue;
    return toolNm ? toolValue * kToKgsm : toolValue * kToNm;
}

void WrenchCheckWindow::bbStartClick()
{
    if (m_check)
        return;
    const Station& station = this->station();
    const wrench::Tool tool = toolFromForm();
    if (tool.serial.isEmpty())
        throw ConversionError(QStringLiteral("Введите заводской номер инструмента."));
    if (edOperator->text().trimmed().isEmpty())
        throw ConversionError(QStringLiteral("Введите имя оператора: оно войдёт в сертификат."));
    // They go into the certificate, its file name and the archive as they stand.
    const std::pair<QString, QString> identifiers[] = {
        {QStringLiteral("Заводской номер"), tool.serial},
        {QStringLiteral("Модель"), tool.model},
        {QStringLiteral("Оператор"), edOperator->text().trimmed()},
    };
    for (const auto& [what, text] : identifiers)
        if (const QString problem = identifierProblem(what, text); !problem.isEmpty())
            throw ConversionError(problem + u'.');
    const double permissible = readNumber(edPermissible, QStringLiteral("Допускаемое отклонение"));
    if (!(permissible > 0 && permissible <= wrench::kMaxPermissiblePercent))
        throw ConversionError(
            QStringLiteral("Допускаемое отклонение: %1 % — допускается больше 0 и не более %2 %.")
                .arg(edPermissible->text().trimmed())
                .arg(wrench::kMaxPermissiblePercent));
    if (station.NominalEdizm <= 0)
        throw ConversionError(
            QStringLiteral("Датчик не подключён: проверка начнётся, когда он будет готов."));
    if (station.JournalLoaded)
        throw ConversionError(QStringLiteral("На экране загруженный журнал: закройте его перед проверкой."));
    // The check's constructor says what else is wrong with the tool.
    auto check = std::make_unique<wrench::WrenchCheck>(tool, permissible);
    const double topNm = tool.unitNm ? tool.rangeMax : tool.rangeMax * kToNm;
    if (topNm > station.Nominal * 1.1)
        throw ConversionError(
            QStringLiteral(
                "Верхний предел инструмента (%1 Нм) больше, чем выдерживает датчик (номинал %2 Нм).")
                .arg(formatGeneral(roundTo(topNm, 2)), QString::number(station.Nominal)));

    m_check = std::move(check);
    m_issued.reset();
    saveFormSettings();
    holdStation();
    setFormEnabled(false);
    armThreshold();
    // From a zeroed reference, with the tool in place and unloaded; a zeroing that fails ends the check
    // before it began.
    try {
        m_control->zero();
    } catch (...) {
        m_check.reset();
        releaseStation();
        setFormEnabled(true);
        throw;
    }
    showReadings();
    showGuide();
}

void WrenchCheckWindow::holdStation()
{
    m_control->takeOverForCheck(m_check->tool().direction);
    // The application's quit is seen before it closes this window.
    QCoreApplication::instance()->installEventFilter(this);
}

void WrenchCheckWindow::releaseStation()
{
    if (!m_control->heldByCheck())
        return;
    m_control->giveBackFromCheck();
    QCoreApplication::instance()->removeEventFilter(this);
    emit targetChanged(false, 0);
}

void WrenchCheckWindow::armThreshold()
{
    if (!m_check)
        return;
    const bool release = wrench::takesFirstPeak(m_check->tool().type);
    const MeasureMode mode = release ? MeasureMode::FirstPeak : MeasureMode::Peak;
    // What the station gathered so far belongs to another target: a peak left below the old threshold
    // would pass a lower one at once and be taken for a reading nobody pulled.
    m_control->discardMeasurement();
    if (m_check->done()) {
        // A threshold of 0 starts no measurement: the tool pulled again or pressed while taken off is
        // no reading, until one is measured again.
        m_control->setCheckOverrides(mode, 0.0);
        emit targetChanged(false, 0);
        return;
    }
    // The low points of a small tool lie below a threshold set for the production joints and would never
    // start a measurement. For a releasing tool the measurement starts where the standard has the slow
    // pull begin, at 80 % of the target: lower, the sensor's noise is a large share of the torque and a
    // spike and a dip would pass for the click. An indicating tool is read at its highest torque, which
    // noise cannot fake, so a tool that reads high is measured too.
    const double target = m_check->target(m_check->currentPoint());
    const double share = release ? kReleasingThreshold : kIndicatingThreshold;
    m_control->setCheckOverrides(mode, roundTo(toStationUnit(target) * share, 2));
    const double targetNm = m_check->tool().unitNm ? target : target * kToNm;
    emit targetChanged(release, targetNm);
}

void WrenchCheckWindow::takeReading(double magnitude)
{
    if (!m_check || m_check->done())
        return;
    m_check->take(toToolUnit(magnitude));
    armThreshold();
    showReadings();
    showGuide();
}

void WrenchCheckWindow::bbRepeatClick()
{
    if (!m_check)
        return;
    const int row = twReadings->currentRow();
    const QTableWidgetItem* item = row >= 0 ? twReadings->item(row, 0) : nullptr;
    if (!item || !item->data(Qt::UserRole).isValid())
        throw ConversionError(QStringLiteral("Выберите снятое показание, которое нужно повторить."));
    const int place = item->data(Qt::UserRole).toInt();
    const int point = place / m_check->readingsPerPoint();
    const int reading = place % m_check->readingsPerPoint();
    QString reason;
    if (!m_prompts->askText(
            QStringLiteral("Повтор показания"),
            QStringLiteral("Причина повтора показания %1 точки %2:").arg(reading + 1).arg(point + 1), reason))
        return;
    m_check->repeat(point, reading, reason.trimmed());
    armThreshold();
    showReadings();
    showGuide();
}

void WrenchCheckWindow::bbAbortClick()
{
    if (m_check && discardAllowed())
        discardCheck();
}

bool WrenchCheckWindow::discardAllowed()
{
    const qsizetype taken = m_check->readings().size();
    if (taken == 0)
        return true;
    // Going on is the first answer, so Enter or a box closed unanswered loses nothing.
    return m_prompts->askChoice(
               QStringLiteral("Проверка не завершена: снятые показания (%1) не будут сохранены.\n"
                              "Прервать проверку?")
                   .arg(taken),
               {QStringLiteral("Продолжить проверку"), QStringLiteral("Прервать проверку")}) == 1;
}

void WrenchCheckWindow::discardCheck()
{
    m_check.reset();
    releaseStation();
    setFormEnabled(true);
    updatePermissible();
    showReadings();
    showGuide();
}

void WrenchCheckWindow::bbFinishClick()
{
    if (!m_check || !m_check->done())
        return;
    const Station& station = this->station();
    WrenchCheckRecord record =
        m_check->record(QDateTime::currentDateTime(), sbMonths->value(), sbCycles->value());
    record.id = QUuid::createUuid();
    record.stationHost = QSysInfo::machineHostName();
    record.stationName = m_stationName;
    record.operatorName = edOperator->text().trimmed();
    record.sensorSerial = station.SensorSerial > 0 ? QString::number(station.SensorSerial) : QString();
    record.sensorNominal = station.Nominal;
    record.certificate = wrench::certificatePdf(record);
    if (m_writer)
        m_writer->storeCheck(record);

    m_issued = record;
    m_check.reset();
    releaseStation();
    setFormEnabled(true);
    m_lookedUp.clear();
    showReadings();
    showGuide();
}

void WrenchCheckWindow::bbSaveCertificateClick()
{
    if (!m_issued)
        return;
    CertificateDialog.fileName = wrench::certificateFileName(*m_issued);
    const QString fileName = m_prompts->askSaveFileName(CertificateDialog);
    if (fileName.isEmpty())
        return;
    writeWholeFile(fileName, m_issued->certificate);
}

void WrenchCheckWindow::bbPrintCertificateClick()
{
    if (m_issued)
        printCertificate(*m_issued, this);
}

void WrenchCheckWindow::bbTableClick()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Таблица допусков"));
    const std::unique_ptr<Prompts> dialogPrompts = m_programPrompts.forWindow(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setPlainText(QString::fromUtf8(m_table.text()));
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* note = new QLabel(QStringLiteral("Тип; классы; верхний предел больше, Нм; до, Нм; допуск, %. "
                                           "Строки с # — комментарии. Действует первая подходящая строка."),
                            &dialog);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(note);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    dialog.resize(640, 420);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, &dialog,
            [text] { text->setPlainText(QString::fromUtf8(wrench::DeviationTable::builtIn().text())); });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // A table that does not read is said and stays open for correction.
        guarded(*dialogPrompts, [&] {
            const wrench::DeviationTable table =
                wrench::DeviationTable::parse(text->toPlainText().toUtf8(), deviationTableFile());
            table.write(deviationTableFile());
            m_table = table;
            dialog.accept();
        });
    });
    dialog.exec();
    updatePermissible();
}

void WrenchCheckWindow::serialEntered()
{
    const QString serial = edSerial->text().trimmed();
    // editingFinished comes again when the box loses the focus to the warning below.
    if (serial.isEmpty() || serial == m_lookedUp || m_check)
        return;
    m_lookedUp = serial;
    lbLastCheck->clear();
    // A serial number no check can start with has none to look up; the start says what is wrong with it.
    if (!identifierProblem(QString(), serial).isEmpty() || !m_query.isAvailable())
        return;
    const std::optional<WrenchCheckRecord> last = m_query.lastCheck(serial);
    if (!last) {
        lbLastCheck->setText(QStringLiteral("Проверок этого инструмента нет."));
        return;
    }
    // The tool as it was last checked, so a periodic check needs only its serial number.
    for (int i = 0; i < wrench::toolClasses().size(); ++i) {
        const wrench::ToolClass& c = wrench::toolClasses().at(i);
        if (wrench::typeCode(c.type) == last->toolType && QString(QLatin1Char(c.letter)) == last->toolClass)
            cbClass->setCurrentIndex(i);
    }
    // Stored before such texts were refused, it may hide characters: they are shown, to be corrected.
    edModel->setText(visibleIdentifier(last->toolModel));
    cbUnit->setCurrentIndex(last->unitNm ? 0 : 1);
    edRangeMin->setText(formatGeneral(last->rangeMin));
    edRangeMax->setText(formatGeneral(last->rangeMax));
    cbDirection->setCurrentIndex(last->direction == 0 ? 0 : 1);

    const bool late = wrench::overdue(*last, QDateTime::currentDateTime());
    QString text =
        QStringLiteral("Последняя проверка %1: %2. Следующая — до %3")
            .arg(dateText(last->moment), last->passed ? QStringLiteral("годен") : QStringLiteral("не годен"),
                 dateText(last->due));
    if (last->dueCycles > 0)
        text += QStringLiteral(" или %1 циклов").arg(last->dueCycles);
    text += late ? QStringLiteral(" — просрочена.") : QStringLiteral(".");
    lbLastCheck->setText(text);
    QPalette palette = lbLastCheck->palette();
    palette.setColor(QPalette::WindowText, late || !last->passed ? QColor(Qt::red) : QColor(Qt::darkGreen));
    lbLastCheck->setPalette(palette);
    if (late)
        m_prompts->warning(QStringLiteral("Срок проверки инструмента № %1 истёк %2 (последняя проверка %3).")
                               .arg(serial, dateText(last->due), dateText(last->moment)));
}

void WrenchCheckWindow::setFormEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbClass, edSerial, edModel, edRangeMin, edRangeMax,
                                                      cbUnit, cbDirection, edOperator, edPermissible,
                                                      sbMonths, sbCycles, bbTable, bbStart})
        w->setEnabled(enabled);
}

void WrenchCheckWindow::showReadings()
{
    twReadings->setRowCount(0);
    bbRepeat->setEnabled(m_check != nullptr);
    bbAbort->setEnabled(m_check != nullptr);
    bbFinish->setEnabled(m_check && m_check->done());
    bbSaveCertificate->setEnabled(m_issued.has_value());
    bbPrintCertificate->setEnabled(m_issued.has_value());
    const QString unit = m_check    ? unitName(m_check->tool().unitNm)
                         : m_issued ? unitName(m_issued->unitNm)
                                    : QString();

    const auto addRow = [this](const QStringList& cells, const QColor& color, int place) {
        const int row = twReadings->rowCount();
        twReadings->insertRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 2 && c <= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (color.isValid())
                item->setForeground(color);
            if (place >= 0)
                item->setData(Qt::UserRole, place);
            twReadings->setItem(row, c, item);
        }
    };
    const auto verdict = [](bool passed) {
        return passed ? QStringLiteral("соответствует") : QStringLiteral("не соответствует");
    };
    const QColor red(0xE0, 0x00, 0x00);

    if (m_check) {
        const wrench::WrenchCheck& check = *m_check;
        for (int p = 0; p < check.pointCount(); ++p) {
            const QString target = torqueText(check.target(p)) + u' ' + unit;
            for (int r = 0; r < check.readingsPerPoint(); ++r) {
                for (const WrenchReading& old : check.readings()) {
                    if (old.superseded && old.point == p && old.reading == r)
                        addRow({QString::number(p + 1), QString::number(r + 1), target,
                                torqueText(old.value) + u' ' + unit, formatFixed(old.deviation, 2),
                                QStringLiteral("повторено: ") + old.reason},
                               QColor(Qt::gray), -1);
                }
                const WrenchReading* taken = check.reading(p, r);
                if (taken)
                    addRow({QString::number(p + 1), QString::number(r + 1), target,
                            torqueText(taken->value) + u' ' + unit, formatFixed(taken->deviation, 2),
                            verdict(taken->passed)},
                           taken->passed ? QColor() : red, p * check.readingsPerPoint() + r);
                else
                    addRow({QString::number(p + 1), QString::number(r + 1), target, QString(), QString(),
                            QString()},
                           QColor(), -1);
            }
        }
        lbResult->clear();
        lbResult->setToolTip(QString());
        return;
    }
    if (!m_issued) {
        lbResult->clear();
        lbResult->setToolTip(QString());
        return;
    }
    // The finished check stays on display with its result until the next one starts, each place's
    // readings together, as while it ran and as the certificate lists them.
    QList<WrenchReading> readings = m_issued->readings;
    std::stable_sort(readings.begin(), readings.end(), [](const WrenchReading& a, const WrenchReading& b) {
        return a.point != b.point ? a.point < b.point : a.reading < b.reading;
    });
    for (const WrenchReading& r : readings)
        addRow({QString::number(r.point + 1), QString::number(r.reading + 1),
                torqueText(r.target) + u' ' + unit, torqueText(r.value) + u' ' + unit,
                formatFixed(r.deviation, 2),
                r.superseded ? QStringLiteral("повторено: ") + r.reason : verdict(r.passed)},
               r.superseded ? QColor(Qt::gray)
               : r.passed   ? QColor()
                            : red,
               -1);
    showResult();
}

void WrenchCheckWindow::showResult()
{
    QFont bold = lbResult->font();
    bold.setBold(true);
    lbResult->setFont(bold);
    QPalette palette = lbResult->palette();
    palette.setColor(QPalette::WindowText,
                     m_issued->passed ? QColor(Qt::darkGreen) : QColor(0xE0, 0x00, 0x00));
    lbResult->setPalette(palette);
    // A long serial number would push the buttons beside it off the window: its middle is elided, the
    // whole of it is in the tooltip.
    const QString serial = visibleIdentifier(m_issued->toolSerial);
    const QString verdict = m_issued->passed ? QStringLiteral("ГОДЕН") : QStringLiteral("НЕ ГОДЕН");
    const QString shown = lbResult->fontMetrics().elidedText(serial, Qt::ElideMiddle,
                                                             lbResult->fontMetrics().averageCharWidth() * 16);
    const QString text = QStringLiteral("Инструмент № %1: %2");
    lbResult->setText(text.arg(shown, verdict));
    lbResult->setToolTip(text.arg(serial, verdict));
}

void WrenchCheckWindow::showGuide()
{
    if (!m_check) {
        lbGuide->setText(m_issued ? QStringLiteral("Проверка завершена и сохранена.")
                                  : QStringLiteral("Введите инструмент и нажмите «Начать проверку»."));
        return;
    }
    const wrench::WrenchCheck& check = *m_check;
    if (check.done()) {
        lbGuide->setText(QStringLiteral("Все показания сняты: %1. Нажмите «Завершить».")
                             .arg(check.passed() ? QStringLiteral("инструмент годен")
                                                 : QStringLiteral("инструмент не годен")));
        return;
    }
    const int p = check.currentPoint();
    const QString target = torqueText(check.target(p)) + u' ' + unitName(check.tool().unitNm);
    const QString how =
        wrench::takesFirstPeak(check.tool().type)
            ? QStringLiteral("Установите на инструменте %1 и нагружайте плавно до срабатывания.")
            : QStringLiteral("Нагружайте плавно, пока инструмент не покажет %1, и отпустите.");
    lbGuide->setText(QStringLiteral("Точка %1 из %2 (%3), показание %4 из %5.\n")
                         .arg(p + 1)
                         .arg(check.pointCount())
                         .arg(target)
                         .arg(check.currentReading() + 1)
                         .arg(check.readingsPerPoint()) +
                     how.arg(target));
}

void WrenchCheckWindow::saveFormSettings()
{
    IniFile::Batch batch(m_ini);
    m_ini.writeString(kSection, QStringLiteral("Operator"), edOperator->text().trimmed());
    m_ini.writeInteger(kSection, QStringLiteral("IntervalMonths"), sbMonths->value());
    m_ini.writeInteger(kSection, QStringLiteral("IntervalCycles"), sbCycles->value());
    batch.commit();
}

void WrenchCheckWindow::closeEvent(QCloseEvent* event)
{
    // A window out of sight must not take the station's tightenings: the check ends with it, unless the
    // engineer keeps it. A program that is ending asks nothing: a box would hold it with its main window
    // already gone.
    if (m_check) {
        if (m_programClosing) {
            qCWarning(lcApp) << "the program closed in mid-check; readings discarded:"
                             << m_check->readings().size();
        } else if (!discardAllowed()) {
            event->ignore();
            return;
        }
        discardCheck();
    }
    QWidget::closeEvent(event);
}

bool WrenchCheckWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        m_programClosing = true;
        // A quit that another window refused leaves the program running, and this window asking again.
        QMetaObject::invokeMethod(
            this, [this] { m_programClosing = false; }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
