#pragma once

#include "station/export/Automation.h"

#include <QString>
#include <memory>

class Prompts;

// The programmatic identifier of the spreadsheet application.
inline constexpr auto ExcelProgId = u"Excel.Application";

// The export module: the five operations on the spreadsheet application and the one reference to it,
// `ExcelApp`. The station keeps one for its lifetime; the reference is replaced by each start and
// released when the module goes.
class ExcelModule
{
public:
    ExcelModule(AutomationServer& server, Prompts& prompts);
    ExcelModule(const ExcelModule&) = delete;
    ExcelModule& operator=(const ExcelModule&) = delete;

    // Whether the spreadsheet application is registered on this computer.
    bool ExcelInstalled() const;
    // Creates the application into ExcelApp and sets its two switches. False, with an error box, when
    // it is not registered; false and silent when it cannot be created or refuses a switch.
    bool ExcelStart(bool EnableEvents, bool Visible);
    // Adds a workbook with one sheet and sets up the sheet: name, column widths, column A alignment.
    // Throws AutomationError.
    void ExcelNewBook();
    // Writes a text cell (row and column from 1), shown as the text it is: one the application would
    // take as a formula goes with the leading apostrophe (formulaSafeText). Throws AutomationError.
    void ExcelSetText(qint32 row, qint32 column, const QString& text);
    // Parses the text in the user's number format, rounds it to two decimals and writes a number cell.
    // Throws ConversionError (before any call) or AutomationError.
    void ExcelSetNumber(qint32 row, qint32 column, const QString& text);

    // The application object of the last successful creation; null before the first.
    AutomationObject* ExcelApp() const { return m_excelApp.get(); }
    AutomationServer& server() const { return m_server; }

private:
    AutomationObject& app() const;
    // The first sheet of the first workbook, looked up afresh.
    std::unique_ptr<AutomationObject> firstSheet() const;

    AutomationServer& m_server;
    Prompts& m_prompts;
    std::unique_ptr<AutomationObject> m_excelApp;
};
