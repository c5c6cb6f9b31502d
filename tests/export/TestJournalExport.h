#pragma once

#include <QObject>

// The export operations and the journal export against the recording server: the calls, their order
// and arguments, the number cells, the messages and where an error ends the export.
class TestJournalExport : public QObject
{
    Q_OBJECT

private slots:
    void callSequence_data();
    void callSequence();
    void otherBatchesSaidAboveTheRows();
    void textCellsNeverFormulas_data();
    void textCellsNeverFormulas();
    void numberCellRoundsToHundredths_data();
    void numberCellRoundsToHundredths();
    void numberTextRejectedBeforeAnyCall_data();
    void numberTextRejectedBeforeAnyCall();
    void messagesAndStops_data();
    void messagesAndStops();
    void startWhenNotInstalledShowsError();
    void errorEndsExportAtThatCell_data();
    void errorEndsExportAtThatCell();
    void secondExportReplacesApplication();
};
