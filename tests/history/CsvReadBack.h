#pragma once

#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>

// A CSV file's records as Python's csv module parses them with `separator`, as a user's script or a
// spreadsheet program would read it; empty when it cannot.
inline QList<QStringList> readCsvBack(const QString& file, QChar separator)
{
    QProcess p;
    p.start("python3", {"-c",
                        "import csv, json, sys\n"
                        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                        "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n",
                        file, QString(separator)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<QStringList> records;
    for (const QJsonValue& record : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : record.toArray())
            fields << field.toString();
        records << fields;
    }
    return records;
}
