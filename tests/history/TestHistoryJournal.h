#pragma once

#include "common/Errors.h"
#include "common/NumberText.h"
#include "history/HistoryJournal.h"
#include "tests/history/HistoryFixture.h"
#include "tests/support/LocaleScope.h"

#include <QTest>
#include <limits>

// Stored tightenings as a journal: a row that a journal file could not hold (edited by hand or damaged
// in the store) is left out and named, and the rest still open.
class TestHistoryJournal : public QObject
{
    Q_OBJECT

    static Tightening row(double peak, int minute)
    {
        Tightening t;
        t.id = QUuid::createUuid();
        t.moment = HistoryFixture::at(9, minute);
        t.stationName = QStringLiteral("Пост 1");
        t.nominal = 50;
        t.peakValue = peak;
        t.peakText = formatGeneral(peak);
        t.loBorder = QStringLiteral("20");
        t.hiBorder = QStringLiteral("40");
        return t;
    }

private slots:
    void damagedRowsLeftOut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        constexpr double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("peak 1e308") << "peak"
                                    << "1e308" << 1e308;
        QTest::newRow("peak -1e308") << "peak"
                                     << "-1e308" << -1e308;
        QTest::newRow("peak text unreadable, value huge") << "peak"
                                                          << "много" << 1e308;
        QTest::newRow("peak infinite") << "peak"
                                       << "inf" << inf;
        QTest::newRow("peak beyond any torque") << "peak"
                                                << "2e9" << 2e9;
        QTest::newRow("low limit 1e308") << "lo"
                                         << "1e308" << 0.0;
        QTest::newRow("high limit -1e308") << "hi"
                                           << "-1e308" << 0.0;
        QTest::newRow("nominal beyond any torque") << "nominal"
                                                   << "" << 2147483647.0;
    }
    void damagedRowsLeftOut()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(double, value);
        const LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
        Tightening damaged = row(30, 1);
        if (field == "peak") {
            damaged.peakText = text;
            damaged.peakValue = value;
        } else if (field == "lo") {
            damaged.loBorder = text;
        } else if (field == "hi") {
            damaged.hiBorder = text;
        } else {
            damaged.nominal = qint32(value);
        }
        QList<Tightening> leftOut;
        JournalFileContents j;
        try {
            j = journalOfTightenings({row(25.5, 2), damaged, row(31, 0)}, &leftOut);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(errorText(e)));
        }
        QCOMPARE(j.values, (QStringList{"31", "25.5"}));
        QCOMPARE(j.loBorder, QStringLiteral("20"));
        QCOMPARE(j.hiBorder, QStringLiteral("40"));
        QCOMPARE(j.nominalEdizm, 50.0f);
        QCOMPARE(leftOut.size(), 1);
        QCOMPARE(leftOut.first().id, damaged.id);
        const QString said = leftOutText(leftOut);
        QVERIFY2(said.contains(HistoryFixture::at(9, 1).toString("HH:mm:ss")), qPrintable(said));

        // Nothing left to open: refused, naming what was left out.
        leftOut.clear();
        try {
            journalOfTightenings({damaged}, &leftOut);
            QFAIL("a journal of damaged rows only was made");
        } catch (const ConversionError& e) {
            QVERIFY2(errorText(e).contains(HistoryFixture::at(9, 1).toString("HH:mm:ss")),
                     qPrintable(errorText(e)));
        }
    }

    // A long list of damaged rows is named by its first few and counted, not spelt out whole.
    void manyLeftOutCounted()
    {
        QList<Tightening> leftOut;
        for (int i = 0; i < 500; ++i)
            leftOut << row(1e308, i % 60);
        const QString said = leftOutText(leftOut);
        QVERIFY2(said.size() < 2000, qPrintable(QString::number(said.size())));
        QVERIFY2(said.contains(QStringLiteral("500")), qPrintable(said));
    }
};
