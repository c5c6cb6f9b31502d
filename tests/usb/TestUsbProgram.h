#pragma once

#include "link/sim/SimSensor.h"
#include "link/usb/UsbBridgeLibrary.h"
#include "tests/support/ProgramBench.h"
#include "tests/usb/FakeCp2102.h"

#include <QTest>
#include <functional>
#include <memory>

// The whole program on a fake CP2102 with the sensor's firmware behind it: the supervision finds the
// chip through libusb, sets it up, talks to the sensor and shows its stream, and notices the chip
// going and coming back, exactly as on the simulated bridge. Real time, real threads.
class TestUsbProgram : public QObject
{
    Q_OBJECT

    // The chip on its bus, with the sensor behind it.
    struct UsbPort
    {
        FakeBus bus;
        FakeCp2102* chip;

        explicit UsbPort(const std::shared_ptr<SimSensor>& sensor) : chip(&bus.plug("12345"))
        {
            chip->attachSensor(sensor);
        }
        void withSensor(const std::function<void(SimSensor&)>& f) { chip->withSensor(f); }
    };
    using Bench = ProgramBench<UsbPort, UsbBridgeLibrary>;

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
        QVERIFY(b.port.chip->enabled());
        QCOMPARE(b.port.chip->baud(), 500000u);
        QCOMPARE(b.port.chip->lineControl(), quint16(0x0820));
        QVERIFY(b.fromSensor(&SimSensor::streaming));
        QCOMPARE(b.fromSensor(&SimSensor::zeroData).size(), 3);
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

        b.port.bus.unplug(*b.port.chip);
        QTRY_COMPARE_WITH_TIMEOUT(b.statePanel(), QStringLiteral(" Датчик отключен..."), 10000);
        QCOMPARE(b.nominalPanel(), QString());
        QVERIFY(!b.running());
        QVERIFY(!b.dm->USBX->IsOpen());

        b.port.bus.replug(*b.port.chip);
        QTRY_VERIFY_WITH_TIMEOUT(b.running(), 15000);
        QCOMPARE(b.nominalPanel(), QStringLiteral("  100 Нм"));
        QCOMPARE(b.statePanel(), QString());
        b.setLoad(12.5);
        QTRY_VERIFY_WITH_TIMEOUT(b.shows(12.5), 10000);
        QVERIFY2(b.prompts.texts().isEmpty(), qPrintable(b.promptTexts()));
    }

    // No permission for the chip: the status bar says what to do, and once it is done the sensor is
    // found without a restart.
    void missingPermissionIsShown()
    {
        Bench b;
        b.port.bus.denyAccess(*b.port.chip, true);
        b.show();
        QVERIFY(!b.running());
        QVERIFY(b.statePanel().contains(QStringLiteral("udev")));
        QCOMPARE(b.statePanel(), b.lib->accessProblem());

        b.port.bus.denyAccess(*b.port.chip, false);
        QTRY_VERIFY_WITH_TIMEOUT(b.running(), 10000);
        QCOMPARE(b.statePanel(), QString());
        QVERIFY(b.prompts.texts().isEmpty());
    }
};
