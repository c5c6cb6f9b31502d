/*
 * Each test builds its own rig: a fake bus with chips plugged into it and one library created at
 * first use. The test then drives the library directly or through the TUSBXpress wrapper and
 * checks both ends: the status and bytes the caller gets, and the settings, requests and data the
 * fake chip recorded. Where just the later requests matter, the chip's record is cleared after
 * set-up. Bytes sent by a chip reach the host's queue in the background, so tests wait for the
 * queued count before relying on it. A slot ending in _data supplies the rows for the slot it is
 * named after.
 */
#pragma once

#include "link/SiUSBXp.h"
#include "link/usb/UsbBridgeLibrary.h"
#include "tests/usb/FakeCp2102.h"

#include <QTest>
#include <cstring>
#include <memory>
#include <thread>

// The Linux bridge backend through libusb's real code path, against fake CP2102 chips.
class TestUsbBridge : public QObject
{
    Q_OBJECT

    // The bus first and gone last: the library must let go of its devices before they vanish.
    struct Rig
    {
        // Members are destroyed in reverse order of declaration, so this must stay above lib.
        FakeBus bus;
        std::unique_ptr<UsbBridgeLibrary> lib;

        // Creates the library on the first call and returns the same one afterwards. A test can
        // therefore plug in its chips before the library exists, and everything it does later
        // shares one device list and one set of handles.
        UsbBridgeLibrary& library()
        {
            if (!lib)
                lib = std::make_unique<UsbBridgeLibrary>();
            return *lib;
        }
        // Opens device `index` straight through the library, time-outs set.
        SiHandle open(quint32 index = 0, quint32 readTimeout = 200, quint32 writeTimeout = 200)
        {
            SiHandle h = kInvalidSiHandle;
            // A failed open is returned as kInvalidSiHandle and not reported as a test failure, so
            // a test that depends on the handle has to check it.
            if (library().Open(index, &h) != SI_SUCCESS)
                return kInvalidSiHandle;
            // The time-outs take no handle: they belong to the library, so a second open() on the
            // same rig replaces those of the first.
            library().SetTimeouts(readTimeout, writeTimeout);
            return h;
        }
        // Bytes waiting on the host for this handle, or -1 if the query fails. As a real count is
        // not negative, a failed query cannot pass for an empty queue.
        qint32 queued(SiHandle h)
        {
            quint32 count = 0;
            quint32 status = 0;
            return library().CheckRXQueue(h, &count, &status) == SI_SUCCESS ? qint32(count) : -1;
        }
        QByteArray serialOf(quint32 index, qint32* status = nullptr)
        {
            // One byte longer than the string size and zeroed, so a string that fills all
            // kProductStringSize bytes still ends in a zero for the QByteArray below. If the call
            // writes nothing, the result is empty.
            char buffer[kProductStringSize + 1] = {};
            const qint32 s = library().GetProductString(index, buffer, SI_RETURN_SERIAL_NUMBER);
            if (status)
                *status = s;
            return QByteArray(buffer);
        }
    };

