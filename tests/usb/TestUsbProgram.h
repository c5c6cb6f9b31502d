#pragma once

#include "app/Main.h"
#include "common/Clock.h"
#include "link/Data.h"
#include "link/sim/SimSensor.h"
#include "link/usb/UsbBridgeLibrary.h"
#include "station/FrameTst.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/usb/FakeCp2102.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The whole program on a fake CP2102 with the sensor's firmware behind it: the supervision finds the
// chip through libusb, sets it up, talks to the sensor and shows its stream, and notices the chip
// going and coming back, exactly as on the simulated bridge. Real time, real threads.
class TestUsbProgram : public QObject
{
    Q_OBJECT

    // Declared in the order they may be made; they go in reverse.
    struct Bench
    {
        QTemporaryDir dir;
        SystemClock clock;
        std::shared_ptr<SimSensor> sensor;
        FakeBus bus;
        FakeCp2102* chip = nullptr;
        std::unique_ptr<UsbBridgeLibrary> lib;
        ScriptedPrompts prompts;
        std::unique_ptr<TDM> dm;
        std::unique_ptr<TFormMain> form;

        Bench()
        {
            SimSensor::Config config;
            config.nominal = 100;
            config.decimalPoint = 1;
            config.packetsPerSecond = 1000;
            sensor = std::make_shared<SimSensor>(clock, config);
            chip = &bus.plug("12345");
            chip->attachSensor(sensor);
        }
        void show()
        {
            lib = std::make_unique<UsbBridgeLibrary>();
            dm = std::make_unique<TDM>(*lib, prompts, clock, dir.filePath(QStringLiteral("zetra.ini")));
            form = std::make_unique<TFormMain>(*dm, prompts);
            form->show(); // the first supervision tick runs here
        }
        void setLoad(double nm)
        {
            chip->withSensor([nm](SimSensor& s) { s.setLoadNm(nm); });
        }
        bool streaming()
        {
            bool on = false;
            chip->withSensor([&](SimSensor& s) { on = s.streaming(); });
            return on;
        }
        QString nominalPanel() const { return form->panel(0)->text(); }
        QString statePanel() const { return form->panel(1)->text(); }
        bool running() const { return form->FrmTst1->bbSetZero->isEnabled(); }
        bool shows(double nm) const { return qAbs(double(form->FrmTst1->station().ValueCur) - nm) < 0.15; }
    };

private slots:
    void setUpAndStream()
    {
        Bench b;
        b.show();
        QCOMPARE(b.statePanel(), QString());
        QCOMPARE(b.nominalPanel(), QStringLiteral("  100 Нм"));
        QVERIFY(b.running());
        QCOMPARE(b.form->FrmTst1->station().Nominal, 100);
        QCOMPARE(b.form->FrmTst1->station().DecPoint, 1);
        QVERIFY(b.chip->enabled());
        QCOMPARE(b.chip->baud(), 500000u);
        QCOMPARE(b.chip->lineControl(), quint16(0x0820));
        QVERIFY(b.streaming());
        int zeroFrames = 0;
        b.chip->withSensor([&](SimSensor& s) { zeroFrames = int(s.zeroData().size()); });
        QCOMPARE(zeroFrames, 3);
        QVERIFY(b.prompts.texts().isEmpty());

        b.setLoad(25.0);
        QTRY_VERIFY_WITH_TIMEOUT(b.shows(25.0), 10000);
        b.setLoad(-7.5);
        QTRY_VERIFY_WITH_TIMEOUT(b.shows(-7.5), 10000);
    }

    void unplugAndReplugAreNoticed()
    {
        Bench b;
        b.show();
        QVERIFY(b.running());

        b.bus.unplug(*b.chip);
        QTRY_COMPARE_WITH_TIMEOUT(b.statePanel(), QStringLiteral(" Датчик отключен..."), 10000);
        QCOMPARE(b.nominalPanel(), QString());
        QVERIFY(!b.running());
        QVERIFY(!b.dm->USBX->IsOpen());

        b.bus.replug(*b.chip);
        QTRY_VERIFY_WITH_TIMEOUT(b.running(), 15000);
        QCOMPARE(b.nominalPanel(), QStringLiteral("  100 Нм"));
        QCOMPARE(b.statePanel(), QString());
        b.setLoad(12.5);
        QTRY_VERIFY_WITH_TIMEOUT(b.shows(12.5), 10000);
        QVERIFY2(b.prompts.texts().isEmpty(), qPrintable(b.prompts.texts().join(QLatin1Char('\n'))));
    }

    // No permission for the chip: the status bar says what to do, and once it is done the sensor is
    // found without a restart.
    void missingPermissionIsShown()
    {
        Bench b;
        b.bus.denyAccess(*b.chip, true);
        b.show();
        QVERIFY(!b.running());
        QVERIFY(b.statePanel().contains(QStringLiteral("udev")));
        QCOMPARE(b.statePanel(), b.lib->accessProblem());

        b.bus.denyAccess(*b.chip, false);
        QTRY_VERIFY_WITH_TIMEOUT(b.running(), 10000);
        QCOMPARE(b.statePanel(), QString());
        QVERIFY(b.prompts.texts().isEmpty());
    }
};
