#pragma once

#include "gauge/AnalogMeter.h"
#include "station/FrameTst.h"
#include "tests/support/LocaleScope.h"
#include "common/IniFile.h"
#include "app/Main.h"
#include "tests/support/SimRig.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Op = SimBridge::Op;
using Fault = SimSensor::ReplyFault;

// The main window's supervision of the sensor connection, on the simulated bus.
class TestSupervision : public QObject
{
    Q_OBJECT

    struct Fixture : SimRig
    {
        std::unique_ptr<TFormMain> form;

        TFormMain& show()
        {
            form = std::make_unique<TFormMain>(dm(), prompts);
            form->show();  // runs the first tick
            return *form;
        }
        QString nominalPanel() const { return form->panel(0)->text(); }
        QString statePanel() const { return form->panel(1)->text(); }
        bool stationRunning() const { return form->FrmTst1->bbSetZero->isEnabled(); }
        int requests() const
        {
            return sensor->framesReceived(CMD_GET_NOMINAL) + sensor->framesReceived(CMD_GET_POINT) +
                   sensor->framesReceived(CMD_DIALOG_MODE);
        }
    };

private slots:
    void setUpRunsInOrder()
    {
        Fixture f;
        f.sensor->setNominal(100);
        f.bridge.addDevice("12", f.sensor);
        f.show();

        QCOMPARE(f.nominalPanel(), QStringLiteral("  100 Нм"));
        QCOMPARE(f.statePanel(), QString());
        QVERIFY(f.stationRunning());
        QVERIFY(f.sensor->streaming());  // three leave-dialog frames went out
        QCOMPARE(f.sensor->zeroData().size(), 3);  // and the zero button was clicked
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

    // Only a bridge whose serial number reads as a positive number is taken.
    void choosesFirstPositiveSerial_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("letters") << QByteArray("ABC");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("negative") << QByteArray("-3");
    }
    void choosesFirstPositiveSerial()
    {
        QFETCH(QByteArray, first);
        Fixture f;
        SimDevice& other = f.bridge.addDevice(first);
        SimDevice& sensor = f.bridge.addDevice("12", f.sensor);
        f.show();
        QVERIFY(sensor.open);
        QVERIFY(!other.open);
        QCOMPARE(f.nominalPanel(), QStringLiteral("  50 Нм"));
    }

