#pragma once

#include "app/Main.h"
#include "common/IniFile.h"
#include "gauge/AnalogMeter.h"
#include "station/FrameTst.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/SimRig.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

// The main window over the supervision: status bar, placement, the station's hand-over, closing, and
// how errors of a tick reach the operator.
class TestMainWindow : public QObject
{
    Q_OBJECT

    using Op = SimBridge::Op;

    struct Fixture : SimRig
    {
        std::unique_ptr<TFormMain> form;

        TFormMain& show()
        {
            form = std::make_unique<TFormMain>(dm(), prompts);
            form->show();                      // runs the first tick
            QCoreApplication::processEvents(); // the platform's word on the geometry
            return *form;
        }
        QString nominalPanel() const { return form->panel(0)->text(); }
        QString statePanel() const { return form->panel(1)->text(); }
        bool stationRunning() const { return form->FrmTst1->bbSetZero->isEnabled(); }
        void writeSettings(const QByteArray& text)
        {
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
    };

    static QByteArray placement(int top, int left, int height, int width)
    {
        return QStringLiteral("[MainForm]\nTop=%1\nLeft=%2\nHeight=%3\nWidth=%4\n")
            .arg(top)
            .arg(left)
            .arg(height)
            .arg(width)
            .toUtf8();
    }

private slots:
    void setUpReachesTheStation()
    {
        Fixture f;
        f.sensor->setNominal(100);
        f.bridge.addDevice("12", f.sensor);
        f.show();

        QCOMPARE(f.nominalPanel(), QStringLiteral("  100 Нм"));
        QCOMPARE(f.statePanel(), QString());
        QVERIFY(f.stationRunning());
        QVERIFY(f.sensor->streaming());
        QCOMPARE(f.sensor->zeroData().size(), 3); // the zero button's handler ran
        QVERIFY(f.form->TimerCheck->isActive());
        QCOMPARE(f.form->FrmTst1->station().Nominal, 100);
        QCOMPARE(f.form->FrmTst1->station().DecPoint, 2);
    }

    void noSensorShowsDisconnected()
    {
        Fixture f;
        f.show();
        QCOMPARE(f.nominalPanel(), QString());
        QCOMPARE(f.statePanel(), QStringLiteral(" Датчик отключен..."));
        QVERIFY(!f.stationRunning());
        QVERIFY(f.form->TimerCheck->isActive());
    }

    // Results waiting for the plant server, and results the station's store has not taken yet, are
    // noted where the connection state stands, which wins while it has something to say; the tooltip
    // says why they wait.
    void uploadNoteGivesWayToTheConnectionState()
    {
        Fixture f;
        f.show();
        QCOMPARE(f.statePanel(), QStringLiteral(" Датчик отключен..."));
        f.form->showUpload(12, QStringLiteral("нет соединения"));
        QCOMPARE(f.statePanel(), QStringLiteral(" Датчик отключен..."));
        f.bridge.addDevice("12", f.sensor);
        f.form->TimerCheckTimer();
        QTRY_COMPARE(f.statePanel(), QStringLiteral(" Не отправлено на сервер: 12"));
        QCOMPARE(f.form->panel(1)->toolTip(), QStringLiteral("нет соединения"));
        f.form->showUnsaved(3, QStringLiteral("диск заполнен"));
        QCOMPARE(f.statePanel(), QStringLiteral(" Не сохранено: 3  ·  Не отправлено на сервер: 12"));
        QCOMPARE(f.form->panel(1)->toolTip(), QStringLiteral("диск заполнен\nнет соединения"));
        f.form->showUpload(0, QString());
        QCOMPARE(f.statePanel(), QStringLiteral(" Не сохранено: 3"));
        QCOMPARE(f.form->panel(1)->toolTip(), QStringLiteral("диск заполнен"));
        f.form->showUnsaved(0, QString());
        QCOMPARE(f.statePanel(), QString());
        QCOMPARE(f.form->panel(1)->toolTip(), QString());
    }

