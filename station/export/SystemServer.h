#pragma once

#include "station/export/Automation.h"

#include <memory>

// The automation server the program uses: the spreadsheet application itself through ActiveQt on a
// Windows build made with ZETRA_EXCEL_ACTIVEQT, otherwise the .xlsx stand-in that opens the
// operator's spreadsheet program (made at the program's start, it first removes the workbooks earlier
// runs left for that program; see removeLeftoverWorkbooks()).
std::unique_ptr<AutomationServer> createSystemAutomationServer();
