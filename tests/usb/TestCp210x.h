/*
 * Checks the conversions that turn port settings into the words and byte blocks sent to a CP210x,
 * the mapping from libusb errors to status codes, and the bookkeeping of the receive ring, all
 * against fixed expected values. Qt Test calls a slot ending in _data first to build a table, then
 * runs the slot of the same name once for each row. The slots share no state, so rows can be added
 * or reordered freely. A failed check returns from the slot at once, and some later lines depend
 * on that.
 */
#pragma once

#include "link/usb/Cp210x.h"
#include "link/usb/ReceiveRing.h"
#include "link/usb/UsbBridgeLibrary.h"

#include <QTest>
#include <libusb.h>

// The chip's words and blocks, the receive ring and the status of each libusb error: no chip needed.
class TestCp210x : public QObject
{
    Q_OBJECT

    static QByteArray hex(const std::array<quint8, 16>& block)
    {
        // Gives lower-case digits with a space between bytes, so the expected strings in the table
        // must be written the same way.
        return QByteArray(reinterpret_cast<const char*>(block.data()), 16).toHex(' ');
    }

private slots:
    // The block is four little-endian 32-bit words. In the first, dtr goes in as it is and cts 1
    // adds 0x08, so cts 1 with dtr 2 gives 0a. In the second, rts sits from bit 6 up (1 gives 40,
    // 2 gives 80) and xonXoff adds 03. The handshake word has line states in its low byte (DTR 1,
    // RTS 2) and, in its high byte, a mask of the lines it sets.
    void flowSettings_data()
    {
        QTest::addColumn<int>("cts");
        QTest::addColumn<int>("rts");
        QTest::addColumn<int>("dtr");
        QTest::addColumn<bool>("xonXoff");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("modemHandshake"); // -1: none sent
        // The program's two calls: RTS held active or inactive, DTR inactive, no handshakes.
        QTest::newRow("rts active") << 0 << 1 << 0 << false
                                    << QByteArray("00 00 00 00 40 00 00 00 80 00 00 00 80 00 00 00")
                                    << 0x0302;
        QTest::newRow("rts inactive")
            << 0 << 0 << 0 << false << QByteArray("00 00 00 00 00 00 00 00 80 00 00 00 80 00 00 00")
            << 0x0300;
        QTest::newRow("dtr active") << 0 << 0 << 1 << false
                                    << QByteArray("01 00 00 00 00 00 00 00 80 00 00 00 80 00 00 00")
                                    << 0x0301;
        // Both lines are under flow control here, so no handshake word is expected.
        QTest::newRow("hardware handshake")
            << 1 << 2 << 2 << false << QByteArray("0a 00 00 00 80 00 00 00 80 00 00 00 80 00 00 00") << -1;
        // Only DTR is still set by hand, so the mask is 01 and the RTS bit stays out of the word.
        QTest::newRow("xon/xoff, rts under flow control")
            << 0 << 2 << 0 << true << QByteArray("00 00 00 00 83 00 00 00 80 00 00 00 80 00 00 00") << 0x0100;
    }
    void flowSettings()
    {
        QFETCH(int, cts);
        QFETCH(int, rts);
        QFETCH(int, dtr);
        QFETCH(bool, xonXoff);
        QFETCH(QByteArray, block);
        QFETCH(int, modemHandshake);
        const auto settings = cp210x::flowSettings({quint8(cts), quint8(rts), quint8(dtr), 0, 0, xonXoff});
        // Ends the row when the result is empty, which keeps the dereferences below valid.
        QVERIFY(settings);
        QCOMPARE(hex(settings->block), block);
        QCOMPARE(settings->modemHandshake.has_value(), modemHandshake >= 0);
        if (modemHandshake >= 0)
            QCOMPARE(int(*settings->modemHandshake), modemHandshake);
    }

    void flowModesTheChipLacks_data()
    {
        QTest::addColumn<int>("cts");
        QTest::addColumn<int>("rts");
        QTest::addColumn<int>("dtr");
        QTest::newRow("rts 3") << 0 << 3 << 0;
        QTest::newRow("dtr 3") << 0 << 0 << 3;
        QTest::newRow("cts 2") << 2 << 0 << 0;
    }
    void flowModesTheChipLacks()
    {
        QFETCH(int, cts);
        QFETCH(int, rts);
        QFETCH(int, dtr);
        QVERIFY(!cp210x::flowSettings({quint8(cts), quint8(rts), quint8(dtr), 0, 0, false}));
    }

