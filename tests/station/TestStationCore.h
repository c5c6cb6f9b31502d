#pragma once

#include "tests/station/CoreFixture.h"
#include "tests/support/LocaleScope.h"

#include <QSignalSpy>
#include <QTest>

// The station's core on its own: no window, no bridge, time on a manual clock.
class TestStationCore : public QObject
{
    Q_OBJECT

    // A sensor with no decimals, so raw samples are whole newton-metres.
    struct Core : CoreFixture
    {
        Core() { station.start(50, 0); }
        // The pause runs out; true when a row was recorded.
        bool elapse()
        {
            clock.advanceMs(station.pauseRemainingMs());
            return station.pauseDue() && station.completeFixation();
        }
    };

private slots:
    // A recorded row keeps what it was judged with: the moment, the unit and the limits in force then,
    // not those of a later refresh.
    void rowKeepsItsContext()
    {
        const LocaleScope c(QLocale::c());
        Core f;
        f.feed({0, 6, 31, 4});
        QVERIFY(f.elapse());
        const QDateTime first = f.clock.wallNow();
        f.station.setHiBorder(QStringLiteral("30"));
        f.clock.advanceMs(60000);
        f.feed({6, 25, 2});
        QVERIFY(f.elapse());

        const JournalModel& j = f.station.journal();
        QCOMPARE(j.size(), 2);
        QCOMPARE(j.entry(0).text, QStringLiteral("31"));
        QCOMPARE(j.entry(0).value, 31.0);
        QCOMPARE(j.entry(0).recorded, first);
        QCOMPARE(j.entry(0).hiBorder, QStringLiteral("40"));
        QCOMPARE(j.entry(1).hiBorder, QStringLiteral("30"));
        QCOMPARE(j.entry(1).recorded, f.clock.wallNow());
        QVERIFY(j.entry(1).edizmNm);
        QCOMPARE(j.rows().last().key, QStringLiteral("2"));
        QCOMPARE(j.capability(20, 40).Mean, 28.0);
    }

    // The grid shows an empty journal as one empty row; the model's size is the true count.
    void emptyJournalShowsOneEmptyRow()
    {
        Core f;
        JournalModel& j = f.station.journal();
        QCOMPARE(j.rowCount(), 1);
        QCOMPARE(j.index(0, 1).data(), QVariant());
        j.append(QStringLiteral("12"));
        QCOMPARE(j.rowCount(), 1);
        QCOMPARE(j.index(0, 1).data().toString(), QStringLiteral("12"));
        j.append(QStringLiteral("x"));
        QCOMPARE(j.rowCount(), 2);
        QVERIFY_THROWS_EXCEPTION(ConversionError, j.capability(0, 1));
        j.removeLast();
        j.removeLast();
        QCOMPARE(j.size(), 0);
        QCOMPARE(j.rowCount(), 1);
    }

    // The pause is the clock's: due exactly when its interval has passed since the first sample on the
    // release side, whatever a timer says.
    void pauseIsTimedByTheClock()
    {
        Core f;
        QSignalSpy pause(&f.station, &Station::pauseChanged);
        f.feed({6, 9, 4});
        QCOMPARE(pause.size(), 1);
        f.clock.advanceMs(999);
        QVERIFY(!f.station.pauseDue());
        QCOMPARE(f.station.pauseRemainingMs(), 1);
        f.feed({3}); // still below: not restarted
        QCOMPARE(pause.size(), 1);
        f.clock.advanceMs(1);
        QVERIFY(f.station.pauseDue());
        QVERIFY(f.station.completeFixation());
        QVERIFY(!f.station.pauseRunning());
        QCOMPARE(f.station.ValuePeak, 0.0f);
    }
};