    void setUpFailures_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("nominalFault");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal point 5") << 5 << int(Fault::None) << " Ошибка запроса положения десятичной точки.";
        QTest::newRow("decimal point 4 is fine") << 4 << int(Fault::None) << "";
        QTest::newRow("nominal check value wrong") << 2 << int(Fault::WrongCRC) << " Ошибка запроса номинала датчика.";
        QTest::newRow("nominal not answered") << 2 << int(Fault::NoReply) << " Ошибка запроса номинала датчика.";
    }
    void setUpFailures()
    {
        QFETCH(int, point);
        QFETCH(int, nominalFault);
        QFETCH(QString, text);
        Fixture f;
        f.sensor->setDecimalPoint(quint32(point));
        f.sensor->setReplyFault(Fault(nominalFault), -1, CMD_GET_NOMINAL);
        f.bridge.addDevice("12", f.sensor);
        f.show();
        if (text.isEmpty()) {
            QVERIFY(f.stationRunning());
            QCOMPARE(f.statePanel(), QString());
            return;
        }
        QCOMPARE(f.statePanel(), text);
        QCOMPARE(f.nominalPanel(), QString());
        QVERIFY(!f.stationRunning());
        QVERIFY(!f.sensor->streaming());
        QVERIFY(f.dm().USBX->IsOpen());  // the bridge stays open after a set-up failure
    }

    // After a failed set-up the sensor is left alone until it has been unplugged and found again.
    void failedSetUpWaitsForReplug()
    {
        Fixture f;
        f.sensor->setDecimalPoint(7);
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.show();
        const int asked = f.requests();
        QVERIFY(asked >= 3);
        for (int i = 0; i < 3; ++i)
            f.form->TimerCheckTimer();
        QCOMPARE(f.requests(), asked);
        QCOMPARE(f.statePanel(), QStringLiteral(" Ошибка запроса положения десятичной точки."));

        f.bridge.unplug(d);
        f.form->TimerCheckTimer();
        QCOMPARE(f.statePanel(), QStringLiteral(" Датчик отключен..."));
        QVERIFY(!f.dm().USBX->IsOpen());

        f.sensor->setDecimalPoint(1);
        f.bridge.plug(d);
        f.form->TimerCheckTimer();
        QVERIFY(f.requests() > asked);
        QVERIFY(f.stationRunning());
        QCOMPARE(f.form->FrmTst1->station().DecPoint, 1);
    }

    void handshakeFailureNamesTheIndex()
    {
        Fixture f;
        f.sensor->setReplyFault(Fault::NoReply);
        f.bridge.addDevice("12", f.sensor);
        f.show();
        QCOMPARE(f.statePanel(), QStringLiteral(" Не удалось войти в диалоговый режим устройства: <0>"));
        QVERIFY(!f.stationRunning());
    }

    void unplugStopsTheStation()
    {
        Fixture f;
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.show();
        QVERIFY(f.stationRunning());
        f.bridge.unplug(d);
        f.form->TimerCheckTimer();
        QCOMPARE(f.statePanel(), QStringLiteral(" Датчик отключен..."));
        QCOMPARE(f.nominalPanel(), QString());
        QVERIFY(!f.stationRunning());
        QVERIFY(!f.dm().USBX->IsOpen());

        f.form->TimerCheckTimer();  // the next tick searches again: nothing there
        QCOMPARE(f.statePanel(), QStringLiteral(" Датчик отключен..."));
        f.bridge.plug(d);
        f.form->TimerCheckTimer();
        QVERIFY(f.stationRunning());
        QCOMPARE(f.nominalPanel(), QStringLiteral("  50 Нм"));
    }

    // The probe asks about index 0, whichever device was opened: with another bridge in front, losing
    // the sensor goes unnoticed.
    void probeAsksIndexZero()
    {
        Fixture f;
        f.bridge.addDevice("ABC");
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.show();
        QVERIFY(f.stationRunning());
        f.bridge.resetCalls();
        f.bridge.unplug(d);
        f.form->TimerCheckTimer();
        QCOMPARE(f.bridge.callLog().size(), std::size_t(1));
        QCOMPARE(f.bridge.callLog()[0].op, Op::GetProductString);
        QCOMPARE(f.bridge.callLog()[0].a, 0u);
        QVERIFY(f.stationRunning());
        QCOMPARE(f.statePanel(), QString());
    }

    // A bridge error in a tick ends the tick in the error box; supervision goes on.
    void errorInTickIsShownAndSupervisionGoesOn()
    {
        Fixture f;
        f.bridge.addDevice("12", f.sensor);
        f.bridge.failCall(Op::GetNumDevices, SI_DEVICE_IO_FAILED, 1);
        f.show();
        QCOMPARE(f.prompts.texts(), QStringList{"Ошибка при вызове SI_GetNumDevices (SI_DEVICE_IO_FAILED)"});
        QVERIFY(f.form->TimerCheck->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(f.stationRunning(), 3000);  // the timer's next tick connects
    }

    void openFailureAsksToEnd()
    {
        Fixture f;
        f.bridge.addDevice("12", f.sensor);
        f.bridge.failCall(Op::Open, SI_DEVICE_IO_FAILED, 1);
        QSignalSpy terminate(&f.dm(), &TDM::terminateRequested);
        f.show();
        QCOMPARE(terminate.count(), 1);
        QCOMPARE(f.prompts.texts(), QStringList{"Не удается установить связь со стационарным датчиком."});
    }

    void nominalInSecondUnit_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("full stop") << "en_US" << "  10.20 кгсм";
        QTest::newRow("comma") << "ru_RU" << "  10,20 кгсм";
    }
    void nominalInSecondUnit()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        Fixture f;
        f.show();
        f.form->FrmTst1->station().EdizmNm = false;
        f.form->FrmTst1->station().EdizmFactor = 0.10197162f;
        f.form->ShowNominal(100);
        QLocale::setDefault(saved);
        QCOMPARE(f.nominalPanel(), text);
        QCOMPARE(f.statePanel(), QString());
    }

    void placementDefaultsAndSave()
    {
        Fixture f;
        QVERIFY(!QFile::exists(f.iniPath()));
        f.show();
        QCOMPARE(f.form->pos(), QPoint(150, 150));
        QCOMPARE(f.form->size(), QSize(1024, 570));
        f.form->move(200, 120);
        f.form->resize(1000, 560);
        f.form->close();

        const IniFile ini(f.iniPath());
        QCOMPARE(ini.readInteger("MainForm", "Left", -1), 200);
        QCOMPARE(ini.readInteger("MainForm", "Top", -1), 120);
        QCOMPARE(ini.readInteger("MainForm", "Width", -1), 1000);
        QCOMPARE(ini.readInteger("MainForm", "Height", -1), 560);
        QFile file(f.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.indexOf("Top=") < text.indexOf("Left=") && text.indexOf("Left=") < text.indexOf("Height=") &&
                     text.indexOf("Height=") < text.indexOf("Width="),
                 qPrintable(text));
    }

    void placementFromFileAndGarbage()
    {
        Fixture f;
        QFile file(f.iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[MainForm]\nTop=40\nLeft=abc\nHeight=500\nWidth=\n");
        file.close();
        f.show();
        QCOMPARE(f.form->pos(), QPoint(150, 40));
        QCOMPARE(f.form->size(), QSize(1024, 500));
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
        QCOMPARE(st->lbValueCur->text(), QStringLiteral("0.781"));  // 20 - 12.34 zeroed away = 7.66 Nm
    }

    // A bridge this user may not open is no sensor to the search. While nothing qualifies, the
    // library's note on it takes the state panel; the plain state comes back when the note goes, and
    // a sensor found is set up as ever.
    void accessProblemShownWhileNothingQualifies()
    {
        // The simulated bus behind a library that has a note on access.
        struct NotedBridge final : BridgeLibrary
        {
            explicit NotedBridge(SimBridge& bus) : sim(bus) {}
            SimBridge& sim;
            QString note;

            qint32 GetNumDevices(quint32* n) override { return sim.GetNumDevices(n); }
            qint32 GetProductString(quint32 i, char* b, quint32 f) override
            {
                return sim.GetProductString(i, b, f);
            }
            qint32 Open(quint32 i, SiHandle* h) override { return sim.Open(i, h); }
            qint32 Close(SiHandle h) override { return sim.Close(h); }
            qint32 Read(SiHandle h, void* b, quint32 n, quint32* r) override { return sim.Read(h, b, n, r); }
            qint32 Write(SiHandle h, const void* b, quint32 n, quint32* w) override
            {
                return sim.Write(h, b, n, w);
            }
            qint32 FlushBuffers(SiHandle h, quint8 t, quint8 r) override { return sim.FlushBuffers(h, t, r); }
            qint32 SetTimeouts(quint32 r, quint32 w) override { return sim.SetTimeouts(r, w); }
            qint32 GetTimeouts(quint32* r, quint32* w) override { return sim.GetTimeouts(r, w); }
            qint32 CheckRXQueue(SiHandle h, quint32* n, quint32* s) override
            {
                return sim.CheckRXQueue(h, n, s);
            }
            qint32 SetBaudRate(SiHandle h, quint32 b) override { return sim.SetBaudRate(h, b); }
            qint32 SetLineControl(SiHandle h, quint16 l) override { return sim.SetLineControl(h, l); }
            qint32 SetFlowControl(SiHandle h, quint8 cts, quint8 rts, quint8 dtr, quint8 dsr, quint8 dcd,
                                  bool x) override
            {
                return sim.SetFlowControl(h, cts, rts, dtr, dsr, dcd, x);
            }
            qint32 GetPartNumber(SiHandle h, quint8* p) override { return sim.GetPartNumber(h, p); }
            QString accessProblem() const override { return note; }
        };
        const QString note = QStringLiteral(" Нет доступа к датчику: нужно правило udev");
        Fixture f;
        f.bridge.addDevice("ABC"); // a bridge, but not a sensor
        NotedBridge library(f.bridge);
        library.note = note;
        TDM dm(library, f.prompts, f.clock, f.iniPath());
        TFormMain form(dm, f.prompts);
        form.show();
        QCOMPARE(form.panel(1)->text(), note);

        library.note.clear();
        form.TimerCheckTimer();
        QCOMPARE(form.panel(1)->text(), QStringLiteral(" Датчик отключен..."));

        library.note = note;
        f.bridge.addDevice("12", f.sensor);
        form.TimerCheckTimer();
        QVERIFY(form.FrmTst1->bbSetZero->isEnabled());
        QCOMPARE(form.panel(1)->text(), QString());
        QCOMPARE(form.panel(0)->text(), QStringLiteral("  50 Нм"));
        form.TimerCheckTimer(); // running: the tick only probes
        QCOMPARE(form.panel(1)->text(), QString());
        QVERIFY(f.prompts.texts().isEmpty());
    }
};
