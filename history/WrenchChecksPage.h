#pragma once

#include "common/Prompts.h"
#include "results/WrenchCheckRecord.h"

#include <QWidget>
#include <memory>

class HistoryQuery;
class QLineEdit;
class QPushButton;
class QTableView;
class WrenchCheckTableModel;
class WrenchReadingTableModel;

// The archive's page of wrench checks: the checks of the tools whose serial number contains what is
// typed in "Заводской номер:", overdue tools in red; the selected check's readings below; its stored
// certificate saved as a PDF file. Reads through the archive window's query; errors escape the
// handlers, which controls reach through guarded(). Its boxes are its own (Prompts::forWindow).
class WrenchChecksPage : public QWidget
{
    Q_OBJECT

public:
    WrenchChecksPage(HistoryQuery& query, Prompts& prompts, QWidget* parent = nullptr);
    ~WrenchChecksPage() override;

    WrenchCheckTableModel& checks() const { return *m_checks; }
    WrenchReadingTableModel& readings() const { return *m_readings; }

    QLineEdit* edSerial;
    QTableView* vwChecks;
    QTableView* vwReadings;
    QPushButton* bbSaveCertificate;
    QPushButton* bbPrintCertificate;
    FileDialogSpec CertificateDialog;

public slots:
    // Reads the checks anew, keeping the selected one when it is still listed.
    void refresh();
    void showSelected();
    void saveCertificate();
    // The selected check's certificate drawn again from its stored record, on a printer the user picks.
    void printCertificate();

private:
    void buildControls();

    HistoryQuery& m_query;
    std::unique_ptr<Prompts> m_prompts;
    WrenchCheckTableModel* m_checks;
    WrenchReadingTableModel* m_readings;
};
