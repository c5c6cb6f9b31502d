#pragma once

#include <QObject>

// The .xlsx stand-in for the spreadsheet application: the file it writes, read back with openpyxl;
// when it opens the file; the sheet names and calls it refuses; the workbook saved to a chosen file where
// no spreadsheet program is registered; the temporary workbooks it leaves, removed at a later start.
class TestXlsxServer : public QObject
{
    Q_OBJECT

private slots:
    void exportedWorkbookReadsBack();
    void opensWhenHandlerHasFinished_data();
    void opensWhenHandlerHasFinished();
    void partialWorkbookShownAfterError();
    void textCellsReadBackAsTyped_data();
    void textCellsReadBackAsTyped();
    void sheetNameRefused_data();
    void sheetNameRefused();
    void sheetNameAccepted_data();
    void sheetNameAccepted();
    void callRefused_data();
    void callRefused();
    void registeredOnlyForExcel_data();
    void registeredOnlyForExcel();
    void workbookSavedToFile();
    void workbookFileNotWrittenAfterError_data();
    void workbookFileNotWrittenAfterError();
    void leftoverWorkbooksRemoved_data();
    void leftoverWorkbooksRemoved();
};
