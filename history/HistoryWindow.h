#pragma once

#include "common/Prompts.h"
#include "results/HistoryQuery.h"

#include <QWidget>
#include <memory>

class HistoryDetails;
class HistoryTableModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class Station;
class TFrmTrk;
class WrenchChecksPage;

// "Архив измерений", two pages. "Затяжки": the tightenings kept in the results store, filtered by period,
// station, sensor and verdict; the current one's trace and context; the counts and capability of the
// filtered set; rows opened in the station's loaded-journal view or written to a CSV file. The list is
// the store as it was when listed: what is stored later is announced under the list and taken in when
// the operator asks, and the buttons never act on rows the list does not show. They act on every row of
// the filter, fetched into the list or not, unless the operator has selected rows; selecting every row
// (Ctrl+A) means the whole filter again. The line under the list says which. Those rows are counted,
// never read, before the operator is asked anything: a CSV file is named first and then written as the
// rows are read, under a progress box that stops it; a set too large for the station's journal
// (JournalRowLimit) is opened only as its newest rows, when the operator says so. "Проверки инструмента":
// the wrench checks (WrenchChecksPage). Reads the store on a read-only connection of its own; every
// error is shown in a box of this window's own.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    HistoryWindow(const QString& storeFileName, Station& station, Prompts& prompts,
                  QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Shows the window in front, read anew.
    void showArchive();
    // A tightening was stored: announced under the list when the list's filter takes it in. Checked only
    // while the window is up (opening reads anew), and silent when the store cannot be read just now:
    // the next refresh says so.
    void tighteningStored();
    // Reads the wrench checks anew (a check was stored); an error is shown, never thrown.
    void refreshChecks();
    HistoryFilter filter() const;
    HistoryTableModel& model() const { return *m_model; }

    QTabWidget* pcPages;
    WrenchChecksPage* Checks;
    QDateEdit* edFrom;
    QDateEdit* edTo;
    QComboBox* cbStation;
    QComboBox* cbSensor;
    // Below, in band, above, unjudged.
    QCheckBox* cbVerdict[4];
    QTableView* vwRows;
    TFrmTrk* FrmTrk;
    HistoryDetails* Details;
    QLabel* lbCounts;
    QLabel* lbCapability;
    // "Все отобранные: 300" or "Выбранные: 12": the rows the buttons act on.
    QLabel* lbChosen;
    QPushButton* bbClearSelection;
    // "Есть новые записи: обновить", while the store holds rows the list does not show.
    QLabel* lbNewRows;
    QPushButton* bbOpenJournal;
    QPushButton* bbExportCsv;
    FileDialogSpec CsvDialog;
    // More rows than this are more than the station's journal usefully shows (its chart, report and
    // spreadsheet export take seconds and hundreds of megabytes at a hundred thousand): opening them
    // asks first and offers the newest this many.
    qint64 JournalRowLimit = 10000;

signals:
    // The selection went into the station's loaded-journal view.
    void journalOpened();

public slots:
    // The handlers; errors escape to the caller. Controls reach them through guarded().
    void refresh();
    void applyFilter();
    void showSelected();
    void openAsJournal();
    void exportCsv();

private:
    void buildControls(Prompts& appPrompts);
    QWidget* buildFilters();
    QWidget* buildList();
    void fillCombo(QComboBox* box, const QStringList& items);
    // Whether the buttons act on the whole filter: nothing selected, or every row.
    bool wholeFilterChosen() const;
    void showChosen();
    void rowsFetched(int first, int last);
    // The rows the operator selected, oldest first.
    QList<Tightening> selectedTightenings() const;
    // How many rows the buttons act on.
    qint64 chosenCount();
    QString periodText() const;

    Station& m_station;
    std::unique_ptr<Prompts> m_prompts;
    HistoryQuery m_query;
    HistoryTableModel* m_model;
    // The rows the list shows: the filter's count when it was listed.
    qint64 m_listed = 0;
};
