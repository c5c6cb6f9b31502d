#pragma once

#include "common/Errors.h"
#include "tests/station/CoreFixture.h"
#include "tests/support/LocaleScope.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Tightenings recognised, fixed into the journal and judged, by the station's core.
class TestFixation : public QObject
{
    Q_OBJECT

    // A station on a sensor with no decimals, so raw samples are whole newton-metres; threshold 5.
    struct Running : CoreFixture
    {
        explicit Running(int decPoint = 0, int pauseMs = 1000) : pause(pauseMs)
        {
            station.setFxPause(QString::number(pauseMs));
            station.start(50, decPoint);
        }
        int pause;
    };

private slots:
    void sequences_data()
    {
        QTest::addColumn<int>("threadDir");
        QTest::addColumn<int>("decPoint");
        QTest::addColumn<QList<int>>("raws");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<float>>("track");

        QTest::newRow("rise and release")
            << 0 << 0 << QList<int>{0, 3, 6, 9, 4, 2, 1} << QStringList{"9"} << QList<float>{6, 9, 4, 2, 1};
        QTest::newRow("peak at the threshold")
            << 0 << 0 << QList<int>{0, 3, 5, 4, 0} << QStringList{} << QList<float>{};
        QTest::newRow("left-hand -5.01") << 1 << 2 << QList<int>{0, -300, -501, -700, -300}
                                         << QStringList{"7"} << QList<float>{-5.01f, -7.0f, -3.0f};
        QTest::newRow("left-hand stays at -5")
            << 1 << 2 << QList<int>{-300, -500, -200} << QStringList{} << QList<float>{};
    }
    void sequences()
    {
        QFETCH(int, threadDir);
        QFETCH(int, decPoint);
        QFETCH(QList<int>, raws);
        QFETCH(QStringList, rows);
        QFETCH(QList<float>, track);
        const LocaleScope c(QLocale::c());
        Running f(decPoint);
        if (threadDir == 1)
            f.station.toggleThreadDir();
        f.feed(raws);
        if (rows.isEmpty()) {
            QCOMPARE(f.station.FxState, quint8(0));
            QVERIFY(!f.station.pauseRunning());
        } else {
            QCOMPARE(f.station.FxState, quint8(1));
            QVERIFY(f.station.pauseRunning());
            // Not a moment early.
            f.clock.advanceMs(f.pause - 1);
            QVERIFY(!f.fixTimer());
            QCOMPARE(f.station.FxState, quint8(1));
            QVERIFY(f.station.pauseRunning());
            f.clock.advanceMs(1);
            QVERIFY(f.fixTimer());
            QVERIFY(!f.station.pauseRunning());
        }
        QCOMPARE(f.values(), rows);
        QCOMPARE(f.track(), track);
        if (!rows.isEmpty()) {
            QCOMPARE(f.station.FxState, quint8(0));
            QCOMPARE(f.station.ValuePeak, 0.0f);
            QVERIFY(!f.station.MaxFollow); // the recorded peak stays on display
        }
    }

    // A sample at the threshold stops the pause; the next one below starts a whole new pause.
    void pauseStopsAtTheThreshold()
    {
        Running f(0, 1000);
        QSignalSpy pause(&f.station, &Station::pauseChanged);
        f.feed({6, 9, 4});
        QVERIFY(f.station.pauseRunning());
        f.clock.advanceMs(300);
        f.feed({3}); // still below: the running pause goes on, it is not restarted
        QCOMPARE(f.station.pauseRemainingMs(), 700);
        QCOMPARE(pause.size(), 1);
        f.feed({5});
        QVERIFY(!f.station.pauseRunning());
        QCOMPARE(pause.size(), 2);
        f.clock.advanceMs(300);
        f.feed({4});
        QVERIFY(f.station.pauseRunning());
        QCOMPARE(f.station.pauseRemainingMs(), 1000);
        QCOMPARE(f.station.ValueMax, 9.0f);
    }

    // A unit switch, clear-all or a journal loaded during the pause ends the measurement with the journal
    // it belonged to: when the pause would have elapsed, no row of whatever the sensor shows then appears.
    // Zeroing keeps the pause: it still records what the readout shows then.
    void resetDuringThePause_data()
    {
        QTest::addColumn<QString>("reset");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("unit switch") << "unit" << QStringList{};
        QTest::newRow("clear-all") << "clear" << QStringList{};
        QTest::newRow("load") << "load" << QStringList{};
        QTest::newRow("zero") << "zero" << QStringList{"9"};
    }
    void resetDuringThePause()
    {
        QFETCH(QString, reset);
        QFETCH(QStringList, rows);
        const LocaleScope c(QLocale::c());
        Running f;
        f.feed({6, 9, 4});
        QVERIFY(f.station.pauseRunning());
        QTemporaryDir dir;
        if (reset == "unit") {
            f.station.setUnit(false, true);
        } else if (reset == "clear") {
            f.station.clearAll();
        } else if (reset == "load") {
            const QString file = dir.filePath("j.torq");
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("EDZM1\r\n2024-05-17 14:03:09\r\n50.00\r\n20\r\n40\r\n0\r\n");
            out.close();
            f.station.loadJournal(file);
        } else {
            f.station.zero();
            QCOMPARE(f.station.FxState, quint8(0));
            QVERIFY(f.station.pauseRunning());
            QVERIFY(f.finishPause());
            QCOMPARE(f.values(), rows);
            return;
        }
        QVERIFY(!f.station.pauseRunning());
        f.feed({0, 1, 0}); // noise at rest
        QVERIFY(!f.finishPause());
        QCOMPARE(f.values(), rows);
        // The next tightening is recorded as usual.
        if (reset == "load")
            f.station.clearAll();
        f.feed({6, 12, 3});
        QVERIFY(f.finishPause());
        QCOMPARE(f.values().size(), 1);
    }

