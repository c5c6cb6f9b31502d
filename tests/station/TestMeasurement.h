#pragma once

#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cmath>

class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    // What a raw sample becomes and how it is shown, in both units.
    void scaling_data()
    {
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
        StationFixture f;
        if (!nm)
            f.st->rbKgsm->setChecked(true);
        f.start(50, decPoint);
        f.st->PNewValue(qint16(raw));
        QCOMPARE(f.st->station().ValueCur, value);
        f.st->PShowValues();
        QCOMPARE(f.cur(), shown);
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
        StationFixture f;
        f.start(50, 1);
        f.st->edFxBorder->setText("5");
        if (threadDir == 1)
            f.st->bbDirection->click();
        QCOMPARE(f.st->bbDirection->text(),
                 threadDir ? QStringLiteral("Левая резьба") : QStringLiteral("Правая резьба"));
        f.st->PNewValue(-123);
        QCOMPARE(f.st->station().ValueCur, -12.3f);
        QCOMPARE(f.st->station().ValuePeak, peak);
        QCOMPARE(f.st->station().FxLevel, threadDir ? -5.0f : 5.0f);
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
        StationFixture f;
        f.start(50, 2);
        f.st->edFxBorder->setText(threshold);
        f.st->PNewValue(2000);
        QCOMPARE(f.st->station().ValueCur, 20.0f);
        QCOMPARE(f.st->station().ValuePeak, 0.0f);
        QCOMPARE(f.st->station().Track.size(), 0);
    }

    void defaultsWithoutParams()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f(QByteArray("[MainForm]\nTop=1\n"));
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("20"));
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("40"));
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("5"));
        QCOMPARE(f.st->edFxPause->text(), QStringLiteral("1000"));
        QVERIFY(f.st->rbNm->isChecked());
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("-1.000"));
        QCOMPARE(f.st->lbCpk->text(), QStringLiteral("-1.000"));
    }

    // The stored limits are shown exactly as stored, in the stored unit, with no conversion.
    void storedParamsAreShownAsStored()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f(
            QByteArray("[PARAMS]\nEdizmNm=0\nLoBorder=12,5\nHiBorder=30\nFxBorder=3,125\nFxPause=700\n"));
        QVERIFY(f.st->rbKgsm->isChecked());
        QVERIFY(!f.st->station().EdizmNm);
        QCOMPARE(f.st->station().EdizmFactor, 0.10197162f);
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("12,5"));
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("3,125"));
        QCOMPARE(f.st->edFxPause->text(), QStringLiteral("700"));
        QCOMPARE(f.header(1), QStringLiteral("Момент (кгсм)"));
        QCOMPARE(f.st->MeterCur->Caption(), QStringLiteral("кгсм"));
    }

    void paramsWrittenAtCloseInOrder()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->edLoBorder->setText("12,5");
        f.st->rbKgsm->setChecked(true); // converts 12,5 Nm to kgf·m
        f.st->edLoBorder->setText("1,5");
        f.st->PDone();
        QVERIFY(f.prompts.shown.isEmpty());
        QFile file(f.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{"[PARAMS]", "LoBorder=1,5", "HiBorder=4,1", "FxBorder=0,5",
                                     "FxPause=1000", "EdizmNm=0"}));
    }

    // A changed setting reaches the file a moment later, without waiting for the close, so a crash keeps
    // it; a limit half typed is not a setting yet and says nothing.
    void paramsSavedWhenTheyChange()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->edHiBorder->setText("4O");
        f.st->edLoBorder->setText("12,5");
        QTRY_COMPARE_WITH_TIMEOUT(IniFile(f.iniPath()).readFloat("PARAMS", "LoBorder", 0), 12.5, 5000);
        QVERIFY(!IniFile(f.iniPath()).valueExists("PARAMS", "HiBorder"));
        f.st->edHiBorder->setText("40");
        QTRY_COMPARE_WITH_TIMEOUT(IniFile(f.iniPath()).readFloat("PARAMS", "HiBorder", 0), 40.0, 5000);
        QTRY_COMPARE(IniFile(f.iniPath()).readBool("PARAMS", "EdizmNm", false), true);
        QVERIFY(f.prompts.shown.isEmpty());
    }

    // A box that does not parse stops the writing there, with its message; earlier keys stay written.
    void paramsWriteStopsAtFirstFailure()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edFxBorder->setText("abc");
        f.st->PDone();
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("error"));
        QVERIFY(f.prompts.shown[0].text.contains("abc"));
        const IniFile ini(f.iniPath());
        QVERIFY(ini.valueExists("PARAMS", "HiBorder"));
        QVERIFY(!ini.valueExists("PARAMS", "FxBorder"));
        QVERIFY(!ini.valueExists("PARAMS", "EdizmNm"));
        QVERIFY(!f.st->MeterCur); // the gauges are freed all the same
    }

    // A set-up that was waiting for the sensor when the window closed hands its sensor over after PDone:
    // the closed station neither starts nor writes its settings again.
    void closedStationIgnoresLateStartAndStop()
    {
        StationFixture f;
        f.st->PDone();
        const QByteArray written = [&] {
            QFile ini(f.iniPath());
            return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
        }();
        f.start(50, 2);
        f.st->PStop();
        f.st->PDone();
        QVERIFY(!f.st->TimerOpros->isActive());
        QVERIFY(!f.st->TimerShow->isActive());
        QVERIFY(!f.st->bbSetZero->isEnabled());
        QCOMPARE(f.st->station().NominalEdizm, 0.0f);
        QFile ini(f.iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), written);
    }

    // Without a sensor ever connected the decimal point is 0: 20 Nm shows as 2.0 kgf·m and back as 20.
    void unitSwitchConvertsEditBoxes()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edFxPause->setText("1500");
        f.st->edHiBorder->setText("oops");
        f.st->rbKgsm->click();
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("2.0"));
        QCOMPARE(f.st->edHiBorder->text(), QStringLiteral("oops"));
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("0.5"));
        QCOMPARE(f.st->edFxPause->text(), QStringLiteral("1500"));
        f.st->rbNm->click();
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("20"));
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("5"));
        f.st->rbNm->click(); // already selected: nothing changes
        QCOMPARE(f.st->edLoBorder->text(), QStringLiteral("20"));
    }

    void unitSwitchEmptiesJournalAndTrack()
    {
        StationFixture f;
        for (const char* v : {"1", "2", "3"})
            f.append(v);
        f.st->station().Track.append(1.0f);
        f.st->lbCp->setText("1,234");
        f.st->rbKgsm->click();
        QCOMPARE(f.st->station().journal().size(), 0);
        QCOMPARE(f.st->vlEditor->model()->rowCount(), 1);
        QCOMPARE(f.st->station().Track.size(), 0);
        QCOMPARE(f.st->lbCp->text(), QStringLiteral("-1.000"));
    }

    // Running: the switch rescales the gauges and restarts the values from zero.
    void unitSwitchWhileRunningRescales()
    {
        StationFixture f;
        f.start(50, 2);
        QCOMPARE(f.st->MeterCur->Max(), 60.0f);
        f.st->station().ValueMax = 12;
        QList<quint32> nominals;
        connect(f.st.get(), &TFrmTst::ShowNominalRequested, [&](quint32 n) { nominals << n; });
        f.st->rbKgsm->click();
        QCOMPARE(nominals, QList<quint32>{50});
        const float nominal = float(50.0L * 0.10197162f);
        QCOMPARE(f.st->station().NominalEdizm, nominal);
        QCOMPARE(f.st->station().Digits, 3);
        QCOMPARE(f.st->MeterMax->Max(), float(nominal * 1.2L));
        QCOMPARE(f.st->MeterCur->HighZoneValue(), float(nominal * 1.1L));
        QCOMPARE(f.st->MeterCur->LowZoneValue(), nominal);
        QCOMPARE(f.st->MeterCur->TickDigits(), 3);
        QCOMPARE(f.st->station().ValueMax, 0.0f);
        QVERIFY(f.st->station().MaxFollow);
    }

    void overloadColour_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<bool>("red");
        QTest::newRow("at the level") << 5500 << false;
        QTest::newRow("above") << 5501 << true;
        QTest::newRow("negative above") << -5501 << true;
    }
    void overloadColour()
    {
        QFETCH(int, raw);
        QFETCH(bool, red);
        StationFixture f;
        f.start(50, 2);
        QCOMPARE(f.st->station().OverLevel, float(50 * 1.1L));
        f.st->PNewValue(qint16(raw));
        f.st->PShowValues();
        QCOMPARE(f.curColor() == QColor(Qt::red), red);
    }

    void stoppedIsNeverRed()
    {
        StationFixture f;
        f.st->station().ValueCur = 30000;
        f.st->PShowValues();
        QVERIFY(f.curColor() != QColor(Qt::red));
        QCOMPARE(f.st->MeterCur->Max(), 100.0f);
        QCOMPARE(f.st->MeterCur->TickDigits(), 1);
        QVERIFY(!f.st->bbSetZero->isEnabled());
        QVERIFY(!f.st->TimerOpros->isActive());
    }

    void trackStopsAtExactly600000Bytes()
    {
        TrackStream track;
        int appended = 0;
        for (int i = 0; i < 150001; ++i)
            appended += track.append(float(i));
        QCOMPARE(appended, 150000);
        QCOMPARE(track.size(), 600000);
        float last = 0;
        memcpy(&last, track.bytes().constData() + 599996, 4);
        QCOMPARE(last, 149999.0f);
        QCOMPARE(quint8(track.bytes()[4]), quint8(0x00)); // 1.0f little-endian: 00 00 80 3F
        QCOMPARE(quint8(track.bytes()[7]), quint8(0x3F));
    }

    // The station's tick drains the stream: every sample reaches the readouts, zeroing returns them
    // to 0.
    void streamToReadoutsAndZero()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.start(50, 2);
        f.sensor->setLoadNm(12.34);
        f.leaveDialogMode();
        f.clock.advanceMs(200);
        f.st->TimerOprosTimer();
        f.st->TimerShowTimer();
        QCOMPARE(f.cur(), QStringLiteral("12.34"));
        QCOMPARE(f.st->MeterCur->Value(), 12.34f);

        f.st->bbSetZero->click();
        QCOMPARE(f.sensor->zeroData().size(), 3);
        QVERIFY(f.sensor->zeroData()[0] <= 2147483646u);
        f.clock.advanceMs(200);
        f.st->TimerOprosTimer();
        f.st->TimerShowTimer();
        QCOMPARE(f.cur(), QStringLiteral("0.00"));
    }
};
