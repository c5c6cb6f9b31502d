#pragma once

#include "common/Prompts.h"
#include "results/HistoryQuery.h"
#include "results/WrenchCheckRecord.h"
#include "station/core/PeakDetection.h"
#include "wrench/DeviationTable.h"
#include "wrench/WrenchCheck.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class IniFile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class ResultsWriter;
class Station;
class StationControl;

// "Проверка динамометрического инструмента": the engineer enters the tool, the window sets the target
// points and the permissible deviation, guides each reading on the station's sensor, allows measuring a
// reading again with a reason, and ends with the result, the certificate and the check kept in the
// results store.
//
// A check starts by zeroing the sensor. While it runs the station's tightenings are its readings, not
// journal rows; the station measures in the mode the tool needs, in the tool's direction, from a
// threshold below the current target (overrides that never reach the operator's boxes or settings).
// After the last reading, until the check is finished or a reading is measured again, the station takes
// no measurement at all. All of that is put back when the check ends, however it ends.
//
// Readings already taken are discarded only after asking (closing the window, "Прервать"); when the
// program itself is ending, the check is discarded without a box, so nothing holds the closing program.
class WrenchCheckWindow : public QWidget
{
    Q_OBJECT

public:
    // `station` is taken over while a check runs; `writer` may be null (nothing is kept); `stationName`
    // goes into the stored check.
    WrenchCheckWindow(StationControl& station, Prompts& prompts, IniFile& ini, const QString& storeFileName,
                      ResultsWriter* writer, const QString& stationName, QWidget* parent = nullptr);
    ~WrenchCheckWindow() override;

    // Shows the window in front.
    void showWindow();

    // The file with the plant's own deviation table, beside the settings file.
    QString deviationTableFile() const;
    const wrench::DeviationTable& deviationTable() const { return m_table; }

    // The running check; null between checks.
    const wrench::WrenchCheck* check() const { return m_check.get(); }
    // The last check finished in this window, with its certificate.
    const std::optional<WrenchCheckRecord>& issued() const { return m_issued; }

    QComboBox* cbClass;
    QLineEdit* edSerial;
    QLineEdit* edModel;
    QLineEdit* edRangeMin;
    QLineEdit* edRangeMax;
    QComboBox* cbUnit;
    QComboBox* cbDirection;
    QLineEdit* edOperator;
    QLineEdit* edPermissible;
    QSpinBox* sbMonths;
    QSpinBox* sbCycles;
    QLabel* lbLastCheck;
    QPushButton* bbTable;
    QPushButton* bbStart;
    QLabel* lbGuide;
    QTableWidget* twReadings;
    QPushButton* bbRepeat;
    QPushButton* bbAbort;
    QPushButton* bbFinish;
    QLabel* lbResult;
    QPushButton* bbSaveCertificate;
    QPushButton* bbPrintCertificate;
    FileDialogSpec CertificateDialog;

signals:
    // The reading to take next: the target in N·m and whether the tool releases (a first peak). For the
    // simulated bench, which plays the tool being checked. A target of 0: no check runs.
    void targetChanged(bool firstPeak, double targetNm);

public slots:
    // The handlers; errors escape to the caller. Controls reach them through guarded().
    void bbStartClick();
    void bbRepeatClick();
    void bbAbortClick();
    void bbFinishClick();
    void bbSaveCertificateClick();
    void bbPrintCertificateClick();
    void bbTableClick();
    // The serial number was entered: the tool's last check fills the form and an overdue one is said.
    void serialEntered();
    // A reading from the station, a magnitude in its display unit.
    void takeReading(double magnitude);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The unit's name as the form and the table show it.
    static QString unitName(bool nm);
    // The controls and their places (WrenchCheckWindowLayout.cpp).
    void buildControls();
    wrench::Tool toolFromForm() const;
    void updatePermissible();
    void showReadings();
    void showGuide();
    void setFormEnabled(bool enabled);
    // The station the check reads; it must still be there.
    Station& station() const;
    // Takes the station over for the check, and gives it back.
    void holdStation();
    void releaseStation();
    void armThreshold();
    // Whether the check in progress may be discarded: asks when readings were taken.
    bool discardAllowed();
    void discardCheck();
    void showResult();
    double toToolUnit(double stationValue) const;
    double toStationUnit(double toolValue) const;
    void saveFormSettings();

    // At the program's end the station may go before this window.
    QPointer<StationControl> m_control;
    // The program's prompts, and this window's own boxes made from them.
    Prompts& m_programPrompts;
    std::unique_ptr<Prompts> m_prompts;
    IniFile& m_ini;
    QPointer<ResultsWriter> m_writer;
    QString m_stationName;
    HistoryQuery m_query;
    wrench::DeviationTable m_table;
    std::unique_ptr<wrench::WrenchCheck> m_check;
    std::optional<WrenchCheckRecord> m_issued;
    QString m_lookedUp;
    // The application is quitting: its windows are being closed and no box may stop that.
    bool m_programClosing = false;
};