    // A loaded journal on display takes no row; the measurement's track is kept all the same.
    void loadedJournalAddsNoRowButKeepsTrack()
    {
        Running f;
        QSignalSpy taken(&f.station, &Station::tighteningTaken);
        f.station.JournalLoaded = true;
        f.feed({6, 9, 4});
        QVERIFY(!f.finishPause());
        QCOMPARE(f.values(), QStringList{});
        QCOMPARE(f.track(), (QList<float>{6, 9, 4}));
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0][1].toBool(), false);
    }

    // A pause that is not a number: the start is half done, the sample ends in the error, the stream
    // goes on.
    void pauseNotANumber()
    {
        Running f;
        f.station.setFxPause("abc");
        f.station.FxPauseMs = 777;
        f.station.Track.append(42.0f);
        QVERIFY_THROWS_EXCEPTION(ConversionError, f.station.PNewValue(6));
        QCOMPARE(f.station.FxState, quint8(1));
        QCOMPARE(f.station.ValueMax, 6.0f);
        QVERIFY(!f.station.MaxFollow);
        QCOMPARE(f.station.FxPauseMs, 777);
        QCOMPARE(f.track(), QList<float>{42.0f});
        f.station.PNewValue(4); // the measurement goes on
        QVERIFY(f.station.pauseRunning());
    }

    void thresholdFromLowerLimit_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("threshold");
        QTest::newRow("100") << "100"
                             << "25";
        QTest::newRow("30") << "30"
                            << "7,5";
        // A limit entered as a negative judges as its magnitude; a negative threshold would start a
        // measurement that never ends.
        QTest::newRow("-30") << "-30"
                             << "7,5";
    }
    void thresholdFromLowerLimit()
    {
        QFETCH(QString, lower);
        QFETCH(QString, threshold);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        CoreFixture f;
        f.station.setLoBorder(lower);
        f.station.thresholdFromLowerLimit();
        QCOMPARE(f.station.fxBorder(), threshold);
    }

    void thresholdFromUnreadableLimitStays()
    {
        const LocaleScope c(QLocale::c());
        CoreFixture f;
        f.station.setLoBorder("1O0");
        try {
            f.station.thresholdFromLowerLimit();
            QFAIL("an unreadable limit made a threshold");
        } catch (const ConversionError& e) {
            QVERIFY2(errorText(e).contains("1O0"), qPrintable(errorText(e)));
        }
        QCOMPARE(f.station.fxBorder(), QStringLiteral("5"));
    }

    // The verdict judges the shown peak against the magnitudes of the limits: 0 below, 1 in, 2 above.
    void verdict_data()
    {
        QTest::addColumn<QString>("lo");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<float>("peak");
        QTest::addColumn<int>("verdict");
        QTest::newRow("99.99") << "100"
                               << "180" << 99.99f << 0;
        QTest::newRow("100") << "100"
                             << "180" << 100.0f << 1;
        QTest::newRow("179.99") << "100"
                                << "180" << 179.99f << 1;
        QTest::newRow("180") << "100"
                             << "180" << 180.0f << 2;
        QTest::newRow("negative limits 100") << "-100"
                                             << "-180" << 100.0f << 1;
        QTest::newRow("negative limits 180") << "-100"
                                             << "-180" << 180.0f << 2;
        QTest::newRow("left-hand peak") << "100"
                                        << "180" << -150.0f << 1;
    }
    void verdict()
    {
        QFETCH(QString, lo);
        QFETCH(QString, hi);
        QFETCH(float, peak);
        QFETCH(int, verdict);
        const LocaleScope c(QLocale::c());
        CoreFixture f;
        f.station.setLoBorder(lo);
        f.station.setHiBorder(hi);
        if (peak < 0)
            f.station.toggleThreadDir();
        QSignalSpy changed(&f.station, &Station::verdictChanged);
        // First a peak out of band, so that every verdict after it is a change.
        f.station.ValueMax = peak < 0 ? -1000 : 1000;
        f.station.PShowValues();
        f.station.ValueMax = peak;
        f.station.PShowValues();
        QCOMPARE(f.station.Verdict, verdict);
        QCOMPARE(changed.last()[0].toInt(), verdict);
    }

    // No verdict is reported until there is one; limits that do not read leave it as it is.
    void verdictChangesOnlyWhenJudged()
    {
        CoreFixture f;
        QSignalSpy changed(&f.station, &Station::verdictChanged);
        f.station.ValueMax = 10;
        f.station.PShowValues();
        QCOMPARE(changed.size(), 0);
        f.station.ValueMax = 30;
        f.station.PShowValues();
        QCOMPARE(changed.size(), 1);
        f.station.ValueMax = 10;
        f.station.PShowValues();
        QCOMPARE(f.station.Verdict, 0);
        f.station.setLoBorder("x");
        f.station.ValueMax = 30;
        f.station.PShowValues();
        QCOMPARE(f.station.Verdict, 0);
        QCOMPARE(changed.size(), 2);
    }
};
