#pragma once

#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "common/Errors.h"
#include "common/NumberText.h"
#include "results/SqliteStore.h"
#include "station/core/Measurement.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/Sqlite3.h"

#include <QKeyEvent>
#include <QTableView>
#include <QTest>
#include <cstring>

// Tightenings recognised, fixed into the journal and judged.
class TestFixation : public QObject
{
    Q_OBJECT

    // A station running on a sensor with no decimals, so raw samples are whole newton-metres. The pause
    // is timed by the rig's virtual clock.
    struct Running : StationFixture
    {
        explicit Running(int decPoint = 0, int pauseMs = 1000) : pause(pauseMs)
        {
            start(50, decPoint);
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
        QList<float> track() const
        {
            QList<float> out;
            const QByteArray& b = st->station().Track.bytes();
            for (qsizetype i = 0; i + 4 <= b.size(); i += 4) {
                float v;
                std::memcpy(&v, b.constData() + i, 4);
                out << v;
            }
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
            f.st->bbDirection->click();
        f.feed(raws);
        if (rows.isEmpty()) {
            QCOMPARE(f.core().FxState, quint8(0));
            QVERIFY(!f.st->TimerFix->isActive());
        } else {
            QCOMPARE(f.core().FxState, quint8(1));
            QVERIFY(f.st->TimerFix->isActive());
            // Not a moment early.
            f.clock.advanceMs(f.pause - 1);
            f.st->TimerFixTimer();
            QCOMPARE(f.core().FxState, quint8(1));
            QVERIFY(f.st->TimerFix->isActive());
            f.clock.advanceMs(1);
            f.st->TimerFixTimer();
            QVERIFY(!f.st->TimerFix->isActive());
        }
        QCOMPARE(f.values(), rows);
        QCOMPARE(f.track(), track);
        if (!rows.isEmpty()) {
            QCOMPARE(f.st->station().FxState, quint8(0));
            QCOMPARE(f.st->station().ValuePeak, 0.0f);
            QVERIFY(!f.st->station().MaxFollow); // the recorded peak stays on display
            QCOMPARE(f.st->FrmTrk1->track().size(), track.size());
        }
    }

    // A sample at the threshold stops the pause; the next one below starts a whole new pause.
    void pauseStopsAtTheThreshold()
    {
        Running f(0, 1000);
        f.feed({6, 9, 4});
        QVERIFY(f.core().pauseRunning());
        f.clock.advanceMs(300);
        f.feed({3}); // still below: the running pause goes on, it is not restarted
        QCOMPARE(f.core().pauseRemainingMs(), 700);
        f.feed({5});
        QVERIFY(!f.core().pauseRunning());
        QVERIFY(!f.st->TimerFix->isActive());
        f.clock.advanceMs(300);
        f.feed({4});
        QVERIFY(f.st->TimerFix->isActive());
        QCOMPARE(f.core().pauseRemainingMs(), 1000);
        QCOMPARE(f.core().ValueMax, 9.0f);
    }

    // A unit switch or clear-all during the pause ends the measurement with the journal it belonged to:
    // when the pause would have elapsed, no row of whatever the sensor shows then appears. Zeroing, above,
    // keeps the pause.
    void resetThatEmptiesTheJournalEndsThePause_data()
    {
        QTest::addColumn<QString>("reset");
        QTest::newRow("unit switch") << "unit";
        QTest::newRow("clear-all") << "clear";
        QTest::newRow("load") << "load";
    }
    void resetThatEmptiesTheJournalEndsThePause()
    {
        QFETCH(QString, reset);
        const LocaleScope c(QLocale::c());
        Running f;
        f.feed({6, 9, 4});
        QVERIFY(f.core().pauseRunning());
        if (reset == "unit") {
            f.st->rbKgsm->click();
        } else if (reset == "clear") {
            f.st->sbClearAll->click();
        } else {
            const QString file = f.dir.filePath("j.torq");
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("EDZM1\r\n2024-05-17 14:03:09\r\n50.00\r\n20\r\n40\r\n0\r\n");
            out.close();
            f.prompts.answers = {file};
            f.st->sbReportLoad->click();
        }
        QVERIFY(!f.core().pauseRunning());
        QVERIFY(!f.st->TimerFix->isActive());
        f.feed({0, 1, 0}); // noise at rest
        f.finishPause();
        QTest::qWait(0);
        QCOMPARE(f.values(), QStringList{});
        // The next tightening is recorded as usual.
        if (reset == "load")
            f.st->sbClearAll->click();
        f.feed({6, 12, 3});
        f.finishPause();
        QCOMPARE(f.values().size(), 1);
    }

    // While an error box is up, its own event loop lets every timer fire again. Each tightening is
    // still recorded once, the handler that failed is not re-entered half done, and the same error is
    // not stacked box on box.
    void tighteningRecordedOnceWhileAnErrorIsShown()
    {
        const LocaleScope c(QLocale::c());
        Running f(0, 40);
        f.st->edHiBorder->setText("40,5"); // not a number under a full-stop locale
        int boxes = 0;
        f.prompts.whileErrorShown = [&](const QString&) {
            if (++boxes > 1)
                return;
            // The operator leaves the box up; the sensor goes on: noise, then a second tightening.
            f.feed({1, 0, 1});
            f.clock.advanceMs(f.pause);
            QTest::qWait(100);
            f.feed({6, 12, 3});
            f.clock.advanceMs(f.pause);
            QTest::qWait(100);
        };
        f.feed({6, 9, 4});
        f.clock.advanceMs(f.pause);
        QTRY_COMPARE(boxes, 1);
        QTest::qWait(100);
        QCOMPARE(f.values(), (QStringList{"9", "12"}));
        QCOMPARE(f.prompts.maxErrorDepth, 1);
        QCOMPARE(boxes, 1);
    }

    // Zeroing does not stop a running pause: it still records what the readout shows then.
    void zeroingDuringPause()
    {
        const LocaleScope c(QLocale::c());
        Running f;
        f.feed({6, 9, 4});
        f.st->bbSetZero->click();
        QCOMPARE(f.core().FxState, quint8(0));
        QVERIFY(f.st->TimerFix->isActive());
        f.finishPause();
        QCOMPARE(f.values(), QStringList{"9"});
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

    // A pause that is not a number: the start is half done, the tick ends in the error, the stream goes on.
    void pauseNotANumber()
    {
        Running f;
        f.st->edFxPause->setText("abc");
        f.core().FxPauseMs = 777;
        f.st->station().Track.append(42.0f);
        QVERIFY_THROWS_EXCEPTION(ConversionError, f.st->PNewValue(6));
        QCOMPARE(f.st->station().FxState, quint8(1));
        QCOMPARE(f.st->station().ValueMax, 6.0f);
        QVERIFY(!f.st->station().MaxFollow);
        QCOMPARE(f.core().FxPauseMs, 777);
        QCOMPARE(f.track(), QList<float>{42.0f});
        f.st->PNewValue(4); // the measurement goes on
        QVERIFY(f.st->TimerFix->isActive());
    }

    void enterInLowerLimitSetsThreshold_data()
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
    void enterInLowerLimitSetsThreshold()
    {
        QFETCH(QString, lower);
        QFETCH(QString, threshold);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->edLoBorder->setText(lower);
        QTest::keyClick(f.st->edLoBorder, Qt::Key_Return);
        QCOMPARE(f.st->edFxBorder->text(), threshold);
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

    // The verdict judges the shown peak against the magnitudes of the limits.
    void verdict_data()
    {
        QTest::addColumn<QString>("lo");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<float>("peak");
        QTest::addColumn<QString>("picture");
        QTest::newRow("99.99") << "100"
                               << "180" << 99.99f << ":/RANGE_NO_PNG";
        QTest::newRow("100") << "100"
                             << "180" << 100.0f << ":/RANGE_OK_PNG";
        QTest::newRow("179.99") << "100"
                                << "180" << 179.99f << ":/RANGE_OK_PNG";
        QTest::newRow("180") << "100"
                             << "180" << 180.0f << ":/RANGE_ER_PNG";
        QTest::newRow("negative limits 100") << "-100"
                                             << "-180" << 100.0f << ":/RANGE_OK_PNG";
        QTest::newRow("negative limits 180") << "-100"
                                             << "-180" << 180.0f << ":/RANGE_ER_PNG";
        QTest::newRow("left-hand peak") << "100"
                                        << "180" << -150.0f << ":/RANGE_OK_PNG";
    }
    void verdict()
    {
        QFETCH(QString, lo);
        QFETCH(QString, hi);
        QFETCH(float, peak);
        QFETCH(QString, picture);
        const LocaleScope c(QLocale::c());
        StationFixture f;
        f.st->edLoBorder->setText(lo);
        f.st->edHiBorder->setText(hi);
        if (peak < 0)
            f.st->bbDirection->click();
        // First a peak out of band, so that every verdict after it shows a picture.
        f.st->station().ValueMax = peak < 0 ? -1000 : 1000;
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
        f.st->station().ValueMax = 10;
        f.st->PShowValues();
        QCOMPARE(f.st->station().Verdict, 0);
        f.st->edLoBorder->setText("x"); // unreadable: the picture is left as it is
        f.st->station().ValueMax = 30;
        f.st->PShowValues();
        QCOMPARE(f.st->station().Verdict, 0);
    }
};
