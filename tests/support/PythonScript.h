#pragma once

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// What a reading script said: its JSON object, or why there is none. `missingModules` when no python3
// had the modules the script needs (the script exits 77 then), which the caller may skip on or fail.
struct PythonAnswer
{
    QJsonObject json;
    QString error;
    bool missingModules = false;
};

// Runs a python3 script of the tests (the tool a user would read the program's files with) with its
// arguments and standard input, and reads the JSON object it prints. The Python first on the PATH may
// be one without Debian's packages, so the system one is tried after it; `first` goes before both.
inline PythonAnswer runPythonScript(const QString& script, const QStringList& args,
                                    const QByteArray& input = {}, int timeoutMs = 60000,
                                    const QString& first = {})
{
    QStringList pythons;
    for (const QString& p : {first, QStandardPaths::findExecutable(QStringLiteral("python3")),
                             QStringLiteral("/usr/bin/python3")})
        if (!p.isEmpty() && QFileInfo(p).isExecutable() && !pythons.contains(p))
            pythons << p;
    PythonAnswer answer;
    for (const QString& python : pythons) {
        QProcess p;
        p.start(python, QStringList{script} + args);
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            answer.error = QStringLiteral("%1 did not finish").arg(python);
            return answer;
        }
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 77)
            continue;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            answer.error = QString::fromLocal8Bit(p.readAllStandardError());
            return answer;
        }
        QJsonParseError parse;
        answer.json = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse).object();
        if (parse.error != QJsonParseError::NoError)
            answer.error = parse.errorString();
        return answer;
    }
    answer.missingModules = true;
    return answer;
}