    // Data bits are in the high byte, parity in bits 4 to 7 and stop bits in the low four. So
    // 0x0712 is 7 data bits, parity 1 (odd) and stop code 2; stop code 1 means 1.5.
    void lineWords_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<bool>("valid");
        QTest::newRow("8E1") << 0x0820 << true;
        QTest::newRow("8N1") << 0x0800 << true;
        QTest::newRow("7O2") << 0x0712 << true;
        QTest::newRow("8N1.5") << 0x0801 << true;
        QTest::newRow("5 data bits, space parity") << 0x0540 << true;
        QTest::newRow("no data bits") << 0x0020 << false;
        QTest::newRow("9 data bits") << 0x0900 << false;
        QTest::newRow("parity 5") << 0x0850 << false;
        QTest::newRow("stop bits 3") << 0x0803 << false;
    }
    void lineWords()
    {
        QFETCH(int, word);
        QFETCH(bool, valid);
        QCOMPARE(cp210x::isValidLineWord(quint16(word)), valid);
    }

    // The first flag contributes 0x0005 and the second 0x000A; both together give their union,
    // 0x000F.
    void purgeWords()
    {
        QCOMPARE(cp210x::purgeWord(true, true), quint16(0x000F));
        QCOMPARE(cp210x::purgeWord(true, false), quint16(0x0005));
        QCOMPARE(cp210x::purgeWord(false, true), quint16(0x000A));
    }

    // 9600 is 0x2580, so the low byte 80 comes first.
    void baudBytesAreLittleEndian()
    {
        const auto b = cp210x::baudBytes(9600);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.data()), 4).toHex(), QByteArray("80250000"));
    }

    void ringWrapsAndDrops()
    {
        ReceiveRing ring(8);
        const quint8 first[] = {1, 2, 3, 4, 5, 6};
        QCOMPARE(ring.append(first, 6), std::size_t(6));
        quint8 out[8] = {};
        QCOMPARE(ring.take(out, 4), std::size_t(4));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 4).toHex(), QByteArray("01020304"));
        // Wraps past the end of the storage; what does not fit is dropped and counted.
        const quint8 second[] = {7, 8, 9, 10, 11, 12, 13, 14};
        // Bytes 5 and 6 are still held, which leaves room for six of the eight: 7 to 12 go in, 13
        // and 14 are lost. The newest bytes are dropped, not the oldest.
        QCOMPARE(ring.append(second, 8), std::size_t(6));
        QCOMPARE(ring.dropped(), quint64(2));
        QCOMPARE(ring.size(), std::size_t(8));
        QCOMPARE(ring.take(out, 8), std::size_t(8));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 8).toHex(), QByteArray("05060708090a0b0c"));
        // An empty ring returns 0 at once.
        QCOMPARE(ring.take(out, 1), std::size_t(0));
        ring.clear();
        QCOMPARE(ring.dropped(), quint64(0));
    }

    // The status depends on the call as well as the error: a time-out has a different status for
    // read, write and control, and a stalled request (PIPE) means a bad baud rate only when the
    // baud rate was being set.
    void libusbErrors_data()
    {
        using Call = UsbBridgeLibrary::Call;
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("status");
        QTest::newRow("unplugged") << int(LIBUSB_ERROR_NO_DEVICE) << int(Call::Control)
                                   << int(SI_DEVICE_NOT_FOUND);
        QTest::newRow("read time-out")
            << int(LIBUSB_ERROR_TIMEOUT) << int(Call::Read) << int(SI_READ_TIMED_OUT);
        QTest::newRow("write time-out")
            << int(LIBUSB_ERROR_TIMEOUT) << int(Call::Write) << int(SI_WRITE_TIMED_OUT);
        QTest::newRow("control time-out")
            << int(LIBUSB_ERROR_TIMEOUT) << int(Call::Control) << int(SI_DEVICE_IO_FAILED);
        QTest::newRow("baud refused")
            << int(LIBUSB_ERROR_PIPE) << int(Call::BaudRate) << int(SI_INVALID_BAUDRATE);
        QTest::newRow("request refused")
            << int(LIBUSB_ERROR_PIPE) << int(Call::Control) << int(SI_DEVICE_IO_FAILED);
        QTest::newRow("write broke") << int(LIBUSB_ERROR_IO) << int(Call::Write) << int(SI_WRITE_ERROR);
        QTest::newRow("read broke") << int(LIBUSB_ERROR_OVERFLOW) << int(Call::Read) << int(SI_READ_ERROR);
        QTest::newRow("no permission")
            << int(LIBUSB_ERROR_ACCESS) << int(Call::Control) << int(SI_SYSTEM_ERROR_CODE);
        QTest::newRow("busy") << int(LIBUSB_ERROR_BUSY) << int(Call::Control) << int(SI_SYSTEM_ERROR_CODE);
        QTest::newRow("unsupported") << int(LIBUSB_ERROR_NOT_SUPPORTED) << int(Call::Control)
                                     << int(SI_FUNCTION_NOT_SUPPORTED);
    }
    void libusbErrors()
    {
        QFETCH(int, error);
        QFETCH(int, call);
        QFETCH(int, status);
        // The table holds the call as an int, so it is cast back to the enum here.
        QCOMPARE(UsbBridgeLibrary::statusOf(error, UsbBridgeLibrary::Call(call)), status);
    }
};
