#pragma once

#include "common/Clock.h"
#include "link/SiUSBXp.h"
#include "link/serial/LinuxBridgeLibrary.h"
#include "link/serial/SerialBridgeLibrary.h"
#include "link/sim/SimBridge.h"
#include "tests/serial/FakeTty.h"

#include <QTest>
#include <memory>
#include <sys/ioctl.h>
#include <thread>

// The serial-driver backend through Qt Serial Port's real code, against fake bridge ports.
class TestSerialBridge : public QObject
{
    Q_OBJECT

    // The ports first and gone last: the library lets go of them before they vanish.
    struct Rig
    {
        FakeTtyBed bed;
        SerialBridgeLibrary lib;

        SiHandle open(quint32 index = 0, quint32 readTimeout = 200, quint32 writeTimeout = 200)
        {
            SiHandle h = kInvalidSiHandle;
            if (lib.Open(index, &h) != SI_SUCCESS)
                return kInvalidSiHandle;
            lib.SetTimeouts(readTimeout, writeTimeout);
            return h;
        }
        QByteArray serialOf(quint32 index, qint32* status = nullptr)
        {
            char buffer[kProductStringSize + 1] = {};
            const qint32 s = lib.GetProductString(index, buffer, SI_RETURN_SERIAL_NUMBER);
            if (status)
                *status = s;
            return QByteArray(buffer);
        }
        qint32 queued(SiHandle h)
        {
            quint32 count = 0;
            quint32 status = 0;
            return lib.CheckRXQueue(h, &count, &status) == SI_SUCCESS ? qint32(count) : -1;
        }
    };

private slots:
    // Bridges only, by port name, whatever their order in udev; a port of another maker is passed over.
    void findsBridgesByIdAndSerialNumber()
    {
        Rig r;
        quint32 count = 99;
        QCOMPARE(r.lib.GetNumDevices(&count), qint32(SI_DEVICE_NOT_FOUND));
        QCOMPARE(count, 0u);

        r.bed.plug(QStringLiteral("ttyUSB10"), "444", 0x10C4, 0xEA70);
        r.bed.plug(QStringLiteral("ttyUSB1"), "222");
        r.bed.plug(QStringLiteral("ttyUSB2"), "333", 0x0403, 0x6001);
        r.bed.plug(QStringLiteral("ttyUSB0"), "111");
        QCOMPARE(r.lib.GetNumDevices(&count), qint32(SI_SUCCESS));
        QCOMPARE(count, 3u);
        QCOMPARE(r.serialOf(0), QByteArray("111"));
        QCOMPARE(r.serialOf(1), QByteArray("222"));
        QCOMPARE(r.serialOf(2), QByteArray("444"));
        qint32 status = SI_SUCCESS;
        QCOMPARE(r.serialOf(3, &status), QByteArray());
        QCOMPARE(status, qint32(SI_DEVICE_NOT_FOUND));
        QVERIFY(r.lib.accessProblem().isEmpty());
    }

    void lineWordReachesTheTty_data()
    {
        QTest::addColumn<quint16>("word");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("parity");
        QTest::addColumn<bool>("odd");
        QTest::addColumn<bool>("twoStops");
        QTest::newRow("8E1, the sensor's") << quint16(0x0820) << int(CS8) << true << false << false;
        QTest::newRow("8N1") << quint16(0x0800) << int(CS8) << false << false << false;
        QTest::newRow("7O2") << quint16(0x0712) << int(CS7) << true << true << true;
        QTest::newRow("5N1") << quint16(0x0500) << int(CS5) << false << false << false;
    }
    void lineWordReachesTheTty()
    {
        QFETCH(quint16, word);
        Rig r;
        FakeTty& tty = r.bed.plug(QStringLiteral("ttyUSB0"), "111");
        const SiHandle h = r.open();
        QVERIFY(h != kInvalidSiHandle);
        QCOMPARE(r.lib.SetBaudRate(h, 500000), qint32(SI_SUCCESS));
        QCOMPARE(r.lib.SetLineControl(h, word), qint32(SI_SUCCESS));
        const termios t = tty.line();
        QCOMPARE(cfgetospeed(&t), speed_t(B500000));
        QCOMPARE(int(t.c_cflag & CSIZE), [] {
            QFETCH(int, size);
            return size;
        }());
        QFETCH(bool, parity);
        QFETCH(bool, odd);
        QFETCH(bool, twoStops);
        QCOMPARE(bool(t.c_cflag & PARENB), parity);
        QCOMPARE(bool(t.c_cflag & PARODD), odd);
        QCOMPARE(bool(t.c_cflag & CSTOPB), twoStops);
    }

