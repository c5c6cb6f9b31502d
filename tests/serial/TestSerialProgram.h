#pragma once

#include "app/Main.h"
#include "common/Clock.h"
#include "link/Data.h"
#include "link/serial/SerialBridgeLibrary.h"
#include "link/sim/SimSensor.h"
#include "station/FrameTst.h"
#include "tests/serial/FakeTty.h"
#include "tests/serial/SensorFeeder.h"
#include "tests/support/ScriptedPrompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/ioctl.h>

// The whole program on a fake bridge port with the sensor's firmware behind it: the supervision finds
// the sensor among the serial ports, sets the port up through Qt Serial Port, talks to the sensor and
// shows its stream. Real time, real threads.
class TestSerialProgram : public QObject
{
    Q_OBJECT

    // Declared in the order they may be made; they go in reverse.
    struct Bench
    {
        FakeTtyBed bed;
        QTemporaryDir dir;
        SystemClock clock;
        std::shared_ptr<SimSensor> sensor;
        FakeTty* tty = nullptr;
        std::unique_ptr<SensorFeeder> feeder;
        std::unique_ptr<SerialBridgeLibrary> lib;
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
            tty = &bed.plug(QStringLiteral("ttyUSB0"), "12345");
            feeder = std::make_unique<SensorFeeder>(*tty, sensor);
        }
        void show()
        {
            lib = std::make_unique<SerialBridgeLibrary>();
            dm = std::make_unique<TDM>(*lib, prompts, clock, dir.filePath(QStringLiteral("zetra.ini")));
            form = std::make_unique<TFormMain>(*dm, prompts);
            form->show(); // the first supervision tick runs here
        }
        template <typename T> T fromSensor(T (SimSensor::*get)() const)
        {
            T value{};
            feeder->withSensor([&](SimSensor& s) { value = (s.*get)(); });
            return value;
        }
        void setLoad(double nm)
        {
            feeder->withSensor([nm](SimSensor& s) { s.setLoadNm(nm); });
        }
        bool shows(double nm) const { return qAbs(double(form->FrmTst1->station().ValueCur) - nm) < 0.15; }
    };

private slots:
    // The sensor misses the first series of handshake requests, so the data module pulses RTS, which
    // must reach the sensor's reset through the port; then it reads the nominal and the decimal point,
    // leaves dialog mode, zeroes and follows the stream.
    void findsTheSensorAndStreams()
    {
        Bench b;
        b.feeder->withSensor(
            [](SimSensor& s) { s.setReplyFault(SimSensor::ReplyFault::NoReply, 5, CMD_DIALOG_MODE); });
        const qint64 firstPowerUp = b.fromSensor(&SimSensor::poweredUpAt);
        b.show();

        QVERIFY2(b.prompts.texts().isEmpty(), qPrintable(b.prompts.texts().join(QLatin1Char('\n'))));
        QCOMPARE(b.form->panel(1)->text(), QString());
        QCOMPARE(b.form->panel(0)->text(), QStringLiteral("  100 Нм"));
        QVERIFY(b.form->FrmTst1->bbSetZero->isEnabled());
        QVERIFY(b.fromSensor(&SimSensor::poweredUpAt) > firstPowerUp);
        QCOMPARE(b.tty->modemLines() & TIOCM_RTS, 0);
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
