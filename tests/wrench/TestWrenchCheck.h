#pragma once

#include "common/Errors.h"
#include "tests/wrench/WrenchFixture.h"
#include "wrench/WrenchCheck.h"

#include <QTest>
#include <cmath>
#include <limits>

// The guided check: the order of readings, measuring again, the verdicts and the stored record.
class TestWrenchCheck : public QObject
{
    Q_OBJECT

    using WrenchCheck = wrench::WrenchCheck;

    // Within ±4 % of 20, 60 and 100.
    static QList<double> goodValues()
    {
        return {20.3, 19.8, 20.1, 19.6, 20.5, 60.2, 59.1, 61.4, 60.0, 58.9, 99.5, 101.2, 98.7, 100.4, 102.0};
    }

    static QString constructionError(const wrench::Tool& tool, double permissible,
                                     const QList<double>& shares, int perPoint)
    {
        try {
            WrenchCheck check(tool, permissible, shares, perPoint);
        } catch (const ConversionError& e) {
            return e.text();
        }
        return QString();
    }

private slots:
    void order()
    {
        WrenchCheck check(clickWrench(), 4);
        QCOMPARE(check.pointCount(), 3);
        QCOMPARE(check.target(0), 20.0);
        QCOMPARE(check.target(2), 100.0);
        const QList<double> values = goodValues();
        for (int i = 0; i < values.size(); ++i) {
            QVERIFY(!check.done());
            QCOMPARE(check.currentPoint(), i / 5);
            QCOMPARE(check.currentReading(), i % 5);
            check.take(values[i]);
        }
        QVERIFY(check.done());
        QCOMPARE(check.readings().size(), 15);
        for (int i = 0; i < 15; ++i) {
            const WrenchReading& r = check.readings()[i];
            QCOMPARE(r.point, i / 5);
            QCOMPARE(r.reading, i % 5);
            QCOMPARE(r.target, check.target(i / 5));
            QCOMPARE(r.value, values[i]);
            QCOMPARE(r.permissible, 4.0);
            QCOMPARE(check.reading(i / 5, i % 5), &r);
        }
        // The tool off the sensor, relative to the sensor: set 60, sensor 59.1 → 1.5228… % too high.
        QVERIFY(std::abs(check.reading(1, 1)->deviation - (60 - 59.1) / 59.1 * 100) < 1e-8);
        QVERIFY_THROWS_EXCEPTION(ConversionError, check.take(50));
        QCOMPARE(check.readings().size(), 15);
    }

    // A reading measured again keeps the old one, superseded with its reason, and its place is filled
    // before the check goes on.
    void repeatFillsThePlaceFirst()
    {
        WrenchCheck check(clickWrench(), 4);
        takeAll(check, goodValues().mid(0, 7));
        check.repeat(0, 3, QStringLiteral("  ключ сорвался с квадрата  "));
        QCOMPARE(check.currentPoint(), 0);
        QCOMPARE(check.currentReading(), 3);
        QVERIFY(!check.reading(0, 3));
        QVERIFY(!check.pointPassed(0));
        check.take(20.2);
        QCOMPARE(check.currentPoint(), 1);
        QCOMPARE(check.currentReading(), 2);
        QCOMPARE(check.readings().size(), 8);
        const WrenchReading& old = check.readings()[3];
        QVERIFY(old.superseded);
        QCOMPARE(old.reason, QStringLiteral("ключ сорвался с квадрата"));
        QCOMPARE(old.value, 19.6);
        QCOMPARE(check.reading(0, 3), &check.readings().last());
        QCOMPARE(check.reading(0, 3)->value, 20.2);
        QVERIFY(!check.readings().last().superseded);
        QVERIFY(check.pointPassed(0));

        // Once finished, a repeat reopens the check for that one place.
        takeAll(check, goodValues().mid(7));
        QVERIFY(check.done());
        check.repeat(2, 4, QStringLiteral("рывок"));
        QVERIFY(!check.done());
        QCOMPARE(check.currentPoint(), 2);
        QCOMPARE(check.currentReading(), 4);
        check.take(100.1);
        QVERIFY(check.done());
        QCOMPARE(check.readings().size(), 17);
    }

