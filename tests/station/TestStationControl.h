#pragma once

#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "station/core/StationControl.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/SimRig.h"
#include "tests/support/Sqlite3.h"

#include <QSignalSpy>
#include <QTest>

// The station run on the simulated sensor by its control alone, without a window: time on the manual
// clock, the timers' work called as they would call it.
class TestStationControl : public QObject
{
    Q_OBJECT

    struct Rig : SimRig
    {
        StationControl control{dm()};
        Station& station = control.station();

        Rig()
        {
            station.setLoBorder(QStringLiteral("20"));
            station.setHiBorder(QStringLiteral("40"));
            station.setFxBorder(QStringLiteral("5"));
            station.setFxPause(QStringLiteral("1000"));
            openSensor();
            for (int i = 0; i < 3; ++i)
                dm().Send(CMD_DIALOG_MODE, 1); // the sensor starts streaming
            control.start(50, 2, 12);
        }
        // The sensor under `nm` for `ms`, drained and shown as the station's polling and display do.
        void hold(double nm, int ms)
        {
            sensor->setLoadNm(nm);
            for (int t = 0; t < ms; t += 200) {
                clock.advanceMs(200);
                control.pollSensor();
                station.PShowValues();
            }
        }
    };

private slots:
    // A tightening is drained into the station; its end waits for the clock, and then the row is in
    // the journal and the record in the results store with the station's context and its trace, in
    // either thread direction.
    void tighteningEndsByTheClockAndIsStored_data()
    {
        QTest::addColumn<int>("threadDir");
        QTest::addColumn<double>("load");
        QTest::newRow("right-hand") << 0 << 25.0;
        QTest::newRow("left-hand") << 1 << -25.0;
    }
    void tighteningEndsByTheClockAndIsStored()
    {
        QFETCH(int, threadDir);
        QFETCH(double, load);
        const LocaleScope c(QLocale::c());
        Rig rig;
        const QString file = rig.dir.filePath(QStringLiteral("results.sqlite"));
        ResultsWriter writer(file);
        writer.open();
        rig.control.setResultsWriter(&writer, QStringLiteral("пост 1"));
        rig.control.setThreadDirection(threadDir);
        QSignalSpy ended(&rig.control, &StationControl::fixationEnded);
        QSignalSpy waiting(&rig.control, &StationControl::pauseContinues);

        rig.hold(0, 400);
        rig.hold(load, 600);
        rig.hold(0, 400);
        QVERIFY(rig.station.pauseRunning());
        rig.control.endFixationWhenDue();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(ended.size(), 0);
        QCOMPARE(rig.station.journal().size(), 0);

        rig.clock.advanceMs(rig.station.pauseRemainingMs());
        rig.control.endFixationWhenDue();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].toBool(), true);
        QCOMPARE(rig.station.journal().size(), 1);
        QCOMPARE(rig.station.journal().entry(0).value, 25.0);
        QCOMPARE(rig.control.analysisSource().values, std::vector<double>{25.0});

        writer.flush();
        QCOMPARE(sqlite3(file,
                         "SELECT station_name, sensor_serial, nominal, dec_point, thread_dir, peak_value,"
                         " lo_border, hi_border, fx_border, fx_pause, verdict FROM tightening"),
                 QStringLiteral("пост 1|12|50|2|%1|25.0|20|40|5|1000|1").arg(threadDir));
        SqliteStore store(file);
        QCOMPARE(store.open(), QString());
        const QUuid id(sqlite3(file, "SELECT id FROM tightening"));
        QCOMPARE(id, rig.station.journal().entry(0).id);
        QCOMPARE(store.find(id)->trace, rig.station.Track.bytes());
        QVERIFY(!rig.station.Track.bytes().isEmpty());
        // Over: a later tick has nothing to end.
        rig.control.endFixationWhenDue();
        QCOMPARE(ended.size(), 1);
    }

    // The zero command goes to the sensor three times, each with its own data, and the station's values
    // start again from what the sensor reads then.
    void zeroSendsTheCommandThreeTimes()
    {
        Rig rig;
        rig.hold(3.21, 400); // below the threshold: no measurement
        QCOMPARE(rig.station.ValueCur, 3.21f);
        QCOMPARE(rig.station.ValueMax, 3.21f);
        rig.control.zero();
        QCOMPARE(rig.sensor->framesReceived(CMD_SET_ZERO), 3);
        const QList<quint32> data = rig.sensor->zeroData();
        QCOMPARE(data.size(), 3);
        QVERIFY(data[0] != data[1] && data[1] != data[2] && data[0] != data[2]);
        for (quint32 d : data)
            QVERIFY(d <= 2147483646u);
        QCOMPARE(rig.station.ValueCur, 0.0f);
        rig.hold(3.21, 400);
        QCOMPARE(rig.station.ValueCur, 0.0f);
        QCOMPARE(rig.station.ValueMax, 0.0f);
    }

    // The direction is reported as it changes; a tool check turns the station to its tool's direction,
    // takes its readings instead of the journal, and gives back the operator's direction and mode.
    void checkTakesTheStationAndGivesItBack()
    {
        Rig rig;
        QSignalSpy direction(&rig.control, &StationControl::threadDirectionChanged);
        QSignalSpy readings(&rig.station, &Station::readingTaken);
        QSignalSpy recorded(&rig.control, &StationControl::tighteningRecorded);
        rig.control.toggleThreadDirection();
        QCOMPARE(rig.station.ThreadDir, 1);
        QCOMPARE(direction.size(), 1);
        QCOMPARE(direction[0][0].toInt(), 1);

        rig.control.takeOverForCheck(0);
        rig.control.takeOverForCheck(0); // a second take-over keeps the operator's direction
        QVERIFY(rig.control.heldByCheck());
        QCOMPARE(rig.station.ThreadDir, 0);
        rig.control.setCheckOverrides(MeasureMode::FirstPeak, 10.0);
        QCOMPARE(rig.station.effectiveMode(), MeasureMode::FirstPeak);
        rig.hold(25, 600);
        rig.hold(0, 400);
        rig.clock.advanceMs(rig.station.pauseRemainingMs());
        rig.control.endFixationWhenDue();
        QCOMPARE(readings.size(), 1);
        QCOMPARE(recorded.size(), 0);
        QCOMPARE(rig.station.journal().size(), 0);

        rig.control.giveBackFromCheck();
        QVERIFY(!rig.control.heldByCheck());
        QCOMPARE(rig.station.ThreadDir, 1);
        QCOMPARE(direction.size(), 3);
        QVERIFY(!rig.station.readingsDiverted());
        QCOMPARE(rig.station.effectiveMode(), MeasureMode::Peak);
    }
};
