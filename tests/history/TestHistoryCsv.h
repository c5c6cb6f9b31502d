#pragma once

#include "history/HistoryCsv.h"
#include "tests/history/HistoryFixture.h"
#include "tests/support/LocaleScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

// The archive's CSV file read back by Python's csv module, as a user's script or spreadsheet would read it.
class TestHistoryCsv : public QObject
{
    Q_OBJECT

    // The file's records as the csv module parses them with `separator`; empty when it cannot.
    static QList<QStringList> readBack(const QString& file, QChar separator)
    {
        QProcess p;
        p.start("python3", {"-c",
                            "import csv, json, sys\n"
                            "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n",
                            file, QString(separator)});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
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

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("comma decimals") << QLocale(QLocale::Russian, QLocale::Russia) << ";";
        QTest::newRow("point decimals") << QLocale(QLocale::English, QLocale::UnitedStates) << ",";
    }
    void roundTrip()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, separator);
        const LocaleScope scope(locale);
        QCOMPARE(HistoryCsv::separator(), separator[0]);

        Tightening t;
        t.id = QUuid::createUuid();
        t.moment = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15, 250));
        // Every character that needs quoting, in one field.
        t.stationName = "Линия \"А\"; пост, 3\nвторой";
        t.stationHost = "bench-1";
        t.sensorSerial = "12";
        t.nominal = 50;
        t.threadDir = 1;
        t.peakValue = 31.25;
        t.peakText = inLocale("31.25", locale);
        t.loBorder = inLocale("20.5", locale);
        t.hiBorder = "40";
        t.fxBorder = "не число";
        t.fxPause = "1000";
        t.verdict = Tightening::Verdict::InBand;
        Tightening second = t;
        second.id = QUuid::createUuid();
        second.stationName = "Пост 2";
        second.edizmNm = false;
        second.peakValue = 1234567.5;
        second.verdict = Tightening::Verdict::Above;

        HistoryCsv csv;
        csv.append(t);
        csv.append(second);
        QTemporaryDir dir;
        const QString file = dir.filePath("archive.csv");
        csv.write(file);
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBF"));

        const QList<QStringList> records = readBack(file, separator[0]);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].size(), 14);
        QCOMPARE(records[0].first(), QStringLiteral("Момент"));
        QCOMPARE(records[0][7], QStringLiteral("Пиковый момент"));
        const QStringList expected{"2026-12-14 09:30:15",
                                   t.stationName,
                                   "bench-1",
                                   "12",
                                   "50",
                                   "Нм",
                                   "левая",
                                   inLocale("31.25", locale),
                                   inLocale("20.5", locale),
                                   "40",
                                   "не число",
                                   "1000",
                                   "в допуске",
                                   t.id.toString(QUuid::WithoutBraces)};
        QCOMPARE(records[1], expected);
        QCOMPARE(records[2][1], QStringLiteral("Пост 2"));
        QCOMPARE(records[2][5], QStringLiteral("кгсм"));
        // No group separator: the field is one number in the user's format.
        QCOMPARE(records[2][7], inLocale("1234567.5", locale));
        QCOMPARE(records[2][12], QStringLiteral("выше допуска"));
    }
};
