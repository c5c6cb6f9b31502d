#pragma once

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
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
    // The Python first on the PATH may be one without Debian's packages; the system one has them.
    QStringList pythons;
    for (const QString& p :
         {QStringLiteral(ZETRA_PYTHON3), QStandardPaths::findExecutable(QStringLiteral("python3")),
          QStringLiteral("/usr/bin/python3")})
        if (!p.isEmpty() && QFileInfo(p).isExecutable() && !pythons.contains(p))
            pythons << p;
    for (const QString& python : pythons) {
        QProcess p;
        p.start(python, {QStringLiteral(ZETRA_ANALYSIS_TEST_DIR "/reference.py")});
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            r.error = QStringLiteral("%1 did not finish").arg(python);
            return r;
        }
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 77)
            continue;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            r.error = QString::fromLocal8Bit(p.readAllStandardError());
            return r;
        }
        QJsonParseError parse;
        r.figures = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse).object();
        if (parse.error != QJsonParseError::NoError)
            r.error = parse.errorString();
        return r;
    }
    r.error = QStringLiteral("no python3 with numpy, scipy and statsmodels "
                             "(Debian packages python3-numpy, python3-scipy, python3-statsmodels)");
    return r;
}
