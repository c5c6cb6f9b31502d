/*
 * Runs the bridge wrapper against a simulated bus and checks what it sends, returns and raises.
 * Most tests build a fresh Fixture, add a device where one is needed, and only then open it.
 * Failures are planted with failCall before the call that should meet them. Results are read from
 * the wrapper's return values and state, from the exception text caught by messageOf, and from the
 * bridge's call log, which is reset wherever earlier calls would blur the count.
 */
#pragma once

#include "common/Clock.h"
#include "link/SiUSBXp.h"
#include "link/sim/SimBridge.h"

#include <QTest>

using Op = SimBridge::Op;

// The bridge wrapper on the simulated bus.
class TestUsbx : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declaration order matters: the bridge takes the clock and the wrapper takes the bridge,
        // so each must be constructed before its user and destroyed after it.
        ManualClock clock;
        SimBridge bridge{clock};
        TUSBXpress usbx{bridge};
        Fixture()
        {
            // The data module's UART settings.
            usbx.SetBaudRate(26);
            // The wrapper is still closed here, so the settings are only stored. Open sends them
            // later: index 26 becomes 500000 baud and parity 2 becomes 0x0820 in the line control
            // word.
            usbx.SetParity(2);
        }
    };

    // Runs the call and returns the text of the EUSBXError it raises. If nothing is raised, the
    // marker text makes the caller's comparison fail visibly. Status is written only when an error
    // is caught, and exceptions of other types pass through.
    static QString messageOf(const std::function<void()>& f, qint32* status = nullptr)
    {
        try {
            f();
        } catch (const EUSBXError& e) {
            if (status)
                *status = e.Status;
            return e.text();
        }
        return QStringLiteral("<no error>");
    }