    // A box inside the tick would run its own event loop, in which the timer ticks again: the error
    // is shown after the tick, once however often it recurs meanwhile, and supervision goes on.
    void tickErrorShownAfterTheTick()
    {
        Fixture f;
        f.show();
        f.bridge.addDevice("12", f.sensor);
        f.bridge.failCall(Op::GetNumDevices, SI_DEVICE_IO_FAILED, 3);
        for (int tick = 0; tick < 3; ++tick)
            f.form->TimerCheckTimer();
        QVERIFY(f.prompts.texts().isEmpty());
        QTRY_COMPARE(f.prompts.texts(),
                     QStringList{"Ошибка при вызове SI_GetNumDevices (SI_DEVICE_IO_FAILED)"});
        QVERIFY(f.form->TimerCheck->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(f.stationRunning(), 3000); // the timer's next tick connects
        QCOMPARE(f.prompts.texts().size(), 1);
    }

    // A request processes the event queue while it waits, so the window can close at any exchange of
    // the set-up: the close deletes the gauges and writes the settings, and the set-up must stop there.
    void closeDuringSetUp_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("nth");
        QTest::addColumn<int>("frames");   // frames written in all
        QTest::addColumn<bool>("started"); // the station had been started before the close
        QTest::newRow("open") << int(Op::Open) << 1 << 0 << false;
        QTest::newRow("handshake") << int(Op::Write) << 1 << 1 << false;
        QTest::newRow("nominal") << int(Op::Write) << 2 << 2 << false;
        QTest::newRow("decimal point") << int(Op::Write) << 3 << 3 << false;
        QTest::newRow("first leave-dialog frame") << int(Op::Write) << 4 << 4 << true;
        QTest::newRow("last leave-dialog frame") << int(Op::Write) << 6 << 6 << true;
        // The zero button's handler sends its three frames to the end.
        QTest::newRow("zero") << int(Op::Write) << 7 << 9 << true;
    }
    void closeDuringSetUp()
    {
        QFETCH(int, op);
        QFETCH(int, nth);
        QFETCH(int, frames);
        QFETCH(bool, started);
        Fixture f;
        f.show(); // nothing attached yet: the set-up runs in a later tick, as a rule
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.bridge.resetCalls();
        // Stands for the close event that the wait of the exchange under way delivers.
        f.bridge.onCall(Op(op), nth, [&] { f.form->close(); });
        f.form->TimerCheckTimer();

        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.bridge.calls(Op::Write), frames);
        QCOMPARE(f.stationRunning(), started);
        QVERIFY(f.form->FrmTst1->MeterCur.isNull());
        if (!started)
            QCOMPARE(f.nominalPanel(), QString());
        const IniFile written(f.iniPath());
        QVERIFY(written.valueExists(QStringLiteral("MainForm"), QStringLiteral("Width")));
        QVERIFY(written.valueExists(QStringLiteral("PARAMS"), QStringLiteral("LoBorder")));

        // Nothing after the close writes the settings again or touches the station: a later tick,
        // a lost sensor, another close, the end of the window.
        QVERIFY(QFile::remove(f.iniPath()));
        f.form->TimerCheckTimer();
        f.bridge.unplug(d);
        f.form->TimerCheckTimer();
        f.form->close();
        f.form.reset();
        QVERIFY(!QFile::exists(f.iniPath()));
        QVERIFY(f.prompts.texts().isEmpty());
    }

    void showNominalFollowsTheStationUnit()
    {
        const LocaleScope c(QLocale::c());
        Fixture f;
        f.show();
        f.form->FrmTst1->station().EdizmNm = false;
        f.form->FrmTst1->station().EdizmFactor = 0.10197162f;
        f.form->ShowNominal(100);
        QCOMPARE(f.nominalPanel(), QStringLiteral("  10.20 кгсм"));
        QCOMPARE(f.statePanel(), QString());
    }

    // The bar is as tall as its text, every panel shows its text whole at the design window width, and
    // the last panel reaches the bar's right end; the state panel gives way only to the journal note.
    void statusBarTextsFitTheirPanels()
    {
        Fixture f;
        f.show();
        const QStatusBar* bar = f.form->statusBar();
        const auto check = [&](const QList<int>& widths) {
            QCoreApplication::processEvents();
            for (int i = 0; i < 3; ++i) {
                const QLabel* panel = f.form->panel(i);
                const QFontMetrics metrics(panel->font());
                const QRect text = panel->contentsRect();
                QVERIFY2(text.height() >= metrics.height(), qPrintable(panel->objectName()));
                QVERIFY2(text.width() >= metrics.horizontalAdvance(panel->text()), qPrintable(panel->text()));
                QVERIFY(bar->rect().contains(panel->mapTo(bar, panel->rect().bottomRight())));
                if (widths[i] > 0)
                    QCOMPARE(panel->width(), widths[i]);
            }
            QVERIFY(f.form->panel(2)->mapTo(bar, f.form->panel(2)->rect().topRight()).x() >=
                    bar->width() - 6);
        };
        f.form->panel(0)->setText(QStringLiteral("  10000 Нм"));
        f.form->panel(1)->setText(QStringLiteral(" Не отправлено на сервер: 123456"));
        check({150, 700, 0});
        emit f.form->FrmTst1->LoadedNoteChanged(QStringLiteral(" Загружен: 1000 Нм"));
        check({150, 0, 0});
        emit f.form->FrmTst1->LoadedNoteChanged(QString());
        check({150, 700, 0});
        // A window of 800 x 480 is a usable size: the state panel is what gives way.
        f.form->panel(1)->clear();
        f.form->resize(800, 480);
        QCOMPARE(f.form->size(), QSize(800, 480));
        emit f.form->FrmTst1->LoadedNoteChanged(QStringLiteral(" Загружен: 1000 Нм"));
        check({150, 0, 0});
    }

