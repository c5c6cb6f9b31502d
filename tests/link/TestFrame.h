/*
 * Pins the eight-byte sensor frame to fixed wire bytes. Each table row is built with the request
 * or reply maker, turned into bytes, compared, then decoded again, so encoding and decoding are
 * both held to the same bytes. Two further tests fix one check value and show which bytes it
 * depends on.
 */
#pragma once

#include "link/SensorFrame.h"

#include <QTest>

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void workedFrames_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("command");
        QTest::addColumn<quint32>("data");
        QTest::addColumn<QByteArray>("wire");

        // The wire holds data, command and check value, low byte first. This request and the reply
        // in the last row differ just in bit 14 of the command (FD against BD). That bit lies in
        // byte 5, which the check value skips, so both carry FFFA.
        QTest::newRow("dialog mode 0")
            << true << int(CMD_DIALOG_MODE) << 0u << QByteArray::fromHex("00000000 00FD FFFA");
        QTest::newRow("dialog mode 1")
            << true << int(CMD_DIALOG_MODE) << 1u << QByteArray::fromHex("01000000 00FD 3E56");
        QTest::newRow("get nominal") << true << int(CMD_GET_NOMINAL) << 0u
                                     << QByteArray::fromHex("00000000 01C4 3E3A");
        QTest::newRow("get point") << true << int(CMD_GET_POINT) << 0u
                                   << QByteArray::fromHex("00000000 03C4 BFFB");
        QTest::newRow("nominal reply 100")
            << false << int(CMD_GET_NOMINAL) << 100u << QByteArray::fromHex("64000000 0184 BE4E");
        QTest::newRow("dialog reply 0")
            << false << int(CMD_DIALOG_MODE) << 0u << QByteArray::fromHex("00000000 00BD FFFA");
    }
    void workedFrames()
    {
        QFETCH(bool, request);
        QFETCH(int, command);
        QFETCH(quint32, data);
        QFETCH(QByteArray, wire);

        const SensorFrame f =
            request ? makeRequestFrame(quint16(command), data) : makeReplyFrame(quint16(command), data);
        const auto bytes = f.toBytes();
        // The length is given because frames contain zero bytes, at which a plain C string would
        // end.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), 8), wire);

        // Decoding the wire bytes gives back the frame, and its check value verifies.
        const SensorFrame back = SensorFrame::fromBytes(reinterpret_cast<const quint8*>(wire.constData()));
        QCOMPARE(back, f);
        QCOMPARE(FrameCRC(back, 3), back.CRC);
    }

    void checkValueOfDialogRequestIsFAFF()
    {
        QCOMPARE(FrameCRC(makeRequestFrame(CMD_DIALOG_MODE, 0), 3), quint16(0xFAFF));
    }

    // Only bytes 0, 2 and 4 enter the check value.
    void uncoveredBytesDoNotChangeCheckValue_data()
    {
        QTest::addColumn<int>("byteIndex");
        QTest::addColumn<bool>("covered");
        for (int i = 0; i < 6; ++i)
            QTest::addRow("byte %d", i) << i << (i % 2 == 0);
    }
    void uncoveredBytesDoNotChangeCheckValue()
    {
        QFETCH(int, byteIndex);
        QFETCH(bool, covered);
        const SensorFrame base = makeRequestFrame(CMD_GET_NOMINAL, 0x12345678);
        auto bytes = base.toBytes();
        // XOR with a nonzero value is certain to change the byte, so an equal check value can only
        // mean that the byte is not covered.
        bytes[std::size_t(byteIndex)] ^= 0x5A;
        const SensorFrame changed = SensorFrame::fromBytes(bytes.data());
        QCOMPARE(FrameCRC(changed, 3) != FrameCRC(base, 3), covered);
    }
};
