#include "station/export/SystemServer.h"

#ifdef ZETRA_EXCEL_ACTIVEQT
#include "station/export/AxServer.h"
#else
#include "station/export/XlsxServer.h"

#include <QDateTime>
#include <QDir>
#endif

std::unique_ptr<AutomationServer> createSystemAutomationServer()
{
#ifdef ZETRA_EXCEL_ACTIVEQT
    return std::make_unique<AxServer>();
#else
    // The workbooks earlier runs handed to the spreadsheet program stay while it may hold them; those
    // left as they were written are removed here, an hour on.
    removeLeftoverWorkbooks(QDir::tempPath(), QDateTime::currentDateTime().addSecs(-3600));
    return std::make_unique<XlsxServer>();
#endif
}
