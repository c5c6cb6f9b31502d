#pragma once

#include "common/Errors.h"
#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "tests/support/LocaleScope.h"
#include "tests/station/StationFixture.h"

#include <QKeyEvent>
#include <QTableWidget>
#include <QTest>
#include <cstring>

// Tightenings recognised, fixed into the journal and judged.
class TestFixation : public QObject
{
    Q_OBJECT

    // A station running on a sensor with no decimals, so raw samples are whole newton-metres, and a
    // fast pause.
    struct Running : StationFixture
    {
        explicit Running(int decPoint = 0, int pauseMs = 40)
        {
            start(50, decPoint);
            st->edFxBorder->setText("5");
            st->edFxPause->setText(QString::number(pauseMs));
        }
        void feed(const QList<int>& raws)
        {
            for (int r : raws)
                st->PNewValue(qint16(r));
            st->PShowValues();  // the display refresh the recording reads from
        }
        QStringList values() const
        {
            QStringList out;
            for (const auto& row : st->journalRows())
                out << row.value;
            return out;
        }
        QList<float> track() const
        {
            QList<float> out;
            const QByteArray& b = st->Track.bytes();
            for (qsizetype i = 0; i + 4 <= b.size(); i += 4) {
                float v;
                std::memcpy(&v, b.constData() + i, 4);
                out << v;
            }
            return out;
        }
        // Waits for the pause to elapse (or not) on the station's own timer.
        void finishPause() { QTRY_VERIFY_WITH_TIMEOUT(!st->TimerFix->isActive(), 5000); }
    };

private slots:
    void sequences_data()
    {
        QTest::addColumn<int>("threadDir");
        QTest::addColumn<int>("decPoint");
        QTest::addColumn<QList<int>>("raws");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<float>>("track");

        QTest::newRow("rise and release") << 0 << 0 << QList<int>{0, 3, 6, 9, 4, 2, 1} << QStringList{"9"}
                                          << QList<float>{6, 9, 4, 2, 1};
        QTest::newRow("peak at the threshold") << 0 << 0 << QList<int>{0, 3, 5, 4, 0} << QStringList{} << QList<float>{};
        QTest::newRow("left-hand -5.01") << 1 << 2 << QList<int>{0, -300, -501, -700, -300}
                                         << QStringList{"7"} << QList<float>{-5.01f, -7.0f, -3.0f};
        QTest::newRow("left-hand stays at -5") << 1 << 2 << QList<int>{-300, -500, -200} << QStringList{}
                                               << QList<float>{};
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
            QCOMPARE(f.st->FxState, quint8(0));
            QVERIFY(!f.st->TimerFix->isActive());
            QTest::qWait(100);
        } else {
            QCOMPARE(f.st->FxState, quint8(1));
            QVERIFY(f.st->TimerFix->isActive());
            f.finishPause();
        }
        QCOMPARE(f.values(), rows);
        QCOMPARE(f.track(), track);
        if (!rows.isEmpty()) {
            QCOMPARE(f.st->FxState, quint8(0));
            QCOMPARE(f.st->ValuePeak, 0.0f);
            QVERIFY(!f.st->MaxFollow);  // the recorded peak stays on display
            QCOMPARE(f.st->FrmTrk1->track().size(), track.size());
        }
    }

    // A sample at the threshold stops the pause; the next one below starts a whole new pause.
    void pauseStopsAtTheThreshold()
    {
        Running f(0, 100000);
        f.feed({6, 9, 4});
        QVERIFY(f.st->TimerFix->isActive());
        QTest::qWait(30);
        f.feed({3});  // still below: the running pause goes on, it is not restarted
        QVERIFY(f.st->TimerFix->remainingTime() < 100000 - 20);
        f.feed({5});
        QVERIFY(!f.st->TimerFix->isActive());
        f.feed({4});
        QVERIFY(f.st->TimerFix->isActive());
        QVERIFY(f.st->TimerFix->remainingTime() > 100000 - 20);
        QCOMPARE(f.st->ValueMax, 9.0f);
    }

    // Zeroing does not stop a running pause: it still records what the readout shows then.
    void zeroingDuringPause()
    {
        const LocaleScope c(QLocale::c());
        Running f(0, 80);
        f.feed({6, 9, 4});
        f.st->bbSetZero->click();
        QCOMPARE(f.st->FxState, quint8(0));
        QVERIFY(f.st->TimerFix->isActive());
        f.finishPause();
        QCOMPARE(f.values(), QStringList{"9"});
    }

    void loadedJournalAddsNoRowButDrawsTrack()
    {
        Running f;
        f.st->JournalLoaded = true;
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
        f.st->TimerFix->setInterval(777);
        f.st->Track.append(42.0f);
        QVERIFY_THROWS_EXCEPTION(ConversionError, f.st->PNewValue(6));
        QCOMPARE(f.st->FxState, quint8(1));
        QCOMPARE(f.st->ValueMax, 6.0f);
        QVERIFY(!f.st->MaxFollow);
        QCOMPARE(f.st->TimerFix->interval(), 777);
        QCOMPARE(f.track(), QList<float>{42.0f});
        f.st->PNewValue(4);  // the measurement goes on
        QVERIFY(f.st->TimerFix->isActive());
    }

    void enterInLowerLimitSetsThreshold_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("threshold");
        QTest::newRow("100") << "100" << "25";
        QTest::newRow("30") << "30" << "7,5";
        QTest::newRow("-30") << "-30" << "-7,5";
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
        QTest::newRow("99.99") << "100" << "180" << 99.99f << ":/RANGE_NO_PNG";
        QTest::newRow("100") << "100" << "180" << 100.0f << ":/RANGE_OK_PNG";
        QTest::newRow("179.99") << "100" << "180" << 179.99f << ":/RANGE_OK_PNG";
        QTest::newRow("180") << "100" << "180" << 180.0f << ":/RANGE_ER_PNG";
        QTest::newRow("negative limits 100") << "-100" << "-180" << 100.0f << ":/RANGE_OK_PNG";
        QTest::newRow("negative limits 180") << "-100" << "-180" << 180.0f << ":/RANGE_ER_PNG";
        QTest::newRow("left-hand peak") << "100" << "180" << -150.0f << ":/RANGE_OK_PNG";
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
        f.st->ValueMax = peak < 0 ? -1000 : 1000;
        f.st->PShowValues();
        f.st->ValueMax = peak;
        f.st->PShowValues();
        QCOMPARE(f.st->Image1->pixmap().toImage(), QImage(picture).convertToFormat(f.st->Image1->pixmap().toImage().format()));
    }

    void pictureStaysEmptyUntilFirstVerdict()
    {
        StationFixture f;
        f.st->ValueMax = 10;
        f.st->PShowValues();
        QVERIFY(f.st->Image1->pixmap().isNull());
        f.st->ValueMax = 30;
        f.st->PShowValues();
        QVERIFY(!f.st->Image1->pixmap().isNull());
        f.st->ValueMax = 10;
        f.st->PShowValues();
        QCOMPARE(f.st->Verdict, 0);
        f.st->edLoBorder->setText("x");  // unreadable: the picture is left as it is
        f.st->ValueMax = 30;
        f.st->PShowValues();
        QCOMPARE(f.st->Verdict, 0);
    }
};
