#pragma once

#include "tests/support/PythonScript.h"

#include <QJsonObject>
#include <QString>

// Reads an .xlsx file back with openpyxl (Debian's python3-openpyxl) through read_xlsx.py beside the
// tests. `skip` is set when no Python with openpyxl is found; `error` when the reader failed.
struct XlsxReadBack
{
    QJsonObject content;
    QString skip;
    QString error;
};

inline XlsxReadBack readXlsx(const QString& path)
{
    XlsxReadBack r;
    const PythonAnswer answer =
        runPythonScript(QStringLiteral(ZETRA_EXPORT_TEST_DIR "/read_xlsx.py"), {path});
    r.content = answer.json;
    r.error = answer.error;
    if (answer.missingModules)
        r.skip = QStringLiteral("no python3 with openpyxl (Debian package python3-openpyxl)");
    return r;
}