    // The wrapper set up as the data module sets it: 500000 baud, 8 data bits, even parity, 1 stop bit.
    static std::unique_ptr<TUSBXpress> sensorWrapper(BridgeLibrary& library)
    {
        // The settings are made before Open, which is what sends them to the chip. The arguments
        // are the wrapper's own codes, not plain values: 26 stands for 500000 baud and 3 for 8
        // data bits. The tests keep the wrapper in a local declared after the rig, so it goes
        // before the library it refers to.
        auto usbx = std::make_unique<TUSBXpress>(library);
        usbx->SetBaudRate(26);
        usbx->SetDataBits(3);
        usbx->SetStopBits(0);
        usbx->SetParity(2);
        return usbx;
    }

private slots:
    void enumeratesBridgesInBusOrder()
    {
        Rig rig;
        // Plugged in the opposite order to their positions: 333 at 3 comes first, 111 at 1 last.
        // Index 0 must still be 111, so the index follows the place on the bus and not the time of
        // plugging.
        rig.bus.plug("333", 3);
        rig.bus.plugOther(2, 0x046D, 0xC077); // a mouse between them
        rig.bus.plug("111", 1);
        quint32 count = 0;
        QCOMPARE(rig.library().GetNumDevices(&count), qint32(SI_SUCCESS));
        QCOMPARE(count, 2u);
        // The second pass shows that reading a serial number does not disturb the order of the
        // indexes.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(rig.serialOf(0), QByteArray("111"));
            QCOMPARE(rig.serialOf(1), QByteArray("333"));
        }
        // Two bridges give indexes 0 and 1, so 2 is the first one past the end. The status starts
        // as success so that the error must come from the call.
        qint32 status = SI_SUCCESS;
        rig.serialOf(2, &status);
        QCOMPARE(status, qint32(SI_DEVICE_NOT_FOUND));
    }

    void emptyBusHasNoDevices()
    {
        Rig rig;
        // Starts at 7 so that the 0 below proves the count is written even when the call reports
        // an error.
        quint32 count = 7;
        QCOMPARE(rig.library().GetNumDevices(&count), qint32(SI_DEVICE_NOT_FOUND));
        QCOMPARE(count, 0u);
        TUSBXpress usbx(rig.library());
        // The library reports an empty bus as SI_DEVICE_NOT_FOUND; the wrapper turns that into a
        // plain 0 and does not throw.
        QCOMPARE(usbx.GetNumDevices(), 0);
    }

    void serialNumbers_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<int>("number");
        // The number is the decimal value, so leading zeros vanish: 0012 gives 12. Text that is no
        // number, is missing or does not fit an int gives -1.
        QTest::newRow("leading zeros") << QByteArray("0012") << 12;
        QTest::newRow("letters") << QByteArray("AB12") << -1;
        QTest::newRow("no serial string") << QByteArray() << -1;
        // A USB string descriptor has a one-byte length that covers a 2-byte header and 2 bytes
        // per character, so 126 characters take 254 bytes and one more would not fit. As a number,
        // 126 sevens overflow an int, hence -1.
        QTest::newRow("longest a chip holds") << QByteArray(126, '7') << -1;
        // The largest 32-bit int, which must still be read as a number and not as an overflow.
        QTest::newRow("sensor") << QByteArray("2147483647") << 2147483647;
    }
    void serialNumbers()
    {
        QFETCH(QByteArray, serial);
        QFETCH(int, number);
        Rig rig;
        rig.bus.plug(serial);
        // The library hands over the text unchanged in every row; turning it into a number is the
        // wrapper's work.
        QCOMPARE(rig.serialOf(0), serial);
        TUSBXpress usbx(rig.library());
        QCOMPARE(usbx.GetSerialNumber(0), number);
    }

    void openSetsUpTheChipAndCloseGivesItBack()
    {
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        auto usbx = sensorWrapper(rig.library());
        QVERIFY(usbx->Open(0));
        QCOMPARE(usbx->PartName(), QStringLiteral("CP2102"));
        QVERIFY(chip.claimed());
        // The kernel's serial driver has to let go of the interface before libusb can claim it.
        // Close undoes this, as checked below.
        QVERIFY(!chip.kernelDriverBound());
        QVERIFY(chip.enabled());
        QCOMPARE(chip.baud(), 500000u);
        // The line word packs the format: data bits in the high byte (8), parity in bits 4 to 7
        // (2, even) and stop bits in bits 0 to 3 (0, one stop bit).
        QCOMPARE(chip.lineControl(), quint16(0x0820));

        // Enabled first, then the UART as the wrapper asks for it, then the part number.
        const auto requests = chip.vendorRequests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[0].request, quint8(0x00));
        QCOMPARE(requests[0].value, quint16(1));
        QCOMPARE(requests[1].request, quint8(0x1E));
        // The baud rate travels as a 32-bit little-endian number: 500000 is 0x0007A120, sent as 20
        // A1 07 00.
        QCOMPARE(requests[1].data.toHex(), QByteArray("20a10700"));
        QCOMPARE(requests[2].request, quint8(0x03));
        QCOMPARE(requests[3].request, quint8(0xFF));
        QCOMPARE(requests[3].value, quint16(0x370B));

        // Cleared so that the purge counted below can come from Close alone.
        chip.clearRequests();
        usbx->Close();
        QVERIFY(!chip.enabled());
        QVERIFY(!chip.claimed());
        QVERIFY(chip.kernelDriverBound());
        const auto purges = chip.vendorRequests(0x12);
        QCOMPARE(purges.size(), 1);
        // 0x000F is the transmit purge 0x0005 and the receive purge 0x000A together, so nothing is
        // left over for whoever opens the chip next.
        QCOMPARE(purges[0].value, quint16(0x000F));
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<int>("readTimeout");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("data ready") << QByteArray("ABCDEFGH") << 0 << 200 << int(SI_SUCCESS)
                                    << QByteArray("ABCDEFGH");
        QTest::newRow("nothing") << QByteArray() << 0 << 50 << int(SI_READ_TIMED_OUT) << QByteArray();
        // Each row asks for 8 bytes. When 5 have come by the end of the time-out, the read reports
        // the time-out and still hands over those 5.
        QTest::newRow("too little") << QByteArray("ABCDE") << 0 << 50 << int(SI_READ_TIMED_OUT)
                                    << QByteArray("ABCDE");
        // The read starts with nothing there and waits: generous time-out, no timing asserted.
        QTest::newRow("arriving mid-wait")
            << QByteArray("ABCDEFGH") << 150 << 10000 << int(SI_SUCCESS) << QByteArray("ABCDEFGH");
    }
    void reads()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, afterMs);
        QFETCH(int, readTimeout);
        QFETCH(int, status);
        QFETCH(QByteArray, read);
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        const SiHandle h = rig.open(0, quint32(readTimeout));
        QVERIFY(h != kInvalidSiHandle);
        chip.send(sent, afterMs);
        // Data sent at once needs a moment to reach the host, so the test waits until all of it is
        // queued. For a delayed send the queue must still be empty here, or the read would not be
        // waiting at all.
        if (afterMs == 0)
            QTRY_COMPARE_WITH_TIMEOUT(rig.queued(h), qint32(sent.size()), 5000);
        else
            QCOMPARE(rig.queued(h), 0);

        char buffer[8] = {};
        // A value no row expects, so a count the call fails to write shows up. It would also
        // exceed the buffer, but the status is compared first.
        quint32 got = 99;
        QCOMPARE(rig.library().Read(h, buffer, 8, &got), qint32(status));
        QCOMPARE(QByteArray(buffer, int(got)), read);
        // A read that timed out takes its bytes out of the queue too, so the next read does not
        // see them again.
        QCOMPARE(rig.queued(h), 0);
    }

    // The count comes from the host's ring: asking for it sends the chip nothing.
    void queueCountNeedsNoUsbRoundTrip()
    {
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        const SiHandle h = rig.open();
        chip.send(QByteArray(30, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(rig.queued(h), 30, 5000);
        // Cleared once the bytes are in, so that any request found at the end was caused by the
        // counting.
        chip.clearRequests();
        quint32 count = 0;
        quint32 status = 0;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(rig.library().CheckRXQueue(h, &count, &status), qint32(SI_SUCCESS));
        // Five queries later all 30 bytes are still counted: asking does not consume them.
        QCOMPARE(count, 30u);
        QCOMPARE(status, UsbBridgeLibrary::kRxQueueReady);
        QVERIFY(chip.vendorRequests().isEmpty());
    }

    void flushes_data()
    {
        QTest::addColumn<bool>("transmit");
        QTest::addColumn<bool>("receive");
        QTest::addColumn<int>("purge"); // -1: nothing sent to the chip
        QTest::addColumn<int>("left");
        // The purge value combines 0x0005 for transmit and 0x000A for receive. The 6 received
        // bytes disappear only in the rows that flush the receive side, so the host's queue must
        // be emptied along with the chip's.
        QTest::newRow("both") << true << true << 0x000F << 0;
        QTest::newRow("receive") << false << true << 0x000A << 0;
        QTest::newRow("transmit") << true << false << 0x0005 << 6;
        QTest::newRow("neither") << false << false << -1 << 6;
    }
    void flushes()
    {
        QFETCH(bool, transmit);
        QFETCH(bool, receive);
        QFETCH(int, purge);
        QFETCH(int, left);
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        const SiHandle h = rig.open();
        chip.send("abcdef");
        QTRY_COMPARE_WITH_TIMEOUT(rig.queued(h), 6, 5000);
        chip.clearRequests();
        QCOMPARE(rig.library().FlushBuffers(h, transmit, receive), qint32(SI_SUCCESS));
        const auto purges = chip.vendorRequests(0x12);
        // With neither side selected the call succeeds without sending anything. The size is
        // compared first because purges[0] does not exist in that row.
        QCOMPARE(purges.size(), purge < 0 ? 0 : 1);
        if (purge >= 0)
            QCOMPARE(int(purges[0].value), purge);
        QCOMPARE(rig.queued(h), left);
    }

    void writes_data()
    {
        QTest::addColumn<int>("limit"); // bytes the chip takes before it stops taking
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("written");
        // The limit -1 means that the chip takes everything. With a limit of 3 the 8-byte write
        // times out, and the count says how much got through: 3.
        QTest::newRow("all taken") << -1 << int(SI_SUCCESS) << 8;
        QTest::newRow("stuck part way") << 3 << int(SI_WRITE_TIMED_OUT) << 3;
        QTest::newRow("stuck at once") << 0 << int(SI_WRITE_TIMED_OUT) << 0;
    }
    void writes()
    {
        QFETCH(int, limit);
        QFETCH(int, status);
        QFETCH(int, written);
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        // The write time-out is the shorter one, 100 ms, as two of the rows have to wait for it to
        // run out.
        const SiHandle h = rig.open(0, 200, 100);
        chip.setWriteLimit(limit);
        const QByteArray frame = QByteArray::fromHex("00000000000DFFFA");
        quint32 done = 99;
        QCOMPARE(rig.library().Write(h, frame.constData(), 8, &done), qint32(status));
        QCOMPARE(done, quint32(written));
        // What arrived is the beginning of the frame, in order and without repeats, up to the
        // count reported to the caller.
        QCOMPARE(chip.written(), frame.left(written));
    }

    void rtsOnAndOff_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("rts");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("modemHandshake");
        // The flow block is four 32-bit little-endian words, and the two rows differ in the
        // second: 0x40 holds RTS active, 0 holds it inactive. In the handshake value bits 8 and 9
        // select DTR and RTS for change and bits 0 and 1 give their levels, so 0x0302 sets RTS and
        // clears DTR.
        QTest::newRow("held active") << 1 << true << QByteArray("00000000400000008000000080000000") << 0x0302;
        QTest::newRow("held inactive")
            << 0 << false << QByteArray("00000000000000008000000080000000") << 0x0300;
    }
    void rtsOnAndOff()
    {
        QFETCH(int, mask);
        QFETCH(bool, rts);
        QFETCH(QByteArray, block);
        QFETCH(int, modemHandshake);
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        auto usbx = sensorWrapper(rig.library());
        QVERIFY(usbx->Open(0));
        // For mask 1 this sets 0 first, and the reverse, so the level checked below is a real
        // change and not the state the chip opened in.
        usbx->SetRTS(quint8(1 - mask)); // start from the other level
        chip.clearRequests();
        usbx->SetRTS(quint8(mask));
        QCOMPARE(chip.rts(), rts);
        QVERIFY(!chip.dtr());
        QCOMPARE(chip.flowBlock().toHex(), block);
        const auto mhs = chip.vendorRequests(0x07);
        // One call sends one handshake request, with both lines in it.
        QCOMPARE(mhs.size(), 1);
        QCOMPARE(int(mhs[0].value), modemHandshake);
    }

    // A request the chip stalls fails with a status of its own; the chip stays usable.
    void refusedRequests_data()
    {
        QTest::addColumn<int>("refused"); // 0: the chip refuses nothing
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachesChip");
        // Rows with reachesChip false are turned down by the library before any transfer: baud 0,
        // 9 data bits in 0x0920 and flow mode 7. A rate of 3000000 is sent, and the chip itself
        // declines it although no refusal was set up.
        QTest::newRow("baud refused") << 0x1E << "baud 500000" << int(SI_INVALID_BAUDRATE) << true;
        QTest::newRow("baud beyond the chip") << 0 << "baud 3000000" << int(SI_INVALID_BAUDRATE) << true;
        QTest::newRow("baud 0") << 0 << "baud 0" << int(SI_INVALID_BAUDRATE) << false;
        QTest::newRow("line refused") << 0x03 << "line 0x0820" << int(SI_DEVICE_IO_FAILED) << true;
        QTest::newRow("line word invalid") << 0 << "line 0x0920" << int(SI_INVALID_PARAMETER) << false;
        QTest::newRow("flow refused") << 0x13 << "flow" << int(SI_DEVICE_IO_FAILED) << true;
        QTest::newRow("flow mode unknown") << 0 << "flow 7" << int(SI_INVALID_PARAMETER) << false;
        QTest::newRow("purge refused") << 0x12 << "flush" << int(SI_DEVICE_IO_FAILED) << true;
        QTest::newRow("part number refused") << 0xFF << "part" << int(SI_DEVICE_IO_FAILED) << true;
    }
    void refusedRequests()
    {
        QFETCH(int, refused);
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(bool, reachesChip);
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        const SiHandle h = rig.open();
        // The refusal starts after the open, so it hits the call under test and not the set-up.
        if (refused)
            chip.refuse(quint8(refused));
        chip.clearRequests();
        UsbBridgeLibrary& lib = rig.library();
        // The row's text is a small command: a name and perhaps an argument, split at the space.
        // The line word is read as hexadecimal, for which toUInt accepts the 0x prefix.
        const QStringList words = call.split(' ');
        qint32 got = -1;
        quint8 part = 0;
        if (words[0] == "baud")
            got = lib.SetBaudRate(h, words[1].toUInt());
        else if (words[0] == "line")
            got = lib.SetLineControl(h, quint16(words[1].toUInt(nullptr, 16)));
        else if (words[0] == "flow")
            got = lib.SetFlowControl(h, 0, quint8(words.value(1, "1").toUInt()), 0, 0, 0, false);
        else if (words[0] == "flush")
            got = lib.FlushBuffers(h, 1, 1);
        else
            got = lib.GetPartNumber(h, &part);
        QCOMPARE(got, qint32(status));
        QCOMPARE(!chip.vendorRequests().isEmpty(), reachesChip);

        // Still there and still answering.
        quint32 done = 0;
        QCOMPARE(lib.Write(h, "x", 1, &done), qint32(SI_SUCCESS));
        QCOMPARE(chip.written(), QByteArray("x"));
    }

    // The chip goes while a read waits for it: the read ends at once, nothing hangs, and everything
    // but Close says the device is gone.
    void unplugDuringRead()
    {
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        // The 10-second read time-out is far longer than the 100 ms before the unplugging, so the
        // read is still waiting when the chip goes.
        const SiHandle h = rig.open(0, 10000, 200);
        QVERIFY(h != kInvalidSiHandle);
        std::thread unplugger([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            rig.bus.unplug(chip);
        });
        char buffer[8] = {};
        quint32 got = 99;
        const qint32 status = rig.library().Read(h, buffer, 8, &got);
        // Joined before the first check: a failing QCOMPARE returns from the function, and
        // destroying a thread that has not been joined ends the whole program.
        unplugger.join();
        QCOMPARE(status, qint32(SI_DEVICE_NOT_FOUND));
        // Nothing was received, and the count says so in place of the 99.
        QCOMPARE(got, 0u);

        quint32 count = 0;
        quint32 queueStatus = 0;
        QCOMPARE(rig.library().CheckRXQueue(h, &count, &queueStatus), qint32(SI_DEVICE_NOT_FOUND));
        quint32 done = 0;
        QCOMPARE(rig.library().Write(h, "x", 1, &done), qint32(SI_DEVICE_NOT_FOUND));
        qint32 probe = SI_SUCCESS;
        rig.serialOf(0, &probe);
        QCOMPARE(probe, qint32(SI_DEVICE_NOT_FOUND));
        // Close has to succeed without the chip, so that the handle can be given up after an
        // unplugging.
        QCOMPARE(rig.library().Close(h), qint32(SI_SUCCESS));
    }

    // Unplugged and plugged in again: found, opened and working, in the same library.
    void replugOpensAgain()
    {
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        auto usbx = sensorWrapper(rig.library());
        QVERIFY(usbx->Open(0));
        rig.bus.unplug(chip);
        // A vanished device makes the wrapper throw, unlike an unusable serial number, which gives
        // -1.
        QVERIFY_THROWS_EXCEPTION(EUSBXError, usbx->GetSerialNumber(0));
        // Closed while the chip is absent; the same wrapper is opened again further down.
        usbx->Close();
        // The removal reaches libusb's device list by way of udev, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(usbx->GetNumDevices(), 0, 5000);

        rig.bus.replug(chip);
        QCOMPARE(usbx->GetNumDevices(), 1);
        // The wrapper's settings are not made again between the two opens. It keeps them, and Open
        // sends them once more, so the baud rate is 500000 again.
        QVERIFY(usbx->Open(0));
        QVERIFY(chip.enabled());
        QCOMPARE(chip.baud(), 500000u);
        usbx->Write("ok", 2);
        QCOMPARE(chip.written(), QByteArray("ok"));
    }

    void badIndexAndHandle()
    {
        Rig rig;
        rig.bus.plug("12");
        UsbBridgeLibrary& lib = rig.library();
        SiHandle h = kInvalidSiHandle;
        // With one chip on the bus, 1 is the first invalid index. The handle must stay invalid, so
        // a caller cannot mistake it for an open device.
        QCOMPARE(lib.Open(1, &h), qint32(SI_DEVICE_NOT_FOUND));
        QCOMPARE(h, kInvalidSiHandle);
        TUSBXpress usbx(lib);
        try {
            usbx.Open(5);
            QFAIL("opened a device that is not there");
        } catch (const EUSBXError& e) {
            // The wrapper's message names the failed call and the status, and users see this text,
            // so it is compared in full.
            QCOMPARE(e.text(),
                     QStringLiteral(
                         "Ошибка при вызове SI_Open, невозможно открыть устройство (SI_DEVICE_NOT_FOUND)"));
        }

        char buffer[4];
        quint32 n = 0;
        quint32 status = 0;
        // A handle that no Open has given out is told apart from a device that is gone:
        // SI_INVALID_HANDLE, not SI_DEVICE_NOT_FOUND.
        QCOMPARE(lib.Read(12345, buffer, 4, &n), qint32(SI_INVALID_HANDLE));
        QCOMPARE(lib.CheckRXQueue(12345, &n, &status), qint32(SI_INVALID_HANDLE));
        QCOMPARE(lib.Close(12345), qint32(SI_INVALID_HANDLE));
        const SiHandle good = rig.open();
        QCOMPARE(lib.Close(good), qint32(SI_SUCCESS));
        // A handle is good for one Close; after that it counts as unknown.
        QCOMPARE(lib.Close(good), qint32(SI_INVALID_HANDLE));
    }

    void busyInterface_data()
    {
        QTest::addColumn<bool>("otherProgram");
        QTest::newRow("another program holds it") << true;
        QTest::newRow("already open here") << false;
    }
    void busyInterface()
    {
        QFETCH(bool, otherProgram);
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        SiHandle first = kInvalidSiHandle;
        if (otherProgram)
            chip.setHeldElsewhere(true);
        else
            first = rig.open();
        // The rig's own open leaves requests behind in the second row, so they are cleared to show
        // that the failed open adds none.
        chip.clearRequests();

        TUSBXpress usbx(rig.library());
        try {
            usbx.Open(0);
            QFAIL("opened a busy interface");
        } catch (const EUSBXError& e) {
            QCOMPARE(e.Status, qint32(SI_SYSTEM_ERROR_CODE));
            // A system error carries the operating system's own text after the status name. That
            // text depends on the system's language, so it is taken from strerror and not written
            // out.
            QCOMPARE(e.text(), QStringLiteral("Ошибка при вызове SI_Open, невозможно открыть устройство "
                                              "(SI_SYSTEM_ERROR_CODE, ") +
                                   QString::fromLocal8Bit(std::strerror(EBUSY)) + QLatin1Char(')'));
        }
        QVERIFY(chip.vendorRequests().isEmpty()); // not even enabled
        // The refused second open must not take the interface away from the first handle, which
        // still writes.
        if (!otherProgram) {
            quint32 done = 0;
            QCOMPARE(rig.library().Write(first, "x", 1, &done), qint32(SI_SUCCESS));
        }
    }

    // Without the udev rule the device file is not this user's: the chip reads as having no serial
    // number, and the library says why.
    void noPermission()
    {
        Rig rig;
        FakeCp2102& chip = rig.bus.plug("12");
        rig.bus.denyAccess(chip, true);
        UsbBridgeLibrary& lib = rig.library();
        quint32 count = 0;
        // Counting does not need access to the device file, so the chip is listed although it
        // cannot be opened.
        QCOMPARE(lib.GetNumDevices(&count), qint32(SI_SUCCESS));
        QCOMPARE(count, 1u);
        qint32 status = -1;
        QCOMPARE(rig.serialOf(0, &status), QByteArray());
        QCOMPARE(status, qint32(SI_SUCCESS));
        QVERIFY2(lib.accessProblem().contains(QStringLiteral("udev")), qPrintable(lib.accessProblem()));
        // The text goes into the status bar as it is, where the messages begin with a space.
        QVERIFY(lib.accessProblem().startsWith(QLatin1Char(' ')));
        SiHandle h = kInvalidSiHandle;
        QCOMPARE(lib.Open(0, &h), qint32(SI_SYSTEM_ERROR_CODE));
        QCOMPARE(lib.lastSystemErrorText(), QString::fromLocal8Bit(std::strerror(EACCES)));

        // Once access is granted, the next successful reading of the serial number clears the
        // note; the library is not restarted.
        rig.bus.denyAccess(chip, false);
        QCOMPARE(rig.serialOf(0), QByteArray("12"));
        QCOMPARE(lib.accessProblem(), QString());

        // A denied chip that goes away takes its note with it.
        rig.bus.denyAccess(chip, true);
        // Called for its effect: the failed reading is what records the access problem again.
        rig.serialOf(0);
        QVERIFY(!lib.accessProblem().isEmpty());
        rig.bus.unplug(chip);
        // The removal reaches the device list with a delay, so the count is asked for repeatedly
        // until the chip is gone.
        QTRY_COMPARE_WITH_TIMEOUT(lib.GetNumDevices(&count), qint32(SI_DEVICE_NOT_FOUND), 5000);
        QCOMPARE(lib.accessProblem(), QString());
    }
};