    // The measurement mode, when it is not "Пик", stands beside what the state panel says, from the
    // settings file on and as it changes, and reads whole in its panel.
    void modeNoteBesideTheState()
    {
        Fixture f;
        f.writeSettings("[PARAMS]\nMeasureMode=1\n");
        f.show();
        const QString note = QStringLiteral("  ·  Режим: первый пик");
        QCOMPARE(f.statePanel(), QStringLiteral(" Датчик отключен...") + note);
        const auto fits = [&] {
            QCoreApplication::processEvents();
            const QLabel* panel = f.form->panel(1);
            return panel->contentsRect().width() >=
                   QFontMetrics(panel->font()).horizontalAdvance(panel->text());
        };
        QVERIFY(fits());

        f.bridge.addDevice("12", f.sensor);
        f.form->TimerCheckTimer();
        QTRY_COMPARE(f.statePanel(), QStringLiteral(" Режим: первый пик"));
        f.form->showUpload(123456, QStringLiteral("нет соединения"));
        QCOMPARE(f.statePanel(), QStringLiteral(" Не отправлено на сервер: 123456") + note);
        QVERIFY2(fits(), qPrintable(f.statePanel()));
        emit f.form->FrmTst1->LoadedNoteChanged(QStringLiteral(" Загружен: 1000 Нм"));
        QVERIFY2(fits(), qPrintable(f.statePanel()));

        Station& station = f.form->FrmTst1->station();
        station.setMeasureMode(MeasureMode::Peak);
        QCOMPARE(f.statePanel(), QStringLiteral(" Не отправлено на сервер: 123456"));
        f.form->showUpload(0, QString());
        QCOMPARE(f.statePanel(), QString());
        f.form->FrmTst1->miModeFirstPeak->trigger();
        QCOMPARE(f.statePanel(), QStringLiteral(" Режим: первый пик"));
    }

    // Top, left, height and width are the client area's, which Qt places exactly before and after the
    // window manager frames the window.
    void placementDefaultsAndSave()
    {
        Fixture f;
        QVERIFY(!QFile::exists(f.iniPath()));
        f.show();
        QCOMPARE(f.form->geometry(), QRect(150, 150, 1024, 570));
        f.form->setGeometry(200, 120, 1000, 560);
        f.form->close();

        const IniFile ini(f.iniPath());
        QCOMPARE(ini.readInteger("MainForm", "Left", -1), 200);
        QCOMPARE(ini.readInteger("MainForm", "Top", -1), 120);
        QCOMPARE(ini.readInteger("MainForm", "Width", -1), 1000);
        QCOMPARE(ini.readInteger("MainForm", "Height", -1), 560);
        QFile file(f.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.indexOf("Top=") < text.indexOf("Left=") &&
                     text.indexOf("Left=") < text.indexOf("Height=") &&
                     text.indexOf("Height=") < text.indexOf("Width="),
                 qPrintable(text));
    }

    void placementFromFileAndGarbage()
    {
        Fixture f;
        f.writeSettings("[MainForm]\nTop=40\nLeft=abc\nHeight=500\nWidth=\n");
        f.show();
        QCOMPARE(f.form->geometry(), QRect(150, 40, 1024, 500));
    }

