#pragma once

#include "charts/FrameTrk.h"
#include "common/NumberText.h"
#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/Sqlite3.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

// The station's window over its core: the readouts, the verdict picture, the buttons and boxes, the
// fixing timer following the pause, and the results store.
class TestStationWindow : public QObject
{
    Q_OBJECT

    // A station running on a sensor with no decimals, so raw samples are whole newton-metres. The pause
    // is timed by the rig's virtual clock.
    struct Running : StationFixture
    {
        explicit Running(int pauseMs = 1000) : pause(pauseMs)
        {
            start(50, 0);
            st->edFxBorder->setText("5");
            st->edFxPause->setText(QString::number(pauseMs));
        }
        Station& core() { return st->station(); }
        void feed(const QList<int>& raws)
        {
            for (int r : raws)
                st->PNewValue(qint16(r));
            st->PShowValues(); // the display refresh the recording reads from
        }
        QStringList values() const
        {
            QStringList out;
            for (const auto& row : st->station().journal().rows())
                out << row.value;
            return out;
        }
        // The whole pause goes by; the station's timer then finds it over.
        void finishPause()
        {
            clock.advanceMs(pause);
            st->TimerFixTimer();
        }
        int pause;
    };

private slots:
    // The fixing timer is armed while the pause runs and stopped when it stops; firing early it only
    // waits on, and at the end of the pause the row is recorded and the tightening's track drawn.
    void fixTimerFollowsThePause()
    {
        const LocaleScope c(QLocale::c());
        Running f;
        f.feed({0, 3, 5, 4, 0}); // a peak at the threshold starts nothing
        QVERIFY(!f.st->TimerFix->isActive());

        f.feed({6, 9, 4});
        QVERIFY(f.st->TimerFix->isActive());
        f.feed({5}); // back at the threshold: the pause stops
        QVERIFY(!f.st->TimerFix->isActive());
        f.feed({4, 2, 1});
        QVERIFY(f.st->TimerFix->isActive());

        f.clock.advanceMs(f.pause - 1);
        f.st->TimerFixTimer();
        QVERIFY(f.st->TimerFix->isActive());
        QCOMPARE(f.values(), QStringList{});
        f.clock.advanceMs(1);
        f.st->TimerFixTimer();
        QVERIFY(!f.st->TimerFix->isActive());
        QCOMPARE(f.values(), QStringList{"9"});
        QCOMPARE(f.st->FrmTrk1->track().size(), f.core().Track.size() / 4);
        QCOMPARE(f.st->FrmTrk1->track().size(), 7);
    }

