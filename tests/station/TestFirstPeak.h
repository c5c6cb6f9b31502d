#pragma once

#include "charts/FrameTrk.h"
#include "common/Clock.h"
#include "common/Errors.h"
#include "link/sim/WrenchProfile.h"
#include "station/core/Station.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <cstring>

// "Первый пик" in the station: what is recorded and shown, where it was taken, the settings and their
// file, the mode's controls, and readings handed to a tool check instead of the journal.
class TestFirstPeak : public QObject
{
    Q_OBJECT

    // The station's core on a sensor with two decimals: raw 4000 is 40.00 Nm.
    struct Core
    {
        ManualClock clock;
        Station station{clock};

        explicit Core(MeasureMode mode, bool leftHand = false)
        {
            station.setLoBorder(QStringLiteral("35"));
            station.setHiBorder(QStringLiteral("45"));
            station.setFxBorder(QStringLiteral("5"));
            station.setFxPause(QStringLiteral("1000"));
            station.start(50, 2);
            station.setMeasureMode(mode);
            if (leftHand)
                station.toggleThreadDir();
        }
        // Runs from the last raw fed to `raw` in `count` samples.
        void to(int raw, int count)
        {
            const int sign = station.ThreadDir == 0 ? 1 : -1;
            for (int i = 1; i <= count; ++i)
                station.PNewValue(qint16(sign * (m_last + (raw - m_last) * i / count)));
            m_last = raw;
            station.PShowValues();
        }
        // The pause runs out; true when a row was recorded.
        bool elapse()
        {
            clock.advanceMs(station.pauseRemainingMs());
            return station.pauseDue() && station.completeFixation();
        }
        float trackAt(qsizetype i) const
        {
            float v = 0;
            std::memcpy(&v, station.Track.bytes().constData() + i * 4, 4);
            return v;
        }
        qsizetype trackIndexOf(float value) const
        {
            for (qsizetype i = 0; i < station.Track.size() / 4; ++i)
                if (trackAt(i) == value)
                    return i;
            return -1;
        }
        QString peakText() const { return station.peakReadout().text; }

    private:
        int m_last = 0;
    };

