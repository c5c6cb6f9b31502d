#pragma once

#include "link/serial/SerialBridgeLibrary.h"
#include "link/sim/SimSensor.h"
#include "tests/serial/FakeTty.h"
#include "tests/serial/SensorFeeder.h"
#include "tests/support/ProgramBench.h"

#include <QTest>
#include <functional>
#include <memory>
#include <sys/ioctl.h>

// The whole program on a fake bridge port with the sensor's firmware behind it: the supervision finds
// the sensor among the serial ports, sets the port up through Qt Serial Port, talks to the sensor and
// shows its stream. Real time, real threads.
class TestSerialProgram : public QObject
{
    Q_OBJECT

    // A bridge port among the serial ports, fed by the sensor.
    struct SerialPort
    {
        FakeTtyBed bed;
        FakeTty* tty;
        SensorFeeder feeder;

        explicit SerialPort(const std::shared_ptr<SimSensor>& sensor)
            : tty(&bed.plug(QStringLiteral("ttyUSB0"), "12345")), feeder(*tty, sensor)
        {}
        void withSensor(const std::function<void(SimSensor&)>& f) { feeder.withSensor(f); }
    };
    using Bench = ProgramBench<SerialPort, SerialBridgeLibrary>;

private slots:
    // The sensor misses the first series of handshake requests, so the data module pulses RTS, which
    // must reach the sensor's reset through the port; then it reads the nominal and the decimal point,
    // leaves dialog mode, zeroes and follows the stream.
    void findsTheSensorAndStreams()
    {
        Bench b;
        b.withSensor(
            [](SimSensor& s) { s.setReplyFault(SimSensor::ReplyFault::NoReply, 5, CMD_DIALOG_MODE); });
        const qint64 firstPowerUp = b.fromSensor(&SimSensor::poweredUpAt);
        b.show();

        QVERIFY2(b.prompts.texts().isEmpty(), qPrintable(b.promptTexts()));
        QCOMPARE(b.statePanel(), QString());
        QCOMPARE(b.nominalPanel(), QStringLiteral("  100 Нм"));
        QVERIFY(b.running());
        QVERIFY(b.fromSensor(&SimSensor::poweredUpAt) > firstPowerUp);
        QCOMPARE(b.port.tty->modemLines() & TIOCM_RTS, 0);
        QCOMPARE(b.form->FrmTst1->station().Nominal, 100);
        QCOMPARE(b.form->FrmTst1->station().DecPoint, 1);
        QVERIFY(b.fromSensor(&SimSensor::streaming));
        QCOMPARE(b.fromSensor(&SimSensor::zeroData).size(), 3);

        b.setLoad(25.0);
        QTRY_VERIFY_WITH_TIMEOUT(b.shows(25.0), 10000);
        b.setLoad(-7.5);
        QTRY_VERIFY_WITH_TIMEOUT(b.shows(-7.5), 10000);
        QVERIFY(b.prompts.texts().isEmpty());
    }
};
