/*
 * Drives the station's core without a window: a test starts it with a nominal and a decimal point,
 * feeds raw samples to PNewValue and reads the resulting values. The readout is checked only after
 * PShowValues, which brings it up to date. Other tests switch the unit and watch the limits,
 * journal, track and scale follow, with signal spies counting the notices sent. The last one fills
 * a track stream by itself up to its size limit.
 */
#pragma once

#include "tests/station/CoreFixture.h"
#include "tests/support/LocaleScope.h"

#include <QSignalSpy>
#include <QTest>
#include <cstring>

// What the station's core makes of raw samples: values, readouts, the unit and the track.
class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    // What a raw sample becomes and how it is shown, in both units.
    void scaling_data()
    {
        // The decimal point says how many digits of the raw number are decimals: 1234 with 2 is
        // 12.34. In kgf·m that is multiplied by 0.10197162 and shown with one decimal more, so
        // 12.34 becomes 1.258.
        QTest::addColumn<bool>("nm");
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("decPoint");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Nm") << true << 1234 << 2 << 12.34f << "12.34";
        QTest::newRow("kgf·m") << false << 1234 << 2 << float(12.34L * 0.10197162L) << "1.258";
        QTest::newRow("negative") << true << -123 << 1 << -12.3f << "-12.3";
        QTest::newRow("four decimals in kgf·m show five")
            << false << 12345 << 4 << float(1.2345L * 0.10197162L) << "0.12588";
        // This is the lowest qint16. Its magnitude, 32768, does not fit that type, so the gauge
        // value has to be taken from the float.
        QTest::newRow("extreme") << true << -32768 << 0 << -32768.0f << "-32768";
    }
    void scaling()
    {
        QFETCH(bool, nm);
        QFETCH(int, raw);
        QFETCH(int, decPoint);
        QFETCH(float, value);
        QFETCH(QString, shown);
        const LocaleScope c(QLocale::c());
        CoreFixture f;
        // The unit is chosen before the start here; unitSwitchWhileRunningRescales covers a switch
        // made afterwards.
        if (!nm)
            f.station.setUnit(false, true);
        f.station.start(50, decPoint);
        f.station.PNewValue(qint16(raw));
        QCOMPARE(f.station.ValueCur, value);
        f.station.PShowValues();
        QCOMPARE(f.station.currentReadout().text, shown);
        // The text keeps the sign, but the gauge gets the magnitude.
        QCOMPARE(f.station.currentReadout().gauge, std::fabs(value));
    }

    // Raw -123 with one decimal and threshold 5: a peak only for left-hand thread.
    void peakFollowsThreadDirection_data()
    {
        QTest::addColumn<int>("threadDir");
        QTest::addColumn<float>("peak");
        QTest::newRow("right-hand") << 0 << 0.0f;
        QTest::newRow("left-hand") << 1 << -12.3f;
    }
    void peakFollowsThreadDirection()
    {
        QFETCH(int, threadDir);
        QFETCH(float, peak);
        CoreFixture f;
        f.station.start(50, 1);
        // One toggle leads from right-hand, 0, to left-hand, 1. The threshold changes sign with
        // it, so -12.3 lies beyond -5 for a left-hand thread but never reaches +5 for a right-hand
        // one.
        if (threadDir == 1)
            f.station.toggleThreadDir();
        QCOMPARE(f.station.ThreadDir, threadDir);
        f.station.PNewValue(-123);
        QCOMPARE(f.station.ValueCur, -12.3f);
        QCOMPARE(f.station.ValuePeak, peak);
        QCOMPARE(f.station.FxLevel, threadDir ? -5.0f : 5.0f);
    }

    void zeroOrUnreadableThresholdHoldsThePeak_data()
    {
        QTest::addColumn<QString>("threshold");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("text") << "abc";
    }
    void zeroOrUnreadableThresholdHoldsThePeak()
    {
        QFETCH(QString, threshold);
        CoreFixture f;
        f.station.start(50, 2);
        f.station.setFxBorder(threshold);
        // 20.00 is well above the fixture's usual threshold of 5, so only the threshold text can
        // be what keeps the peak at zero and the track empty.
        f.station.PNewValue(2000);
        QCOMPARE(f.station.ValueCur, 20.0f);
        QCOMPARE(f.station.ValuePeak, 0.0f);
        QCOMPARE(f.station.Track.size(), 0);
    }

    // Without a sensor ever connected the decimal point is 0: 20 Nm is 2.0 kgf·m and back 20. A text
    // that does not read, and the pause, stay as they are.
    void unitSwitchConvertsTexts()
    {
        const LocaleScope c(QLocale::c());
        CoreFixture f;
        f.station.setFxPause("1500");
        f.station.setHiBorder("oops");
        QSignalSpy params(&f.station, &Station::paramsChanged);
        f.station.setUnit(false, true);
        // Several texts change in one switch, but listeners are told once.
        QCOMPARE(params.size(), 1);
        QCOMPARE(f.station.loBorder(), QStringLiteral("2.0"));
        QCOMPARE(f.station.hiBorder(), QStringLiteral("oops"));
        // 5 × 0.10197162 is 0.51, cut to the single decimal that kgf·m shows when the decimal
        // point is 0.
        QCOMPARE(f.station.fxBorder(), QStringLiteral("0.5"));
        QCOMPARE(f.station.fxPause(), QStringLiteral("1500"));
        QCOMPARE(f.station.unitText(), QStringLiteral("кгсм"));
        f.station.setUnit(true, true);
        // Rounding closes the round trip: even from the shown 2.0, 2.0 / 0.10197162 is 19.61,
        // which without decimals reads 20.
        QCOMPARE(f.station.loBorder(), QStringLiteral("20"));
        QCOMPARE(f.station.fxBorder(), QStringLiteral("5"));
    }

    void unitSwitchEmptiesJournalAndTrack()
    {
        CoreFixture f;
        f.fill({"1", "2", "3"});
        // The track is given a sample of its own, so that finding it empty afterwards proves the
        // switch cleared it.
        f.station.Track.append(1.0f);
        QSignalSpy cleared(&f.station, &Station::journalCleared);
        f.station.setUnit(false, true);
        QCOMPARE(f.station.journal().size(), 0);
        QCOMPARE(f.station.Track.size(), 0);
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(f.station.journal().headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Момент (кгсм)"));
    }

    // Running: the switch rescales the gauges and restarts the values from zero.
    void unitSwitchWhileRunningRescales()
    {
        CoreFixture f;
        f.station.start(50, 2);
        QCOMPARE(f.station.scale().max, 60.0f);
        // A maximum other than zero is planted so that the reset checked at the end can be seen.
        f.station.ValueMax = 12;
        QSignalSpy nominals(&f.station, &Station::showNominalRequested);
        QSignalSpy scaled(&f.station, &Station::scaleChanged);
        f.station.setUnit(false, true);
        QCOMPARE(nominals.size(), 1);
        // The signal still carries the nominal in Nm; the converted 5.0986 is kept in
        // NominalEdizm.
        QCOMPARE(nominals[0][0].toUInt(), 50u);
        QCOMPARE(scaled.size(), 1);
        const float nominal = float(50.0L * 0.10197162f);
        QCOMPARE(f.station.NominalEdizm, nominal);
        QCOMPARE(f.station.Digits, 3);
        // The scale ends 20 % above the converted nominal, about 6.118, and its high zone begins
        // 10 % above it, about 5.608.
        QCOMPARE(f.station.scale().max, float(nominal * 1.2L));
        QCOMPARE(f.station.scale().highZone, float(nominal * 1.1L));
        QCOMPARE(f.station.scale().lowZone, nominal);
        QCOMPARE(f.station.scale().tickDigits, 3);
        QCOMPARE(f.station.ValueMax, 0.0f);
        QVERIFY(f.station.MaxFollow);
    }

    void overload_data()
    {
        QTest::addColumn<int>("raw");
        // With a nominal of 50 the level is 55.00. Exactly 55.00 is not yet an overload, 55.01 is,
        // and the sign does not matter.
        QTest::addColumn<bool>("over");
        QTest::newRow("at the level") << 5500 << false;
        QTest::newRow("above") << 5501 << true;
        QTest::newRow("negative above") << -5501 << true;
    }
    void overload()
    {
        QFETCH(int, raw);
        QFETCH(bool, over);
        CoreFixture f;
        f.station.start(50, 2);
        QCOMPARE(f.station.OverLevel, float(50 * 1.1L));
        f.station.PNewValue(qint16(raw));
        f.station.PShowValues();
        QCOMPARE(f.station.currentReadout().overload, over);
    }

    // Without a sensor nothing is an overload, and the gauges have their resting scale.
    void stoppedIsNeverOverload()
    {
        CoreFixture f;
        f.station.start(50, 2);
        f.station.stop();
        // The value is far above the level that the earlier start set, so only the stopped state
        // can explain the missing overload.
        f.station.ValueCur = 30000;
        f.station.PShowValues();
        QVERIFY(!f.station.currentReadout().overload);
        QCOMPARE(f.station.scale().max, 100.0f);
        QCOMPARE(f.station.scale().tickDigits, 1);
    }

    void trackStopsAtExactly600000Bytes()
    {
        TrackStream track;
        int appended = 0;
        // Each sample takes 4 bytes, so 600000 bytes hold 150000 of them. The loop offers one
        // more, and the sum of the results shows that it was refused.
        for (int i = 0; i < 150001; ++i)
            appended += track.append(float(i));
        QCOMPARE(appended, 150000);
        QCOMPARE(track.size(), 600000);
        float last = 0;
        // The last sample starts at 600000 - 4. Counting began at 0, so it has to be 149999: a
        // full track keeps its old samples and drops the new one.
        std::memcpy(&last, track.bytes().constData() + 599996, 4);
        QCOMPARE(last, 149999.0f);
        QCOMPARE(quint8(track.bytes()[4]), quint8(0x00)); // 1.0f little-endian: 00 00 80 3F
        QCOMPARE(quint8(track.bytes()[7]), quint8(0x3F));
    }
};
