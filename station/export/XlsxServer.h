#pragma once

#include "station/export/Automation.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

struct XlsxAppState;

// Stands in for "Excel.Application" where there is no such application: its objects (application,
// workbooks, workbook, worksheets, worksheet, column) keep the workbook in memory with the members the
// export uses, refusing what the application would refuse; when the event handler has finished, each
// new workbook of a visible application is written with libxlsxwriter into a new file in a new
// temporary folder and opened in the operator's spreadsheet program. The file is not saved anywhere
// else, as the application's new workbook is unsaved until the operator saves it.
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
    void prune();

    Options m_options;
    std::vector<std::shared_ptr<XlsxAppState>> m_apps;
};

// Whether the desktop has a default program for .xlsx files (asks xdg-mime; false when it cannot).
bool spreadsheetProgramRegistered();
