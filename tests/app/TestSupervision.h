#pragma once

#include "FrameTst.h"
#include "IniFile.h"
#include "Main.h"
#include "SimRig.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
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
        QCOMPARE(f.form->FrmTst1->Nominal, 100);
        QCOMPARE(f.form->FrmTst1->DecPoint, 2);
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
        QCOMPARE(f.form->FrmTst1->DecPoint, 1);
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
        f.form->FrmTst1->EdizmNm = false;
        f.form->FrmTst1->EdizmFactor = 0.10197162f;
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
};
