#pragma once

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
    // The Python on the PATH may be one without Debian's packages; the system one has them.
    QStringList pythons;
    for (const QString& p :
         {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")})
        if (!p.isEmpty() && QFileInfo(p).isExecutable() && !pythons.contains(p))
            pythons << p;
    const QString script = QStringLiteral(ZETRA_EXPORT_TEST_DIR "/read_xlsx.py");
    for (const QString& python : pythons) {
        QProcess p;
        p.start(python, {script, path});
        if (!p.waitForFinished(60000)) {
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
        r.content = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse).object();
        if (parse.error != QJsonParseError::NoError)
            r.error = parse.errorString();
        return r;
    }
    r.skip = QStringLiteral("no python3 with openpyxl (Debian package python3-openpyxl)");
    return r;
}
