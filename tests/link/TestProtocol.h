#pragma once

#include "common/DateTimeText.h"
#include "tests/support/SimRig.h"

#include <QSignalSpy>
#include <QTest>
#include <random>

using Op = SimBridge::Op;
using Fault = SimSensor::ReplyFault;

// The data module's exchanges against the simulated sensor.
class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void requestResults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("flushes"); // FlushBuffers calls the request made
        QTest::newRow("reply") << int(Fault::None) << 0 << 1;
        QTest::newRow("no reply") << int(Fault::NoReply) << -1 << 2;
        QTest::newRow("7 bytes") << int(Fault::MissingByte) << -1 << 2;
        QTest::newRow("9 bytes") << int(Fault::ExtraByte) << -2 << 2;
        QTest::newRow("bit 14 still set") << int(Fault::WrongCommand) << -3 << 1;
        QTest::newRow("wrong check value") << int(Fault::WrongCRC) << -4 << 1;
    }
    void requestResults()
    {
        QFETCH(int, fault);
        QFETCH(int, result);
        QFETCH(int, flushes);
        SimRig rig;
        rig.sensor->setNominal(100);
        rig.openSensor();
        rig.sensor->setReplyFault(Fault(fault), 1);
        rig.bridge.resetCalls();

        quint32 data = 77;
        QCOMPARE(rig.dm().Request(CMD_GET_NOMINAL, data), result);
        QCOMPARE(data, result == 0 ? 100u : 77u);
        QCOMPARE(rig.bridge.calls(Op::FlushBuffers), flushes);
        QCOMPARE(rig.dm().USBX->RxQueueCount(), 0);
        QVERIFY(!rig.dm().Busy);
        QVERIFY(!rig.dm().TimerTimeout->isActive());
        QCOMPARE(rig.clock.sleptMs(), 15); // the pause after every exchange
        if (result == 0)
            QCOMPARE(rig.dm().RxFrame, makeReplyFrame(CMD_GET_NOMINAL, 100));
    }

    void requestOnClosedBridgeSendsNothing()
    {
        SimRig rig;
        quint32 data = 5;
        QVERIFY(rig.dm().Request(CMD_GET_NOMINAL, data) != 0);
        QCOMPARE(data, 5u);
        QCOMPARE(rig.bridge.totalCalls(), 0);
        QCOMPARE(rig.clock.sleptMs(), 0);
    }

    void sendWritesOneFrameAndAwaitsNothing()
    {
        SimRig rig;
        rig.openSensor();
        rig.bridge.resetCalls();
        rig.dm().Send(CMD_SET_ZERO, 123456);
        QCOMPARE(rig.bridge.calls(Op::Write), 1);
        const auto frame = makeRequestFrame(CMD_SET_ZERO, 123456).toBytes();
        QCOMPARE(rig.bridge.callLog().back().data,
                 QByteArray(reinterpret_cast<const char*>(frame.data()), 8));
        QCOMPARE(rig.sensor->zeroData(), QList<quint32>{123456});
        QVERIFY(!rig.dm().Busy);
        QCOMPARE(rig.clock.sleptMs(), 15);
    }

    void sendOnClosedBridgeDoesNothing()
    {
        SimRig rig;
        rig.dm().Send(CMD_SET_ZERO, 1);
        QCOMPARE(rig.bridge.totalCalls(), 0);
        QVERIFY(!rig.dm().Busy);
    }

    // A failing write leaves the exchange with Busy cleared and the error on its way to the caller.
    void wrapperErrorPropagatesAfterClearingBusy()
    {
        SimRig rig;
        rig.openSensor();
        rig.bridge.failCall(Op::Write, SI_WRITE_ERROR, 1);
        quint32 data = 0;
        QVERIFY_THROWS_EXCEPTION(EUSBXError, rig.dm().Request(CMD_GET_NOMINAL, data));
        QVERIFY(!rig.dm().Busy);
        rig.bridge.failCall(Op::Write, SI_WRITE_ERROR, 1);
        QVERIFY_THROWS_EXCEPTION(EUSBXError, rig.dm().Send(CMD_SET_ZERO, 1));
        QVERIFY(!rig.dm().Busy);
    }

    // Streamed bytes that wait when a request starts are discarded by its first flush.
    void requestDiscardsWaitingStream()
    {
        SimRig rig;
        rig.openSensor();
        for (int i = 0; i < 3; ++i)
            rig.dm().Send(CMD_DIALOG_MODE, 1);
        rig.clock.advanceMs(100);
        QVERIFY(rig.dm().USBX->RxQueueCount() > 100);
        quint32 data = 0;
        QCOMPARE(rig.dm().Request(CMD_DIALOG_MODE, data), 0); // stops the stream, then replies
        QVERIFY(!rig.sensor->streaming());
    }

    void randomReplyGivesFailureNotCrash()
    {
        SimRig rig;
        rig.openSensor();
        rig.sensor->setReplyFault(Fault::RandomBytes);
        int failures = 0;
        for (int i = 0; i < 50; ++i) {
            quint32 data = 9;
            const int r = rig.dm().Request(CMD_GET_POINT, data);
            QVERIFY(r == -3 || r == -4 || r == 0);
            failures += r != 0;
            if (r != 0)
                QCOMPARE(data, 9u);
        }
        QVERIFY(failures >= 49);
    }

    void handshakeSucceedsOnLateTry()
    {
        SimRig rig;
        rig.openSensor();
        rig.sensor->setReplyFault(Fault::NoReply, 7);
        rig.bridge.resetCalls();
        QVERIFY(rig.dm().DialogHandshake(0));
        QCOMPARE(rig.bridge.calls(Op::Write), 8);          // series 2, try 3
        QCOMPARE(rig.bridge.calls(Op::SetFlowControl), 2); // one pulse: active, then inactive
        QCOMPARE(rig.clock.sleptMs(), 8 * 15 + 200 + 1000);
    }

    void handshakeGivesUpAfterFifteenTries()
    {
        SimRig rig;
        rig.openSensor();
        rig.sensor->setReplyFault(Fault::NoReply);
        rig.bridge.resetCalls();
        QVERIFY(!rig.dm().DialogHandshake(0));
        QCOMPARE(rig.bridge.calls(Op::Write), 15);
        QList<quint32> rts;
        for (const auto& c : rig.bridge.callLog())
            if (c.op == Op::SetFlowControl)
                rts << c.a;
        QCOMPARE(rts, (QList<quint32>{1, 0, 1, 0, 1, 0}));
        QCOMPARE(rig.clock.sleptMs(), 15 * 15 + 3 * (200 + 1000));
    }

    void openDeviceFlushesAfterOpening()
    {
        SimRig rig;
        rig.bridge.addDevice("12", rig.sensor);
        QSignalSpy terminate(&rig.dm(), &TDM::terminateRequested);
        rig.dm().OpenDevice(0);
        QVERIFY(rig.dm().USBX->IsOpen());
        QCOMPARE(rig.bridge.callLog().back().op, Op::FlushBuffers);
        QCOMPARE(terminate.count(), 0);
        QVERIFY(rig.prompts.shown.isEmpty());
    }

    void openDeviceErrorShowsMessageAndAsksToEnd()
    {
        SimRig rig;
        rig.bridge.addDevice("12", rig.sensor);
        rig.bridge.failCall(Op::Open, SI_DEVICE_IO_FAILED, 1);
        QSignalSpy terminate(&rig.dm(), &TDM::terminateRequested);
        rig.dm().OpenDevice(0);
        QCOMPARE(terminate.count(), 1);
        QCOMPARE(rig.prompts.shown.size(), 1);
        QCOMPARE(rig.prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(rig.prompts.shown[0].text,
                 QStringLiteral("Не удается установить связь со стационарным датчиком."));
    }

    // A device that cannot be configured is left closed without a word.
    void openDeviceConfigurationFailureIsSilent()
    {
        SimRig rig;
        rig.bridge.addDevice("12", rig.sensor);
        rig.bridge.failCall(Op::SetBaudRate, SI_INVALID_BAUDRATE, 1);
        QSignalSpy terminate(&rig.dm(), &TDM::terminateRequested);
        rig.dm().OpenDevice(0);
        QVERIFY(!rig.dm().USBX->IsOpen());
        QCOMPARE(terminate.count(), 0);
        QVERIFY(rig.prompts.shown.isEmpty());
    }

    void dateTimeRoundTrip()
    {
        const QDateTime t(QDate(2026, 12, 14), QTime(7, 5, 9));
        QCOMPARE(TDM::DateTimeToText(t), QStringLiteral("2026-12-14 07:05:09"));
        QCOMPARE(TDM::TextToDateTime(TDM::DateTimeToText(t)), t);
    }
};