    // Words the chip refuses never reach the tty, and the flow modes a tty lacks are said to be missing.
    void refusedSettings()
    {
        Rig r;
        r.bed.plug(QStringLiteral("ttyUSB0"), "111");
        const SiHandle h = r.open();
        QVERIFY(h != kInvalidSiHandle);
        QCOMPARE(r.lib.SetLineControl(h, 0x0903), qint32(SI_INVALID_PARAMETER));
        QCOMPARE(r.lib.SetBaudRate(h, 0), qint32(SI_INVALID_BAUDRATE));
        QCOMPARE(r.lib.SetFlowControl(h, 0, 3, 0, 0, 0, false), qint32(SI_INVALID_PARAMETER));
        QCOMPARE(r.lib.SetFlowControl(h, 0, 2, 0, 0, 0, false), qint32(SI_FUNCTION_NOT_SUPPORTED));
        QCOMPARE(r.lib.SetFlowControl(h, 0, 0, 0, 1, 0, false), qint32(SI_FUNCTION_NOT_SUPPORTED));
        QCOMPARE(r.lib.SetLineControl(SiHandle(77), 0x0820), qint32(SI_INVALID_HANDLE));
    }

    // The wrapper as the data module drives it: the sensor's settings, the part, the RTS pulse.
    void wrapperOpensAtTheSensorsSettings()
    {
        Rig r;
        FakeTty& tty = r.bed.plug(QStringLiteral("ttyUSB0"), "12345");
        TUSBXpress usbx(r.lib);
        usbx.SetBaudRate(26);
        usbx.SetDataBits(3);
        usbx.SetStopBits(0);
        usbx.SetParity(2);
        QCOMPARE(usbx.GetNumDevices(), 1);
        QCOMPARE(usbx.GetSerialNumber(0), 12345);
        QVERIFY(usbx.Open(0));
        QCOMPARE(usbx.PartName(), QStringLiteral("CP2102"));
        const termios t = tty.line();
        QCOMPARE(cfgetospeed(&t), speed_t(B500000));
        QVERIFY(t.c_cflag & PARENB);
        QVERIFY(!(t.c_cflag & PARODD));

        usbx.SetRTS(1);
        QCOMPARE(tty.modemLines() & (TIOCM_RTS | TIOCM_DTR), int(TIOCM_RTS));
        usbx.SetRTS(0);
        QCOMPARE(tty.modemLines() & (TIOCM_RTS | TIOCM_DTR), 0);
    }

