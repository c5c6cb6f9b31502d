#include "station/export/SystemServer.h"

#ifdef ZETRA_EXCEL_ACTIVEQT
#include "station/export/AxServer.h"
#else
#include "station/export/XlsxServer.h"
#endif

std::unique_ptr<AutomationServer> createSystemAutomationServer()
{
#ifdef ZETRA_EXCEL_ACTIVEQT
    return std::make_unique<AxServer>();
#else
    return std::make_unique<XlsxServer>();
#endif
}
