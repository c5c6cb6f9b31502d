#pragma once

#include "station/export/Automation.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

struct WorkbookModel;
struct XlsxAppState;

// Stands in for "Excel.Application" where there is no such application: its objects (application,
// workbooks, workbook, worksheets, worksheet, column) keep the workbook in memory with the members the
// export uses, refusing what the application would refuse; when the event handler has finished, each
// new workbook of a visible application is written with libxlsxwriter into a new file in a new
// temporary folder and opened in the operator's spreadsheet program. The file is not saved anywhere
// else, as the application's new workbook is unsaved until the operator saves it. A text assigned to a
// cell is kept as text: a leading apostrophe, the application's mark of a typed text, is dropped as
// the application drops it, and a text the application would take as a formula stays text (the file's
// text cells are never formulas).
//
// The temporary file cannot be removed once it is handed over: the program opens it some time later,
// in a process of its own, and keeps it as its document while it is open. A checksum beside it lets a
// later start remove it (removeLeftoverWorkbooks()) when it is still as it was written.
//
// With `saveTo`, the stand-in instead writes the workbook to that file: where no spreadsheet program
// is registered, the operator keeps the workbook as a file of their choice.
class XlsxServer : public AutomationServer
{
public:
    struct Options
    {
        // Whether a program is registered for .xlsx files; spreadsheetProgramRegistered() when empty.
        std::function<bool()> programRegistered;
        // Opens a written workbook; QDesktopServices::openUrl when empty.
        std::function<bool(const QUrl&)> open;
        // Where the temporary folders are made; the system's temporary folder when empty.
        QString tempRoot;
        // When set: the application is registered whatever the desktop says, and a workbook shown is
        // written whole to this file (replacing it) instead of being opened.
        QString saveTo;
    };

    XlsxServer();
    explicit XlsxServer(Options options);
    ~XlsxServer() override;

    bool isRegistered(const QString& progId) const override;
    std::unique_ptr<AutomationObject> create(const QString& progId) override;
    // Writes and opens every workbook not yet shown of every visible application. Throws InOutError
    // when a file cannot be written or opened.
    void handlerFinished() override;

private:
    // Writes the workbook, with its checksum, into a new temporary folder and opens it in the program.
    void openInProgram(const WorkbookModel& book, size_t number);
    void prune();

    Options m_options;
    std::vector<std::shared_ptr<XlsxAppState>> m_apps;
};

// Whether the desktop has a default program for .xlsx files (asks xdg-mime; false when it cannot).
bool spreadsheetProgramRegistered();

// Removes the temporary folders earlier exports left in `tempRoot` whose workbook is still exactly as
// written (the operator never saved into it), was written before `writtenBefore` (a program may still
// be on its way to read a new one) and has nothing beside it but its checksum (LibreOffice marks a file
// it has open with a lock file there). Everything else is left as it is; nothing here throws.
void removeLeftoverWorkbooks(const QString& tempRoot, const QDateTime& writtenBefore);
