#pragma once

#include <QProcess>
#include <QString>

// One statement through the sqlite3 command-line tool, as an engineer would read a results store; its
// output without the last line end, or what went wrong.
inline QString sqlite3(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
