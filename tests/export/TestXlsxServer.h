#pragma once

#include <QObject>

// The .xlsx stand-in for the spreadsheet application: the file it writes, read back with openpyxl;
// when it opens the file; the sheet names and calls it refuses.
class TestXlsxServer : public QObject
{
    Q_OBJECT

private slots:
    void exportedWorkbookReadsBack();
    void opensWhenHandlerHasFinished_data();
    void opensWhenHandlerHasFinished();
    void partialWorkbookShownAfterError();
    void sheetNameRefused_data();
    void sheetNameRefused();
    void sheetNameAccepted_data();
    void sheetNameAccepted();
    void callRefused_data();
    void callRefused();
    void registeredOnlyForExcel_data();
    void registeredOnlyForExcel();
};
