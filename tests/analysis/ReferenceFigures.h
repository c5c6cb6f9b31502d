#pragma once

#include "tests/support/PythonScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <vector>

// The figures reference.py beside the tests computes with numpy, scipy and statsmodels for the same
// values and limits. `error` says why there are none.
struct ReferenceFigures
{
    QJsonObject figures;
    QString error;
};

inline ReferenceFigures referenceFigures(const std::vector<double>& values, double lo, double hi)
{
    QJsonArray column;
    for (const double v : values)
        column.append(std::isnan(v) ? QJsonValue() : QJsonValue(v));
    const QByteArray input =
        QJsonDocument(QJsonObject{{"values", column}, {"lo", lo}, {"hi", hi}}).toJson(QJsonDocument::Compact);

    ReferenceFigures r;
    const PythonAnswer answer = runPythonScript(QStringLiteral(ZETRA_ANALYSIS_TEST_DIR "/reference.py"), {},
                                                input, 120000, QStringLiteral(ZETRA_PYTHON3));
    r.figures = answer.json;
    r.error = answer.missingModules
                  ? QStringLiteral("no python3 with numpy, scipy and statsmodels (Debian "
                                   "packages python3-numpy, python3-scipy, python3-statsmodels)")
                  : answer.error;
    return r;
}