    static void processEvents() { QCoreApplication::processEvents(); }

private slots:
    // A click at 40 Nm, the follow-through to 46 Nm: "Пик" shows and records 46, "Первый пик" 40, and
    // until the click both follow the peak. Limits 35..45 judge 40 in band and 46 above it.
    void clickThenFollowThrough_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("leftHand");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("verdict");
        QTest::newRow("peak") << int(MeasureMode::Peak) << false << "46.00" << 2;
        QTest::newRow("first peak") << int(MeasureMode::FirstPeak) << false << "40.00" << 1;
        QTest::newRow("peak, left-hand") << int(MeasureMode::Peak) << true << "46" << 2;
        QTest::newRow("first peak, left-hand") << int(MeasureMode::FirstPeak) << true << "40" << 1;
    }
    void clickThenFollowThrough()
    {
        QFETCH(int, mode);
        QFETCH(bool, leftHand);
        QFETCH(QString, row);
        QFETCH(int, verdict);
        const LocaleScope c(QLocale::c());
        const bool first = MeasureMode(mode) == MeasureMode::FirstPeak;
        const QString sign = leftHand ? QStringLiteral("-") : QString();
        Core f(MeasureMode(mode), leftHand);

        f.to(3000, 150);
        QCOMPARE(f.peakText(), sign + "30.00"); // following the rise in either mode
        f.to(4000, 50);
        QCOMPARE(f.peakText(), sign + "40.00");
        f.to(3500, 10); // the click
        f.to(4600, 100);
        f.to(4600, 50);
        QCOMPARE(f.peakText(), sign + (first ? "40.00" : "46.00"));
        QCOMPARE(f.station.Verdict, verdict);
        f.to(0, 100);
        QCOMPARE(f.peakText(), sign + (first ? "40.00" : "46.00"));

        QVERIFY(f.elapse());
        QCOMPARE(f.station.journal().size(), 1);
        QCOMPARE(f.station.journal().entry(0).text, row);
        // Where the value was taken: the track sample of the click's top, in the first peak only.
        const float top = leftHand ? -40.0f : 40.0f;
        QCOMPARE(f.station.TakenAt, first ? f.trackIndexOf(top) : qsizetype(-1));
        if (first)
            QCOMPARE(f.trackAt(f.station.TakenAt), top);
        // The readout keeps the recorded value after the measurement.
        f.station.PShowValues();
        QCOMPARE(f.peakText(), sign + (first ? "40.00" : "46.00"));
    }

    // A pull with no click in "Первый пик" records its highest value, as "Пик" does, and marks where.
    void noClickRecordsTheHighest()
    {
        const LocaleScope c(QLocale::c());
        Core f(MeasureMode::FirstPeak);
        f.to(4200, 3000);
        f.to(4150, 3000); // easing off far slower than a click
        f.to(4170, 100);
        QCOMPARE(f.peakText(), QStringLiteral("42.00"));
        f.to(0, 40000); // let go slowly as well: over a second and a half
        QVERIFY(f.elapse());
        QCOMPARE(f.station.journal().entry(0).text, QStringLiteral("42.00"));
        QCOMPARE(f.station.TakenAt, f.trackIndexOf(42.0f));
    }

    // A measurement keeps the mode it started in; the next one takes the new mode. The mark goes with
    // the track.
    void modeChangeAppliesFromTheNextMeasurement()
    {
        const LocaleScope c(QLocale::c());
        Core f(MeasureMode::FirstPeak);
        QSignalSpy changed(&f.station, &Station::measureModeChanged);
        f.to(4000, 200);
        f.station.setMeasureMode(MeasureMode::Peak);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.station.modeNote(), QString());
        f.to(3500, 10);
        f.to(4600, 100);
        f.to(0, 100);
        QVERIFY(f.elapse());
        QCOMPARE(f.station.journal().entry(0).text, QStringLiteral("40.00"));
        QVERIFY(f.station.TakenAt >= 0);

        f.to(4000, 200);
        QCOMPARE(f.station.TakenAt, qsizetype(-1)); // a new track, taken in "Пик"
        f.to(3500, 10);
        f.to(4600, 100);
        f.to(0, 100);
        QVERIFY(f.elapse());
        QCOMPARE(f.station.journal().entry(1).text, QStringLiteral("46.00"));

        f.station.setMeasureMode(MeasureMode::FirstPeak);
        QCOMPARE(f.station.modeNote(), QStringLiteral("Режим: первый пик"));
        f.to(4000, 200);
        f.to(3500, 10);
        QVERIFY(f.station.TakenAt >= 0);
        f.station.clearAll();
        QCOMPARE(f.station.TakenAt, qsizetype(-1));
        QCOMPARE(f.station.Track.size(), 0);
        f.station.setMeasureMode(MeasureMode::FirstPeak); // no change, no signal
        QCOMPARE(changed.size(), 2);
    }

    // A start half done by a pause that does not read follows the peak: the last measurement's first
    // peak does not stand for it.
    void halfDoneStartFollowsThePeak()
    {
        const LocaleScope c(QLocale::c());
        Core f(MeasureMode::FirstPeak);
        f.to(4000, 200);
        f.to(3500, 10);
        f.to(4600, 100);
        f.to(0, 100);
        QVERIFY(f.elapse());
        QCOMPARE(f.station.journal().entry(0).text, QStringLiteral("40.00"));

        f.station.setFxPause(QStringLiteral("abc"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, f.station.PNewValue(600));
        f.station.setFxPause(QStringLiteral("1000"));
        f.to(3000, 100);
        f.to(2600, 10); // a click the half-done start does not look for
        f.to(3500, 100);
        f.to(0, 100);
        QVERIFY(f.elapse());
        QCOMPARE(f.station.journal().entry(1).text, QStringLiteral("35.00"));
    }

    // The settings decide what is a click: a 12 % fall is one at 2 % and not at 20 %; a fall over
    // 10 ms is one within 20 ms and not within 5 ms. Out-of-range values are held to their range.
    void settingsDecide_data()
    {
        QTest::addColumn<double>("dropPercent");
        QTest::addColumn<int>("windowMs");
        QTest::addColumn<int>("fallSamples");
        QTest::addColumn<QString>("row");
        QTest::newRow("12 % at 2 %") << 2.0 << 20 << 10 << "40.00";
        QTest::newRow("12 % at 20 %") << 20.0 << 20 << 10 << "46.00";
        QTest::newRow("over 10 ms within 20 ms") << 10.0 << 20 << 152 << "40.00";
        QTest::newRow("over 10 ms within 5 ms") << 10.0 << 5 << 152 << "46.00";
        QTest::newRow("drop held to 50 %") << 80.0 << 20 << 10 << "46.00";
        QTest::newRow("time held to 1 ms") << 2.0 << 0 << 10 << "40.00";
    }
    void settingsDecide()
    {
        QFETCH(double, dropPercent);
        QFETCH(int, windowMs);
        QFETCH(int, fallSamples);
        QFETCH(QString, row);
        const LocaleScope c(QLocale::c());
        Core f(MeasureMode::FirstPeak);
        f.station.setFirstPeak(dropPercent, windowMs);
        QCOMPARE(f.station.clickDropPercent(), qBound(0.5, dropPercent, 50.0));
        QCOMPARE(f.station.clickTimeMs(), qBound(1, windowMs, 1000));
        QCOMPARE(f.station.firstPeakSettings().dropShare, f.station.clickDropPercent() / 100);
        QCOMPARE(f.station.firstPeakSettings().windowSamples, samplesInMs(f.station.clickTimeMs()));
        f.to(4000, 200);
        f.to(3520, fallSamples);
        f.to(4600, 100);
        f.to(0, 100);
        QVERIFY(f.elapse());
        QCOMPARE(f.station.journal().entry(0).text, row);
    }

    // Diverted readings go to the tool check, as the readout shows them and as positive numbers,
    // whatever records them; the journal stays as it was, the loaded one too.
    void divertedReadings_data()
    {
        QTest::addColumn<bool>("leftHand");
        QTest::addColumn<bool>("kgsm");
        QTest::addColumn<double>("reading");
        QTest::newRow("right-hand, Нм") << false << false << 40.0;
        QTest::newRow("left-hand, Нм") << true << false << 40.0;
        // 40 Nm shown in the second unit with three decimals.
        QTest::newRow("right-hand, кгсм") << false << true << 4.079;
    }
    void divertedReadings()
    {
        QFETCH(bool, leftHand);
        QFETCH(bool, kgsm);
        QFETCH(double, reading);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        Core f(MeasureMode::FirstPeak, leftHand);
        if (kgsm)
            f.station.setUnit(false, true);
        f.station.setFxBorder(QStringLiteral("0,5"));
        QSignalSpy taken(&f.station, &Station::readingTaken);
        f.station.setReadingsDiverted(true);
        QVERIFY(f.station.readingsDiverted());

        f.to(4000, 200);
        f.to(3500, 10);
        f.to(4600, 100);
        f.to(0, 100);
        QVERIFY(!f.elapse());
        QCOMPARE(f.station.journal().size(), 0);
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0][0].toDouble(), reading);
        QCOMPARE(f.station.FxState, quint8(0)); // the measurement is over all the same

        // The fixing button's step, and with a loaded journal on display.
        QVERIFY(!f.station.recordShownPeak());
        f.station.showJournal(JournalFileContents{}, QStringLiteral("загруженный"));
        QVERIFY(!f.station.recordShownPeak());
        QCOMPARE(taken.size(), 3);
        QCOMPARE(taken[2][0].toDouble(), reading);
        QCOMPARE(f.station.journal().size(), 0);
        f.station.unlockJournal();

        f.station.setReadingsDiverted(false);
        QVERIFY(f.station.recordShownPeak());
        QCOMPARE(f.station.journal().size(), 1);
        QCOMPARE(taken.size(), 3);
    }

    // Section PARAMS: the mode and its two settings read, held to their ranges with one note, and
    // written back in the same write as the other keys.
    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("drop");
        QTest::addColumn<int>("time");
        QTest::addColumn<QStringList>("noted");
        QTest::newRow("none: the defaults") << QByteArray() << 0 << 2.0 << 20 << QStringList{};
        QTest::newRow("first peak") << QByteArray("MeasureMode=1\nClickDrop=5,5\nClickTime=35\n") << 1 << 5.5
                                    << 35 << QStringList{};
        QTest::newRow("peak") << QByteArray("MeasureMode=0\n") << 0 << 2.0 << 20 << QStringList{};
        QTest::newRow("unknown mode") << QByteArray("MeasureMode=2\n") << 0 << 2.0 << 20
                                      << QStringList{"(MeasureMode): 2 заменено на 0"};
        QTest::newRow("negative mode") << QByteArray("MeasureMode=-1\n") << 0 << 2.0 << 20
                                       << QStringList{"(MeasureMode): -1 заменено на 0"};
        QTest::newRow("unreadable mode")
            << QByteArray("MeasureMode=пик\n") << 0 << 2.0 << 20 << QStringList{};
        QTest::newRow("ends of the ranges") << QByteArray("MeasureMode=1\nClickDrop=0,5\nClickTime=1000\n")
                                            << 1 << 0.5 << 1000 << QStringList{};
        QTest::newRow("out of range, one note")
            << QByteArray("MeasureMode=1\nClickDrop=80\nClickTime=0\nFxPause=-1\n") << 1 << 50.0 << 1
            << QStringList{"(ClickDrop): 80 заменено на 50", "(ClickTime): 0 заменено на 1",
                           "(FxPause): -1 "};
        QTest::newRow("too small") << QByteArray("ClickDrop=0,1\nClickTime=5000\n") << 0 << 0.5 << 1000
                                   << QStringList{"(ClickDrop): 0,1 заменено на 0,5",
                                                  "(ClickTime): 5000 заменено на 1000"};
    }
    void settingsFile()
    {
        QFETCH(QByteArray, params);
        QFETCH(int, mode);
        QFETCH(double, drop);
        QFETCH(int, time);
        QFETCH(QStringList, noted);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f("[PARAMS]\n" + params);
        const Station& s = f.st->station();
        QCOMPARE(int(s.measureMode()), mode);
        QCOMPARE(s.clickDropPercent(), drop);
        QCOMPARE(s.clickTimeMs(), time);
        QCOMPARE(f.st->miModeFirstPeak->isChecked(), mode == 1);
        QCOMPARE(f.st->miModePeak->isChecked(), mode == 0);
        processEvents();
        if (noted.isEmpty()) {
            QCOMPARE(f.prompts.texts(), QStringList());
        } else {
            QCOMPARE(f.prompts.texts().size(), 1);
            const QString note = f.prompts.texts().constFirst();
            QVERIFY2(note.contains(f.iniPath()), qPrintable(note));
            for (const QString& piece : noted)
                QVERIFY2(note.contains(piece), qPrintable(note));
        }

        f.st->PDone();
        const IniFile written(f.iniPath());
        // A file that never named the mode and keeps the defaults is left without it.
        const bool said = !params.isEmpty();
        QCOMPARE(written.valueExists("PARAMS", "MeasureMode"), said);
        if (said) {
            QCOMPARE(written.readInteger("PARAMS", "MeasureMode", -1), mode);
            QCOMPARE(written.readFloat("PARAMS", "ClickDrop", -1), drop);
            QCOMPARE(written.readInteger("PARAMS", "ClickTime", -1), time);
        }
    }

    // The file as written when the mode is used: the mode's keys follow the others in the same write,
    // and go there even when a box that does not read stops the rest.
    void settingsWrittenWithTheOthers()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.st->station().setMeasureMode(MeasureMode::FirstPeak);
        f.st->station().setFirstPeak(7.5, 30);
        f.st->PDone();
        QFile file(f.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{"[PARAMS]", "LoBorder=20", "HiBorder=40", "FxBorder=5", "FxPause=1000",
                                     "EdizmNm=1", "MeasureMode=1", "ClickDrop=7,5", "ClickTime=30"}));

        StationFixture g;
        g.st->edFxBorder->setText("abc");
        g.st->station().setMeasureMode(MeasureMode::FirstPeak);
        g.st->PDone();
        const IniFile ini(g.iniPath());
        QVERIFY(!ini.valueExists("PARAMS", "FxBorder"));
        QCOMPARE(ini.readInteger("PARAMS", "MeasureMode", -1), 1);

        // Back to "Пик": said in the file, which now has the key.
        StationFixture h("[PARAMS]\nMeasureMode=1\n");
        h.st->station().setMeasureMode(MeasureMode::Peak);
        h.st->PDone();
        QCOMPARE(IniFile(h.iniPath()).readInteger("PARAMS", "MeasureMode", -1), 0);
    }

    // The mode's menu: two exclusive modes, the settings' dialog, and a change written a moment later.
    void modeMenu()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        TFrmTst& st = *f.st;
        QCOMPARE(st.sbMode->text(), QStringLiteral("Пик"));
        QCOMPARE(st.sbMode->menu(), st.pmMode);
        QCOMPARE(st.sbMode->popupMode(), QToolButton::InstantPopup);
        QStringList texts;
        for (QAction* a : st.pmMode->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts, (QStringList{"Пик", "Первый пик", "-", "Параметры первого пика…"}));
        QVERIFY(st.miModePeak->isCheckable() && st.miModeFirstPeak->isCheckable());
        QVERIFY(st.miModePeak->isChecked());

        st.miModeFirstPeak->trigger();
        QCOMPARE(st.station().measureMode(), MeasureMode::FirstPeak);
        QVERIFY(!st.miModePeak->isChecked());
        // The button names the mode in force.
        QCOMPARE(st.sbMode->text(), QStringLiteral("Первый пик"));
        QVERIFY(fireTimer(f.settingsSave()));
        QCOMPARE(IniFile(f.iniPath()).readInteger("PARAMS", "MeasureMode", -1), 1);
        st.miModePeak->trigger();
        QCOMPARE(st.station().measureMode(), MeasureMode::Peak);
        QVERIFY(!st.miModeFirstPeak->isChecked());
        QVERIFY(fireTimer(f.settingsSave()));
        QCOMPARE(IniFile(f.iniPath()).readInteger("PARAMS", "MeasureMode", -1), 0);

        // The core's change shows in the menu.
        st.station().setMeasureMode(MeasureMode::FirstPeak);
        QVERIFY(st.miModeFirstPeak->isChecked());
        QVERIFY(f.prompts.shown.isEmpty());
    }

    void firstPeakDialog_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Отмена") << false;
    }
    void firstPeakDialog()
    {
        QFETCH(bool, ok);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f("[PARAMS]\nClickDrop=3\nClickTime=25\n");
        TFrmTst& st = *f.st;
        st.show();
        st.miFirstPeakParams->trigger();
        auto* dialog = st.findChild<QDialog*>(QStringLiteral("dlgFirstPeak"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Параметры первого пика"));
        auto* drop = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("seClickDrop"));
        auto* time = dialog->findChild<QSpinBox*>(QStringLiteral("seClickTime"));
        QVERIFY(drop && time);
        QCOMPARE(drop->value(), 3.0);
        QCOMPARE(time->value(), 25);
        QStringList labels;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            labels << l->text();
        QVERIFY2(labels.contains(QStringLiteral("Спад, %")), qPrintable(labels.join('|')));
        QVERIFY2(labels.contains(QStringLiteral("Время спада, мс")), qPrintable(labels.join('|')));
        // The boxes hold their ranges.
        drop->setValue(80);
        QCOMPARE(drop->value(), 50.0);
        time->setValue(0);
        QCOMPARE(time->value(), 1);
        // A second click brings the same dialog forward.
        st.miFirstPeakParams->trigger();
        QCOMPARE(st.findChildren<QDialog*>().size(), 1);

        drop->setValue(4.5);
        time->setValue(60);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* button = buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        QCOMPARE(button->text(), ok ? QStringLiteral("OK") : QStringLiteral("Отмена"));
        button->click();
        processEvents();
        QCOMPARE(st.station().clickDropPercent(), ok ? 4.5 : 3.0);
        QCOMPARE(st.station().clickTimeMs(), ok ? 60 : 25);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the dialog deletes itself
        QVERIFY(st.findChildren<QDialog*>().isEmpty());
        // Only a change is saved.
        QCOMPARE(fireTimer(f.settingsSave()), ok);
        if (ok)
            QCOMPARE(IniFile(f.iniPath()).readFloat("PARAMS", "ClickDrop", -1), 4.5);
    }

    void wrenchCheckButton()
    {
        StationFixture f;
        TFrmTst& st = *f.st;
        QSignalSpy asked(&st, &TFrmTst::WrenchCheckRequested);
        QCOMPARE(st.wrenchCheckButton->toolTip(),
                 QStringLiteral("Проверка динамометрического инструмента (Ctrl+K)"));
        QVERIFY(!st.wrenchCheckButton->icon().pixmap(18, 18).isNull());
        // The mode and the check on the peak readout's title line, between the title and the gauge;
        // the archive alone in the tabs' corner, so that the three tabs' captions are whole from the
        // design width on.
        QCOMPARE(st.sbMode->parentWidget(), st.peakTools);
        QCOMPARE(st.wrenchCheckButton->parentWidget(), st.peakTools);
        QCOMPARE(st.pcGraph->cornerWidget(Qt::TopRightCorner), st.pnCorner);
        QCOMPARE(st.historyButton->parentWidget(), st.pnCorner);
        st.show();
        for (const QString& mode : {QStringLiteral("Пик"), QStringLiteral("Первый пик")}) {
            st.station().setMeasureMode(mode == "Пик" ? MeasureMode::Peak : MeasureMode::FirstPeak);
            processEvents();
            const QRect tools = st.peakTools->geometry();
            // The title's words begin at the frame's indent.
            const int titleRight =
                8 + st.GroupBox1->fontMetrics().horizontalAdvance(st.GroupBox1->title().trimmed());
            QVERIFY2(tools.left() > titleRight && tools.right() < st.pnMax->x(),
                     qPrintable(QStringLiteral("%1: %2..%3").arg(mode).arg(tools.left()).arg(tools.right())));
            QVERIFY(st.sbMode->geometry().right() < st.wrenchCheckButton->geometry().left());
            QCOMPARE(st.sbMode->text(), mode);
            QVERIFY(st.sbMode->width() >= st.sbMode->sizeHint().width());
        }
        for (const int width : {1024, 1400}) {
            st.resize(width, 547);
            processEvents();
            const QTabBar* bar = st.pcGraph->tabBar();
            QVERIFY(bar->geometry().right() < st.pnCorner->geometry().left());
            // Room for every tab as it would be unshortened.
            QVERIFY2(bar->sizeHint().width() <= bar->width(),
                     qPrintable(QStringLiteral("at %1: tabs want %2 px, have %3 px")
                                    .arg(width)
                                    .arg(bar->sizeHint().width())
                                    .arg(bar->width())));
            for (int i = 0; i < bar->count(); ++i)
                QCOMPARE(bar->tabToolTip(i), bar->tabText(i));
        }
        st.wrenchCheckButton->click();
        QCOMPARE(asked.size(), 1);
    }

    // The simulated sensor under a click wrench set to 40 Nm whose own error is 1.2 %: it releases at
    // R = 40 / 1.012 Nm, then the follow-through pushes 4 to 12 % past it. "Первый пик" records R
    // within the sensor's noise, "Пик" the follow-through; an indicating wrench gives R in both.
    void simulatedWrench_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("followThrough"); // the row is the follow-through's top, not R
        QTest::newRow("click wrench, first peak")
            << int(WrenchProfile::Kind::Click) << int(MeasureMode::FirstPeak) << false;
        QTest::newRow("click wrench, peak")
            << int(WrenchProfile::Kind::Click) << int(MeasureMode::Peak) << true;
        QTest::newRow("indicating wrench, first peak")
            << int(WrenchProfile::Kind::Indicating) << int(MeasureMode::FirstPeak) << false;
        QTest::newRow("indicating wrench, peak")
            << int(WrenchProfile::Kind::Indicating) << int(MeasureMode::Peak) << false;
    }
    void simulatedWrench()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(bool, followThrough);
        const LocaleScope c(QLocale::c());
        StationFixture f;
        WrenchProfile wrench(17);
        wrench.play(WrenchProfile::Kind(kind), 40, 0.012);
        f.sensor->setLoad([&wrench](qint64 t) { return wrench.torqueAt(t); });
        f.start(50, 2);
        TFrmTst& st = *f.st;
        Station& s = st.station();
        // Limits around the target, and the threshold a quarter of the lower one, as Enter there makes
        // it: near a threshold of a few newton-metres the sensor's noise alone can fall by 2 %.
        st.edLoBorder->setText("36");
        st.edHiBorder->setText("44");
        s.thresholdFromLowerLimit();
        QCOMPARE(st.edFxBorder->text(), QStringLiteral("9"));
        s.setMeasureMode(MeasureMode(mode));
        f.leaveDialogMode();
        f.clock.advanceMs(200);
        st.TimerOprosTimer();
        st.bbSetZero->click(); // at rest: the sensor's offset taken off

        const double release = 40 / 1.012;
        QCOMPARE(wrench.releaseNm(), release);
        QList<double> tops;
        double top = 0;
        for (int tick = 0; tick < 200 && s.journal().size() < 3; ++tick) {
            f.clock.advanceMs(200);
            st.TimerOprosTimer();
            st.TimerShowTimer();
            // While the wrench is pulled; in the pause after it the profile has walked on to the next cycle.
            if (s.FxState == 1 && !s.pauseRunning())
                top = wrench.followThroughNm();
            if (s.pauseDue()) {
                const int rows = s.journal().size();
                st.TimerFixTimer();
                QCOMPARE(s.journal().size(), rows + 1);
                tops << top;
                // The mark on the track chart is the recorded sample.
                const bool marked = MeasureMode(mode) == MeasureMode::FirstPeak;
                QCOMPARE(st.FrmTrk1->serTaken->isVisible(), marked);
                if (marked) {
                    QCOMPARE(st.FrmTrk1->serTaken->count(), 1);
                    QCOMPARE(st.FrmTrk1->serTaken->at(0).x(), double(s.TakenAt + 1));
                    QCOMPARE(float(st.FrmTrk1->serTaken->at(0).y()), float(s.journal().entry(rows).value));
                }
            }
        }
        QCOMPARE(s.journal().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const double value = s.journal().entry(i).value;
            const double expected = followThrough ? tops[i] : release;
            // Noise of 0.02 Nm (the highest of many noisy samples is recorded), a zero taken off one noisy
            // sample, and hundredths.
            QVERIFY2(std::fabs(value - expected) <= 0.15,
                     qPrintable(QStringLiteral("%1 recorded, %2 expected").arg(value).arg(expected)));
            if (WrenchProfile::Kind(kind) == WrenchProfile::Kind::Click && !followThrough)
                QVERIFY(value < tops[i] - 1);
        }
        QVERIFY(f.prompts.shown.isEmpty());
    }
};
