#pragma once

#include "station/core/JournalRows.h"

#include <QDateTime>
#include <QString>
#include <functional>

class ExcelModule;
class Prompts;

// What the station holds when the operator asks for the spreadsheet export. In the loaded-journal view
// these are the loaded journal, nominal and limits, since those are what the station then shows.
struct JournalExport
{
    JournalRows rows;       // the journal grid's rows, in order
    bool edizmNm = true;    // EdizmNm: true for newton-metres, false for kilogram-force-metres
    float nominalEdizm = 0; // NominalEdizm: the nominal in the display unit
    QString loBorderText;   // the text of edLoBorder, as typed
    QString hiBorderText;   // the text of edHiBorder, as typed
};

// The body of sbReportSaveXLSClick: fills a new workbook of the spreadsheet application with a header
// block and one row per journal row, and leaves it open and unsaved for the operator.
// - An empty journal, or no registered application: a warning box, nothing started.
// - An application that cannot be started: stops without a message.
// - A limit or value text that does not parse (ConversionError) or a refused call (AutomationError)
//   ends the export at that cell and is thrown to the caller; the cells written so far stay.
// `now` gives the date and time written into the sheet; the system clock when empty.
void exportJournal(ExcelModule& excel, Prompts& prompts, const JournalExport& journal,
                   const std::function<QDateTime()>& now = {});

// Where no spreadsheet program is registered: the same workbook, built by the same calls, saved as the
// .xlsx file `fileName` (replacing it). The file is written only once every cell is: a limit or value
// that does not parse (ConversionError) or a file that cannot be written (InOutError) leaves an old
// file as it was.
void saveJournalWorkbook(Prompts& prompts, const QString& fileName, const JournalExport& journal,
                         const std::function<QDateTime()>& now = {});