    // The buttons that empty the journal end the pause and stop the fixing timer; zeroing keeps both.
    void buttonsDuringThePause_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("unit switch") << "rbKgsm" << QStringList{};
        QTest::newRow("clear-all") << "sbClearAll" << QStringList{};
        QTest::newRow("load") << "sbReportLoad" << QStringList{};
        QTest::newRow("zero") << "bbSetZero" << QStringList{"9"};
    }
    void buttonsDuringThePause()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, rows);
        const LocaleScope c(QLocale::c());
        Running f;
        f.feed({6, 9, 4});
        QVERIFY(f.st->TimerFix->isActive());
        const QString file = f.dir.filePath("j.torq");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("EDZM1\r\n2024-05-17 14:03:09\r\n50.00\r\n20\r\n40\r\n0\r\n");
        out.close();
        f.prompts.answers = {file};
        auto* b = f.st->findChild<QAbstractButton*>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(f.core().pauseRunning(), !rows.isEmpty());
        QCOMPARE(f.st->TimerFix->isActive(), !rows.isEmpty());
        f.finishPause();
        QCOMPARE(f.values(), rows);
    }

    // While an error box is up, its own event loop lets every timer fire again. Each tightening is
    // still recorded once, the handler that failed is not re-entered half done, and the same error is
    // not stacked box on box.
    void tighteningRecordedOnceWhileAnErrorIsShown()
    {
        const LocaleScope c(QLocale::c());
        Running f(40);
        f.st->edHiBorder->setText("40,5"); // not a number under a full-stop locale
        // What the box's own event loop does once the pause is over: the fixing timer fires, and the
        // work posted to follow a handler runs.
        const auto boxLoop = [&] {
            fireTimer(f.st->TimerFix);
            QCoreApplication::sendPostedEvents();
        };
        int boxes = 0;
        f.prompts.whileErrorShown = [&](const QString&) {
            if (++boxes > 1)
                return;
            // The operator leaves the box up; the sensor goes on: noise, then a second tightening.
            f.feed({1, 0, 1});
            f.clock.advanceMs(f.pause);
            boxLoop();
            f.feed({6, 12, 3});
            f.clock.advanceMs(f.pause);
            boxLoop();
        };
        f.feed({6, 9, 4});
        f.clock.advanceMs(f.pause);
        QVERIFY(fireTimer(f.st->TimerFix));
        QCOMPARE(boxes, 0); // the box comes after the handler
        QCoreApplication::sendPostedEvents();
        QCOMPARE(boxes, 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.values(), (QStringList{"9", "12"}));
        QCOMPARE(f.prompts.maxErrorDepth, 1);
        QCOMPARE(boxes, 1);
    }

    // A recorded row is also kept in the results store with its context and its trace; a completion
    // while a loaded journal is shown records nothing there either.
    void recordedRowIsStoredWithItsContext()
    {
        const LocaleScope c(QLocale::c());
        Running f;
        const QString file = f.dir.filePath("results.sqlite");
        ResultsWriter writer(file);
        f.st->setResultsWriter(&writer, QStringLiteral("пост 1"));
        writer.open();
        f.core().SensorSerial = 12;
        f.feed({6, 25, 4});
        f.finishPause();
        writer.flush();
        QCOMPARE(
            sqlite3(file,
                    "SELECT station_name, sensor_serial, nominal, peak_text, lo_border, fx_pause, verdict"
                    " FROM tightening"),
            QStringLiteral("пост 1|12|50|25|20|1000|1"));
        const QUuid id(sqlite3(file, "SELECT id FROM tightening"));
        SqliteStore store(file);
        QCOMPARE(store.open(), QString());
        QCOMPARE(store.find(id)->trace, f.core().Track.bytes());
        QCOMPARE(f.core().Track.size(), 3 * 4);

        // A journal on display (in another unit) takes no row, yet the tightening is kept, judged by the
        // operator's own limits in the unit on display; both ways of recording count.
        const QString hi = sqlite3(file, "SELECT hi_border FROM tightening");
        JournalFileContents shown;
        shown.edizmNm = false;
        shown.nominalEdizm = 5.1f;
        shown.loBorder = QStringLiteral("1");
        shown.hiBorder = QStringLiteral("1.5");
        shown.values = {QStringLiteral("1.2")};
        f.core().showJournal(shown, QStringLiteral("файл"));
        f.feed({6, 9, 4});
        f.finishPause();
        f.feed({6, 30, 4});
        f.st->bbFixClick();
        writer.flush();
        QCOMPARE(f.values(), QStringList{QStringLiteral("1.2")});
        QCOMPARE(
            sqlite3(
                file,
                "SELECT unit_nm || ' ' || peak_text || ' ' || lo_border || ' ' || hi_border || ' ' || verdict"
                " FROM tightening ORDER BY rowid"),
            QStringLiteral("1 25 20 %1 1\n0 0.9 2.0 %2 0\n0 3.1 2.0 %2 1")
                .arg(hi, formatFixed(hi.toDouble() * kToKgsm, 1)));
    }

    void loadedJournalAddsNoRowButDrawsTrack()
    {
        Running f;
        f.st->station().JournalLoaded = true;
        f.feed({6, 9, 4});
        f.finishPause();
        QCOMPARE(f.values(), QStringList{});
        QCOMPARE(f.st->FrmTrk1->track().size(), 3);
    }

    // Enter in the lower limit makes the threshold from it, with no box.
    void enterInLowerLimitSetsThreshold()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->edLoBorder->setText("30");
        QTest::keyClick(f.st->edLoBorder, Qt::Key_Return);
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("7,5"));
        QVERIFY(f.prompts.shown.isEmpty());
    }

    void enterWithModifierOrBadTextChangesNothing()
    {
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edLoBorder->setText("100");
        QTest::keyClick(f.st->edLoBorder, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("5"));
        f.st->edLoBorder->setText("1O0");
        QTest::keyClick(f.st->edLoBorder, Qt::Key_Return);
        QCOMPARE(f.st->edFxBorder->text(), QStringLiteral("5"));
        QCOMPARE(f.prompts.shown.size(), 1);
        QVERIFY(f.prompts.shown[0].text.contains("1O0"));
    }

    // Each verdict has its picture.
    void verdictPicture_data()
    {
        QTest::addColumn<float>("peak");
        QTest::addColumn<QString>("picture");
        QTest::newRow("below") << 10.0f << ":/RANGE_NO_PNG";
        QTest::newRow("in band") << 30.0f << ":/RANGE_OK_PNG";
        QTest::newRow("above") << 40.0f << ":/RANGE_ER_PNG";
    }
    void verdictPicture()
    {
        QFETCH(float, peak);
        QFETCH(QString, picture);
        StationFixture f;
        // First a peak out of band, so that every verdict after it shows a picture.
        f.st->station().ValueMax = 1000;
        f.st->PShowValues();
        f.st->station().ValueMax = peak;
        f.st->PShowValues();
        QCOMPARE(f.st->Image1->pixmap().toImage(),
                 QImage(picture).convertToFormat(f.st->Image1->pixmap().toImage().format()));
    }

    void pictureStaysEmptyUntilFirstVerdict()
    {
        StationFixture f;
        f.st->station().ValueMax = 10;
        f.st->PShowValues();
        QVERIFY(f.st->Image1->pixmap().isNull());
        f.st->station().ValueMax = 30;
        f.st->PShowValues();
        QVERIFY(!f.st->Image1->pixmap().isNull());
    }

    // The direction button switches the thread and names the one in force.
    void directionButton()
    {
        StationFixture f;
        QCOMPARE(f.st->bbDirection->text(), QStringLiteral("Правая резьба"));
        f.st->bbDirection->click();
        QCOMPARE(f.st->station().ThreadDir, 1);
        QCOMPARE(f.st->bbDirection->text(), QStringLiteral("Левая резьба"));
        f.st->bbDirection->click();
        QCOMPARE(f.st->station().ThreadDir, 0);
        QCOMPARE(f.st->bbDirection->text(), QStringLiteral("Правая резьба"));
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

    // Running: the switch rescales the gauges and has the status bar's nominal written again.
    void unitSwitchWhileRunningRescales()
    {
        StationFixture f;
        f.start(50, 2);
        QCOMPARE(f.st->MeterCur->Max(), 60.0f);
        QList<quint32> nominals;
        connect(f.st.get(), &TFrmTst::ShowNominalRequested, [&](quint32 n) { nominals << n; });
        f.st->rbKgsm->click();
        QCOMPARE(nominals, QList<quint32>{50});
        const float nominal = float(50.0L * 0.10197162f);
        QCOMPARE(f.st->MeterMax->Max(), float(nominal * 1.2L));
        QCOMPARE(f.st->MeterCur->HighZoneValue(), float(nominal * 1.1L));
        QCOMPARE(f.st->MeterCur->LowZoneValue(), nominal);
        QCOMPARE(f.st->MeterCur->TickDigits(), 3);
    }

    void overloadColour_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<bool>("red");
        QTest::newRow("at the level") << 5500 << false;
        QTest::newRow("above") << 5501 << true;
    }
    void overloadColour()
    {
        QFETCH(int, raw);
        QFETCH(bool, red);
        StationFixture f;
        f.start(50, 2);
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