    void readsWhatWaitsAndWritesToTheChip()
    {
        Rig r;
        FakeTty& tty = r.bed.plug(QStringLiteral("ttyUSB0"), "111");
        const SiHandle h = r.open(0, 300);
        QVERIFY(h != kInvalidSiHandle);
        QCOMPARE(r.queued(h), 0);

        const QByteArray frame("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10);
        tty.send(frame);
        QTRY_COMPARE(r.queued(h), 10);
        char buffer[16] = {};
        quint32 got = 0;
        QCOMPARE(r.lib.Read(h, buffer, 4, &got), qint32(SI_SUCCESS));
        QCOMPARE(QByteArray(buffer, int(got)), frame.left(4));
        QCOMPARE(r.queued(h), 6);
        // More than will come: what there is, after the time-out.
        QCOMPARE(r.lib.Read(h, buffer, 16, &got), qint32(SI_READ_TIMED_OUT));
        QCOMPARE(QByteArray(buffer, int(got)), frame.mid(4));

        // A reply that comes while the read waits is taken.
        std::thread late([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            tty.send("abc");
        });
        const qint32 status = r.lib.Read(h, buffer, 3, &got);
        late.join();
        QCOMPARE(status, qint32(SI_SUCCESS));
        QCOMPARE(QByteArray(buffer, int(got)), QByteArray("abc"));

        quint32 written = 0;
        QCOMPARE(r.lib.Write(h, "request", 7, &written), qint32(SI_SUCCESS));
        QCOMPARE(written, 7u);
        QCOMPARE(tty.written(7, 2000), QByteArray("request"));

        tty.send("stale");
        QTRY_COMPARE(r.queued(h), 5);
        QCOMPARE(r.lib.FlushBuffers(h, 1, 1), qint32(SI_SUCCESS));
        QCOMPARE(r.queued(h), 0);
    }

    // The chip goes while a read waits: the read ends with the unplug status, so does every call on the
    // handle but Close, and the search no longer finds it.
    void unplugDuringRead()
    {
        Rig r;
        FakeTty& tty = r.bed.plug(QStringLiteral("ttyUSB0"), "111");
        const SiHandle h = r.open(0, 5000);
        QVERIFY(h != kInvalidSiHandle);
        std::thread unplug([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            r.bed.unplug(tty);
        });
        char buffer[8] = {};
        quint32 got = 0;
        const qint32 status = r.lib.Read(h, buffer, 8, &got);
        unplug.join();
        QCOMPARE(status, qint32(SI_DEVICE_NOT_FOUND));
        QCOMPARE(got, 0u);
        QCOMPARE(r.queued(h), -1);
        quint32 written = 0;
        QCOMPARE(r.lib.Write(h, "x", 1, &written), qint32(SI_DEVICE_NOT_FOUND));
        QCOMPARE(r.lib.SetBaudRate(h, 500000), qint32(SI_DEVICE_NOT_FOUND));
        QCOMPARE(r.lib.Close(h), qint32(SI_SUCCESS));
        quint32 count = 9;
        QCOMPARE(r.lib.GetNumDevices(&count), qint32(SI_DEVICE_NOT_FOUND));
        QCOMPARE(count, 0u);
    }

    // A port this user may not open: passed over in the search with a note naming the group to join,
    // and found once the permission is there.
    void missingPermission()
    {
        Rig r;
        FakeTty& tty = r.bed.plug(QStringLiteral("ttyUSB0"), "12345");
        r.bed.denyAccess(tty, true);
        TUSBXpress usbx(r.lib);
        QCOMPARE(usbx.GetNumDevices(), 1);
        QCOMPARE(usbx.GetSerialNumber(0), -1);
        QCOMPARE(r.lib.accessProblem(),
                 QStringLiteral(" Нет доступа к датчику: добавьте пользователя в группу dialout"));
        SiHandle h = kInvalidSiHandle;
        QCOMPARE(r.lib.Open(0, &h), qint32(SI_SYSTEM_ERROR_CODE));
        QVERIFY(!r.lib.lastSystemErrorText().isEmpty());

        r.bed.denyAccess(tty, false);
        QCOMPARE(usbx.GetSerialNumber(0), 12345);
        QVERIFY(r.lib.accessProblem().isEmpty());
        QVERIFY(usbx.Open(0));
    }

    // The search takes the tty ports when a bridge has one, else the chips seen over USB; a device opened
    // on one backend stays there while the search moves to the other.
    void chooserFollowsTheSearch()
    {
        FakeTtyBed bed;
        ManualClock clock;
        auto usb = std::make_unique<SimBridge>(clock);
        SimBridge& sim = *usb;
        sim.addDevice("777");
        LinuxBridgeLibrary lib(std::make_unique<SerialBridgeLibrary>(), std::move(usb));
        TUSBXpress usbx(lib);

        QCOMPARE(usbx.GetNumDevices(), 1);
        QVERIFY(!lib.usesSerialDriver());
        QCOMPARE(usbx.GetSerialNumber(0), 777);
        QVERIFY(usbx.Open(0));
        QVERIFY(sim.device(0).open);

        FakeTty& tty = bed.plug(QStringLiteral("ttyUSB0"), "111");
        QCOMPARE(usbx.GetNumDevices(), 1);
        QVERIFY(lib.usesSerialDriver());
        QCOMPARE(usbx.GetSerialNumber(0), 111);
        usbx.SetRTS(1);
        QCOMPARE(tty.modemLines() & TIOCM_RTS, 0);
        usbx.Close();
        QVERIFY(!sim.device(0).open);

        bed.denyAccess(tty, true);
        QCOMPARE(usbx.GetNumDevices(), 1);
        QCOMPARE(usbx.GetSerialNumber(0), -1);
        QVERIFY(lib.usesSerialDriver());
        QVERIFY(usbx.AccessProblem().contains(QStringLiteral("dialout")));
        bed.denyAccess(tty, false);
    }
};