    // What one start writes, the next one restores and writes again unchanged.
    // A moved window is written a moment later, without waiting for the close.
    void placementSavedWhenItChanges()
    {
        Fixture f;
        f.show();
        f.form->setGeometry(QRect(210, 180, 1000, 560));
        QTRY_COMPARE_WITH_TIMEOUT(
            IniFile(f.iniPath()).readInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 0), 210,
            5000);
        const IniFile ini(f.iniPath());
        QCOMPARE(ini.readInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 0), 180);
        QCOMPARE(ini.readInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 1000);
        QVERIFY(f.prompts.texts().isEmpty());
    }

    void placementSurvivesRestarts()
    {
        Fixture f;
        const QByteArray stored = placement(100, 80, 500, 1000);
        f.writeSettings(stored);
        for (int start = 0; start < 3; ++start) {
            // A new data module reads the file afresh, as the next run of the program does.
            TDM dm(f.bridge, f.prompts, f.clock, f.iniPath());
            TFormMain form(dm, f.prompts);
            form.show();
            QCoreApplication::processEvents();
            QCOMPARE(form.geometry(), QRect(80, 100, 1000, 500));
            form.close();
            QFile file(f.iniPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().left(stored.size()), stored);
        }
    }

    // The window is kept on the screen, its frame too, at a size that fits it.
    void placementKeptOnScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("sizeKept");
        QTest::addColumn<bool>("placeKept");
        QTest::newRow("normal") << QRect(200, 120, 1000, 560) << true << true;
        QTest::newRow("too big") << QRect(100, 100, 60000, 60000) << false << false;
        QTest::newRow("off screen") << QRect(50000, 30000, 1024, 570) << true << false;
        QTest::newRow("negative place") << QRect(-300, -500, 1024, 570) << true << false;
        QTest::newRow("negative size") << QRect(150, 150, -1024, -570) << false << true;
    }
    void placementKeptOnScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, sizeKept);
        QFETCH(bool, placeKept);
        Fixture f;
        f.writeSettings(placement(stored.y(), stored.x(), stored.height(), stored.width()));
        f.show();

        const QRect available = f.form->screen()->availableGeometry();
        const QRect client = f.form->geometry();
        QVERIFY2(
            available.contains(f.form->frameGeometry()),
            qPrintable(
                QStringLiteral("%1 outside %2").arg(toText(f.form->frameGeometry()), toText(available))));
        QCOMPARE(client.size() == stored.size(), sizeKept);
        QCOMPARE(client.topLeft() == stored.topLeft(), placeKept);
        if (!sizeKept)
            QVERIFY(client.width() >= 1024 && client.height() >= 570);
    }

    // A settings file that never ends, or is far larger than any settings file, is reported once and
    // left as it is; the program runs on the defaults.
    void oversizedSettingsFile_data()
    {
        QTest::addColumn<bool>("endless");
        QTest::newRow("sparse 64 MiB") << false;
        QTest::newRow("link to /dev/zero") << true;
    }
    void oversizedSettingsFile()
    {
        QFETCH(bool, endless);
        Fixture f;
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        if (endless) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), f.iniPath()));
        } else {
            QFile file(f.iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(64) << 20));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        f.show();
        QCOMPARE(f.form->geometry(), QRect(150, 150, 1024, 570));
        QTRY_COMPARE(f.prompts.texts().size(), 1);
        QVERIFY2(f.prompts.texts()[0].contains(f.iniPath()), qPrintable(f.prompts.texts()[0]));

        f.form->FrmTst1->edLoBorder->setText(QStringLiteral("7"));
        f.form->close();
        f.form.reset();
        QCoreApplication::processEvents();
        QCOMPARE(f.prompts.texts().size(), 1);
        const QFileInfo after(f.iniPath());
        if (endless) {
            QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
        } else {
            QCOMPARE(after.size(), qint64(64) << 20);
            QCOMPARE(after.lastModified(), old);
        }
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::System), QStringList{"zetra.ini"});
    }

    // A settings file that cannot be written (here its name is taken by a folder) is said once at close,
    // naming the file, and the window closes.
    void unwritableSettingsSaidOnceAtClose()
    {
        Fixture f;
        QVERIFY(QDir().mkdir(f.iniPath()));
        f.show();
        f.form->close();
        QVERIFY(!f.form->isVisible());
        f.form.reset();
        QCoreApplication::processEvents();
        QCOMPARE(f.prompts.texts().size(), 1);
        QVERIFY2(f.prompts.texts()[0].contains(f.iniPath()), qPrintable(f.prompts.texts()[0]));
    }

    // The whole road on the simulated sensor: connected, the readouts follow the load, zeroing brings
    // them back, and the unit switch rescales the gauges and the status-bar nominal.
    void stationFollowsTheSensor()
    {
        const LocaleScope c(QLocale::c());
        Fixture f;
        f.bridge.addDevice("12", f.sensor);
        TFrmTst* st = f.show().FrmTst1;
        QVERIFY(st->TimerOpros->isActive());
        f.sensor->setLoadNm(12.34);
        f.clock.advanceMs(200);
        st->TimerOprosTimer();
        st->TimerShowTimer();
        QCOMPARE(st->lbValueCur->text(), QStringLiteral("12.34"));
        QCOMPARE(st->MeterCur->Value(), 12.34f);

        st->bbSetZero->click();
        f.clock.advanceMs(200);
        st->TimerOprosTimer();
        st->TimerShowTimer();
        QCOMPARE(st->lbValueCur->text(), QStringLiteral("0.00"));

        st->rbKgsm->click();
        QCOMPARE(f.nominalPanel(), QStringLiteral("  5.10 кгсм"));
        QCOMPARE(st->MeterCur->Max(), float(float(50 * 0.10197162L) * 1.2L));
        QCOMPARE(st->MeterMax->Caption(), QStringLiteral("кгсм"));
        f.sensor->setLoadNm(20);
        f.clock.advanceMs(200);
        st->TimerOprosTimer();
        st->TimerShowTimer();
        QCOMPARE(st->lbValueCur->text(), QStringLiteral("0.781")); // 20 - 12.34 zeroed away = 7.66 Nm
    }

private:
    static QString toText(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
};