private slots:
    void statusNames_data()
    {
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "SI_SUCCESS";
        QTest::newRow("2") << 2 << "SI_READ_ERROR";
        QTest::newRow("11") << 11 << "SI_GLOBAL_DATA_ERROR";
        QTest::newRow("12") << 12 << "SI_SYSTEM_ERROR_CODE, Доступ запрещён";
        QTest::newRow("15") << 15 << "SI_IO_PENDING";
        // 16 and 254 are the edges of the unnamed range between the last low code and 255, which
        // has a name again.
        QTest::newRow("16") << 16 << "UNKNOWN";
        QTest::newRow("254") << 254 << "UNKNOWN";
        QTest::newRow("255") << 255 << "SI_DEVICE_NOT_FOUND";
        QTest::newRow("300") << 300 << "UNKNOWN";
        QTest::newRow("-5") << -5 << "UNKNOWN";
    }
    void statusNames()
    {
        QFETCH(qint32, status);
        QFETCH(QString, name);
        // The system text is passed for each row, so the table also shows that only status 12
        // appends it.
        QCOMPARE(StatusName(status, QStringLiteral("Доступ запрещён")), name);
    }

    void errorMessageCarriesContextAndStatus_data()
    {
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("read error") << 2 << "Ошибка при вызове SI_Read (SI_READ_ERROR)";
        QTest::newRow("unknown -5") << -5 << "Ошибка при вызове SI_Read (UNKNOWN)";
        QTest::newRow("unknown 300") << 300 << "Ошибка при вызове SI_Read (UNKNOWN)";
    }
    void errorMessageCarriesContextAndStatus()
    {
        QFETCH(qint32, status);
        QFETCH(QString, message);
        Fixture f;
        f.bridge.failCall(Op::Read, status);
        char buf[4];
        qint32 raised = 0;
        QCOMPARE(messageOf([&] { f.usbx.Read(buf, 4); }, &raised), message);
        // The text alone cannot tell -5 from 300, since both read UNKNOWN; the number has to
        // survive in the exception and in Status().
        QCOMPARE(raised, status);
        QCOMPARE(f.usbx.Status(), status);
    }

    // An empty bus is an ordinary result of 0, while a failing count call raises, so a caller can
    // tell the two apart.
    void noDeviceCountsZero()
    {
        Fixture f;
        QCOMPARE(f.usbx.GetNumDevices(), 0);
        f.bridge.failCall(Op::GetNumDevices, SI_DEVICE_IO_FAILED, 1);
        QCOMPARE(messageOf([&] { f.usbx.GetNumDevices(); }),
                 QStringLiteral("Ошибка при вызове SI_GetNumDevices (SI_DEVICE_IO_FAILED)"));
    }

    void serialNumbers_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<qint32>("number");
        QTest::newRow("leading zeros") << QByteArray("0012") << 12;
        QTest::newRow("letters") << QByteArray("AB12") << -1;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("empty") << QByteArray("") << -1;
        // A minus sign is parsed, so a negative result is not in itself a failure; text that is no
        // 32-bit number gives -1.
        QTest::newRow("negative") << QByteArray("-7") << -7;
        // This is 2 to the power 32, whose low 32 bits are zero: a parse that merely cut the value
        // down would return 0 instead of -1.
        QTest::newRow("beyond 32 bits") << QByteArray("4294967296") << -1;
        QTest::newRow("longest string") << QByteArray(255, '9') << -1;
    }
    void serialNumbers()
    {
        QFETCH(QByteArray, serial);
        QFETCH(qint32, number);
        Fixture f;
        f.bridge.addDevice(serial);
        QCOMPARE(f.usbx.GetSerialNumber(0), number);
        QVERIFY(!f.usbx.IsOpen()); // needs no open device
    }

    // With no device on the bus the string cannot be read at all, and that raises; a string that
    // was read but is not a number quietly gives -1.
    void serialNumberFailureRaises()
    {
        Fixture f;
        QCOMPARE(messageOf([&] { f.usbx.GetSerialNumber(0); }),
                 QStringLiteral("Ошибка при вызове SI_GetProductString (SI_DEVICE_NOT_FOUND)"));
    }

    void openAppliesSettingsInOrder()
    {
        Fixture f;
        f.bridge.addDevice("12");
        QVERIFY(f.usbx.Open(0));
        QVERIFY(f.usbx.IsOpen());
        QCOMPARE(f.usbx.PartName(), QStringLiteral("CP2102"));

        QList<Op> ops;
        for (const auto& c : f.bridge.callLog())
            ops << c.op;
        // Timeouts are written and then read back, because Open compares the two; the part number
        // comes last.
        QCOMPARE(ops, (QList<Op>{Op::Open, Op::SetBaudRate, Op::SetLineControl, Op::SetTimeouts,
                                 Op::GetTimeouts, Op::GetPartNumber}));
        QCOMPARE(f.bridge.callLog()[1].a, 500000u);
        QCOMPARE(f.bridge.callLog()[2].a, 0x0820u);
        QCOMPARE(f.bridge.callLog()[3].a, 200u);
        // Open neither touches the flow control lines nor flushes; a caller who wants an empty
        // queue must flush after opening.
        QCOMPARE(f.bridge.calls(Op::SetFlowControl), 0);
        QCOMPARE(f.bridge.calls(Op::FlushBuffers), 0);
    }

    void openOnOpenClosesFirst()
    {
        Fixture f;
        f.bridge.addDevice("12");
        QVERIFY(f.usbx.Open(0));
        const SiHandle first = f.usbx.Handle();
        f.bridge.resetCalls();
        QVERIFY(f.usbx.Open(0)); // the sim refuses to open a device twice
        QCOMPARE(f.bridge.callLog().front().op, Op::Close);
        QVERIFY(f.usbx.Handle() != first);
    }

    // A device that cannot be opened raises, whereas one that opens but cannot be configured makes
    // Open return false. Callers have to handle both.
    void failedOpenRaises()
    {
        Fixture f;
        QCOMPARE(
            messageOf([&] { f.usbx.Open(3); }),
            QStringLiteral("Ошибка при вызове SI_Open, невозможно открыть устройство (SI_DEVICE_NOT_FOUND)"));
        QVERIFY(!f.usbx.IsOpen());
        QCOMPARE(f.usbx.PartName(), QStringLiteral("INVALID"));
    }

    // Any configuration step that fails closes the device again; the caller sees only false.
    void failedConfigurationClosesQuietly_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("baud") << int(Op::SetBaudRate);
        QTest::newRow("line control") << int(Op::SetLineControl);
        QTest::newRow("set timeouts") << int(Op::SetTimeouts);
        QTest::newRow("get timeouts") << int(Op::GetTimeouts);
        QTest::newRow("part number") << int(Op::GetPartNumber);
    }
    void failedConfigurationClosesQuietly()
    {
        QFETCH(int, op);
        Fixture f;
        SimDevice& d = f.bridge.addDevice("12");
        f.bridge.failCall(Op(op), SI_DEVICE_IO_FAILED, 1);
        QCOMPARE(f.usbx.Open(0), false);
        QVERIFY(!f.usbx.IsOpen());
        // The device's own flag is checked besides the wrapper's, so a handle that was forgotten
        // but not closed would be noticed.
        QVERIFY(!d.open);
        QCOMPARE(f.bridge.calls(Op::Close), 1);
    }

    void timeoutsReadBackDifferentFailOpen()
    {
        Fixture f;
        f.bridge.addDevice("12");
        // Open asks for 200 but reads back 100. Each call succeeds, so only the comparison of the
        // values can make the open fail.
        f.bridge.setTimeoutReadback(100, 200);
        QCOMPARE(f.usbx.Open(0), false);
        QVERIFY(!f.usbx.IsOpen());
    }

    // A close that fails inside the open's clean-up is not swallowed.
    void failingCloseDuringOpenPropagates()
    {
        Fixture f;
        f.bridge.addDevice("12");
        // Two failures are needed: the first sends Open into its clean-up, the second breaks the
        // Close made there. The caller then sees the Close error, not the one that started the
        // clean-up.
        f.bridge.failCall(Op::GetPartNumber, SI_DEVICE_IO_FAILED, 1);
        f.bridge.failCall(Op::Close, SI_INVALID_HANDLE, 1);
        QCOMPARE(messageOf([&] { f.usbx.Open(0); }),
                 QStringLiteral("Ошибка при вызове SI_Close (SI_INVALID_HANDLE)"));
        QVERIFY(f.usbx.IsOpen()); // a failed close leaves the handle
    }

    void settersApplyOnlyWhileOpen()
    {
        Fixture f;
        f.bridge.addDevice("12");
        // Clearing the log here makes Open entry 0 later on, so that entry 2 is the line control
        // call.
        f.bridge.resetCalls();
        f.usbx.SetParity(1); // closed: stored only
        QCOMPARE(f.bridge.totalCalls(), 0);
        QCOMPARE(f.usbx.Parity(), quint8(1));

        QVERIFY(f.usbx.Open(0));
        QCOMPARE(f.bridge.callLog()[2].a, 0x0810u); // odd parity applied at open
        f.bridge.resetCalls();
        f.usbx.SetParity(2);
        QCOMPARE(f.bridge.calls(Op::SetLineControl), 1);
        QCOMPARE(f.bridge.callLog().back().a, 0x0820u);
        // Each setter sends the whole line control word, keeping the other fields. Stop bits 1
        // turns 0x0820 into 0x0821, and data bits index 2 then changes the high byte from 8 to 7,
        // giving 0x0721.
        f.usbx.SetStopBits(1);
        QCOMPARE(f.bridge.callLog().back().a, 0x0821u);
        f.usbx.SetDataBits(2);
        QCOMPARE(f.bridge.callLog().back().a, 0x0721u);
        f.usbx.SetBaudRate(19);
        QCOMPARE(f.bridge.callLog().back().op, Op::SetBaudRate);
        QCOMPARE(f.bridge.callLog().back().a, 115200u);

        f.bridge.resetCalls();
        f.usbx.SetParity(2);
        f.usbx.SetBaudRate(19);
        QCOMPARE(f.bridge.totalCalls(), 0); // same values: no call
    }

    void failedSetterKeepsOldIndex()
    {
        Fixture f;
        f.bridge.addDevice("12");
        QVERIFY(f.usbx.Open(0));
        f.bridge.failCall(Op::SetLineControl, SI_INVALID_PARAMETER, 1);
        QCOMPARE(messageOf([&] { f.usbx.SetParity(4); }),
                 QStringLiteral("SI_SetLineControl (SI_INVALID_PARAMETER)"));
        // The stored index changes only after the bridge has accepted the new value, so it still
        // matches the device after a failure.
        QCOMPARE(f.usbx.Parity(), quint8(2));
        f.bridge.failCall(Op::SetBaudRate, SI_INVALID_BAUDRATE, 1);
        QCOMPARE(messageOf([&] { f.usbx.SetBaudRate(3); }),
                 QStringLiteral("Ошибка при вызове SI_SetBaudRate (SI_INVALID_BAUDRATE)"));
        QCOMPARE(f.usbx.BaudRate(), quint8(26));
    }

    // These two report trouble by their result instead of an exception: false for the flush and -1
    // for the count. A closed wrapper and a failing call look the same to the caller, while 0
    // means a queue that is really empty.
    void flushAndQueueCountNeverRaise()
    {
        Fixture f;
        QCOMPARE(f.usbx.FlushBuffers(1, 1), false);
        QCOMPARE(f.bridge.totalCalls(), 0); // closed: no call at all
        QCOMPARE(f.usbx.RxQueueCount(), -1);

        f.bridge.addDevice("12");
        QVERIFY(f.usbx.Open(0));
        QCOMPARE(f.usbx.FlushBuffers(1, 1), true);
        QCOMPARE(f.usbx.RxQueueCount(), 0);
        f.bridge.failCall(Op::FlushBuffers, SI_DEVICE_IO_FAILED);
        f.bridge.failCall(Op::CheckRXQueue, SI_DEVICE_IO_FAILED);
        QCOMPARE(f.usbx.FlushBuffers(1, 1), false);
        QCOMPARE(f.usbx.RxQueueCount(), -1);
    }

    void setRtsPassesMaskOnly()
    {
        Fixture f;
        f.bridge.addDevice("12");
        QVERIFY(f.usbx.Open(0));
        f.usbx.SetRTS(1);
        QCOMPARE(f.bridge.callLog().back().op, Op::SetFlowControl);
        QCOMPARE(f.bridge.callLog().back().a, 1u);
        // The log shows the argument that was sent, and the device's field shows that it took
        // effect. Unlike a flush, a failing SetRTS raises.
        QCOMPARE(f.bridge.device(0).rts, quint8(1));
        f.bridge.failCall(Op::SetFlowControl, SI_DEVICE_IO_FAILED, 1);
        QCOMPARE(messageOf([&] { f.usbx.SetRTS(0); }),
                 QStringLiteral("Ошибка при вызове SI_SetFlowControl (SI_DEVICE_IO_FAILED)"));
    }

    // Closing puts the handle and the part name back to their values for a closed device, and a
    // second Close is harmless, so callers need not check IsOpen first.
    void closeResetsState()
    {
        Fixture f;
        f.bridge.addDevice("12");
        QVERIFY(f.usbx.Open(0));
        f.usbx.Close();
        QVERIFY(!f.usbx.IsOpen());
        QCOMPARE(f.usbx.Handle(), kInvalidSiHandle);
        QCOMPARE(f.usbx.PartName(), QStringLiteral("INVALID"));
        f.bridge.resetCalls();
        f.usbx.Close(); // already closed: nothing happens
        QCOMPARE(f.bridge.totalCalls(), 0);
    }
};