    void constructionErrors_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<char>("letter");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QList<double>>("shares");
        QTest::addColumn<int>("perPoint");
        QTest::addColumn<double>("permissible");
        QTest::addColumn<QString>("why"); // empty: the check can be made
        const QList<double> usual{0.2, 0.6, 1.0};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("target on the minimum") << "S1" << 'A' << 20.0 << 100.0 << usual << 5 << 4.0 << "";
        QTest::newRow("0.29 × 100 on the minimum 29")
            << "S1" << 'A' << 29.0 << 100.0 << QList<double>{0.29, 1} << 5 << 4.0 << "";
        QTest::newRow("blank serial")
            << "  " << 'A' << 20.0 << 100.0 << usual << 5 << 4.0 << "заводской номер";
        QTest::newRow("class not in the type")
            << "S1" << 'H' << 20.0 << 100.0 << usual << 5 << 4.0 << "Класса";
        QTest::newRow("negative minimum") << "S1" << 'A' << -1.0 << 100.0 << usual << 5 << 4.0 << "диапазон";
        QTest::newRow("empty range") << "S1" << 'A' << 50.0 << 50.0 << usual << 5 << 4.0 << "диапазон";
        QTest::newRow("swapped range") << "S1" << 'A' << 100.0 << 20.0 << usual << 5 << 4.0 << "диапазон";
        QTest::newRow("no maximum") << "S1" << 'A' << 0.0 << nan << usual << 5 << 4.0 << "диапазон";
        QTest::newRow("zero share") << "S1" << 'A' << 0.0 << 100.0 << QList<double>{0, 1} << 5 << 4.0
                                    << "Доля";
        QTest::newRow("share above 1")
            << "S1" << 'A' << 0.0 << 100.0 << QList<double>{1.2} << 5 << 4.0 << "Доля";
        QTest::newRow("no points") << "S1" << 'A' << 0.0 << 100.0 << QList<double>{} << 5 << 4.0
                                   << "измерения";
        QTest::newRow("no readings") << "S1" << 'A' << 0.0 << 100.0 << usual << 0 << 4.0 << "измерения";
        QTest::newRow("zero deviation") << "S1" << 'A' << 0.0 << 100.0 << usual << 5 << 0.0 << "отклонение";
        QTest::newRow("deviation not a number")
            << "S1" << 'A' << 0.0 << 100.0 << usual << 5 << nan << "отклонение";
        QTest::newRow("negative deviation")
            << "S1" << 'A' << 0.0 << 100.0 << usual << 5 << -4.0 << "отклонение";
        QTest::newRow("deviation of 1e308 %")
            << "S1" << 'A' << 0.0 << 100.0 << usual << 5 << 1e308 << "не более 30 %";
        QTest::newRow("deviation just over 30 %")
            << "S1" << 'A' << 0.0 << 100.0 << usual << 5 << 30.01 << "не более 30 %";
        QTest::newRow("deviation of 30 %") << "S1" << 'A' << 0.0 << 100.0 << usual << 5 << 30.0 << "";
        QTest::newRow("target below the minimum")
            << "S1" << 'A' << 30.0 << 100.0 << usual << 5 << 4.0 << "Точка 1 (20) ниже нижнего предела";
    }
    void constructionErrors()
    {
        QFETCH(QString, serial);
        QFETCH(char, letter);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QList<double>, shares);
        QFETCH(int, perPoint);
        QFETCH(double, permissible);
        QFETCH(QString, why);
        wrench::Tool tool = clickWrench();
        tool.serial = serial;
        tool.letter = letter;
        tool.rangeMin = min;
        tool.rangeMax = max;
        const QString error = constructionError(tool, permissible, shares, perPoint);
        if (why.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(!error.isEmpty() && error.contains(why), qPrintable(error));
    }

    void takeAndRepeatErrors()
    {
        WrenchCheck check(clickWrench(), 4);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (double bad : {0.0, -20.0, nan})
            QVERIFY_THROWS_EXCEPTION(ConversionError, check.take(bad));
        QVERIFY(check.readings().isEmpty());
        QVERIFY_THROWS_EXCEPTION(ConversionError, check.repeat(0, 0, QStringLiteral("рано")));
        takeAll(check, {20.1, 19.9});
        QVERIFY_THROWS_EXCEPTION(ConversionError, check.repeat(0, 2, QStringLiteral("не снято")));
        QVERIFY_THROWS_EXCEPTION(ConversionError, check.repeat(4, 0, QStringLiteral("нет точки")));
        QVERIFY_THROWS_EXCEPTION(ConversionError, check.repeat(0, 1, QStringLiteral("  ")));
        QVERIFY(!check.readings()[1].superseded);
        check.repeat(0, 1, QStringLiteral("рывок"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, check.repeat(0, 1, QStringLiteral("ещё раз")));
        QVERIFY_THROWS_EXCEPTION(ConversionError, check.repeat(0, 0, QStringLiteral("другое")));
        QVERIFY(!check.readings()[0].superseded);
        QCOMPARE(check.readings()[1].reason, QStringLiteral("рывок"));
    }

    void verdict_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("share");
        QTest::addColumn<double>("permissible");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("deviation");
        QTest::addColumn<bool>("passed");
        QTest::newRow("+4 % on the edge") << 104.0 << 1.0 << 4.0 << 100.0 << 4.0 << true;
        QTest::newRow("-4 % on the edge") << 96.0 << 1.0 << 4.0 << 100.0 << -4.0 << true;
        QTest::newRow("0.2 × 104 against 20") << 104.0 << 0.2 << 4.0 << 20.0 << 4.0 << true;
        QTest::newRow("10.6 against 10, ±6 %") << 10.6 << 1.0 << 6.0 << 10.0 << 6.0 << true;
        QTest::newRow("just over") << 104.0 << 1.0 << 4.0 << 99.9 << 4.1 / 99.9 * 100 << false;
        QTest::newRow("just under") << 96.0 << 1.0 << 4.0 << 100.01 << -4.01 / 100.01 * 100 << false;
        QTest::newRow("on target") << 60.0 << 1.0 << 4.0 << 60.0 << 0.0 << true;
    }
    void verdict()
    {
        QFETCH(double, max);
        QFETCH(double, share);
        QFETCH(double, permissible);
        QFETCH(double, value);
        QFETCH(double, deviation);
        QFETCH(bool, passed);
        wrench::Tool tool = clickWrench();
        tool.rangeMin = 0;
        tool.rangeMax = max;
        WrenchCheck check(tool, permissible, {share}, 1);
        check.take(value);
        QVERIFY2(std::abs(check.reading(0, 0)->deviation - deviation) < 1e-8,
                 qPrintable(QString::number(check.reading(0, 0)->deviation, 'g', 17)));
        QCOMPARE(check.reading(0, 0)->passed, passed);
        QCOMPARE(check.pointPassed(0), passed);
        QCOMPARE(check.passed(), passed);
    }

    void pointAndOverall()
    {
        WrenchCheck check(clickWrench(), 4);
        QList<double> values = goodValues();
        values[7] = 57.0; // the second point's third reading: 60 against 57 is +5.3 %
        takeAll(check, values.mid(0, 12));
        QVERIFY(check.pointPassed(0));
        QVERIFY(!check.pointPassed(1));
        QVERIFY(!check.pointPassed(2)); // not all taken yet
        QVERIFY(!check.passed());
        takeAll(check, values.mid(12));
        QVERIFY(check.pointPassed(2));
        QVERIFY(!check.passed());
        QVERIFY(!check.readings()[7].passed);

        check.repeat(1, 2, QStringLiteral("ключ взведён не до конца"));
        QVERIFY(!check.pointPassed(1));
        check.take(60.4);
        QVERIFY(check.pointPassed(1));
        QVERIFY(check.passed());
        QVERIFY(!check.pointPassed(3));
    }

    void record()
    {
        wrench::Tool tool = clickWrench();
        tool.unitNm = false;
        tool.direction = 1;
        tool.type = wrench::ToolType::Indicating;
        tool.letter = 'B';
        WrenchCheck check(tool, 6);
        takeAll(check, goodValues());
        check.repeat(0, 0, QStringLiteral("повтор"));
        check.take(20.0);
        const QDateTime moment(QDate(2024, 2, 29), QTime(9, 15));
        const WrenchCheckRecord r = check.record(moment, 12, 5000);
        QVERIFY(!r.id.isNull());
        QCOMPARE(r.moment, moment);
        QCOMPARE(r.toolSerial, QStringLiteral("КЛ-0417"));
        QCOMPARE(r.toolType, QStringLiteral("I"));
        QCOMPARE(r.toolClass, QStringLiteral("B"));
        QCOMPARE(r.toolModel, QStringLiteral("Stahlwille 730/10"));
        QCOMPARE(r.rangeMin, 20.0);
        QCOMPARE(r.rangeMax, 100.0);
        QVERIFY(!r.unitNm);
        QCOMPARE(r.direction, 1);
        QVERIFY(r.passed);
        QCOMPARE(r.due, QDateTime(QDate(2025, 2, 28), QTime(9, 15)));
        QCOMPARE(r.dueCycles, 5000);
        QCOMPARE(r.readings.size(), 16);
        QVERIFY(r.readings[0].superseded);
        QCOMPARE(r.readings.last().value, 20.0);
        // What only the caller knows stays empty.
        QVERIFY(r.stationHost.isEmpty() && r.operatorName.isEmpty() && r.sensorSerial.isEmpty());
        QVERIFY(r.certificate.isEmpty());
        QVERIFY(check.record(moment, 12, 0).id != r.id);

        QVERIFY(!wrench::overdue(r, r.due));
        QVERIFY(wrench::overdue(r, r.due.addSecs(1)));
        QVERIFY(!wrench::overdue(r, moment));
        WrenchCheckRecord undated = r;
        undated.due = QDateTime();
        QVERIFY(!wrench::overdue(undated, r.due.addYears(5)));
    }
};
