#pragma once

#include "station/export/Automation.h"

// The spreadsheet application itself, "Excel.Application", driven by COM late binding: the object is
// created through ActiveQt and each member is looked up by name and invoked on its dispatch interface,
// with the arguments last-to-first and the put value as the named property-put argument.
// Windows only, built with ZETRA_EXCEL_ACTIVEQT.
class AxServer : public AutomationServer
{
public:
    bool isRegistered(const QString& progId) const override;
    std::unique_ptr<AutomationObject> create(const QString& progId) override;
};
