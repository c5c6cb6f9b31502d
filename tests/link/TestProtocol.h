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
        // The pause after every exchange, and the reply time of a request that waited it out.
        QCOMPARE(rig.clock.sleptMs(), result == -1 ? 200 + 15 : 15);
        if (result == 0)
            QCOMPARE(rig.dm().RxFrame, makeReplyFrame(CMD_GET_NOMINAL, 100));
    }

    // A reply that leaves the sensor late, met by one request and the next. The reply time is 200 ms
    // from the request frame: a reply in it is taken; one after it is a timeout, and its bytes,
    // arriving later, are flushed before the next request is sent. A reply later than the next
    // request's start lands in that request's wait: a reply to another command is refused, while one
    // to the same command cannot be told from the awaited one (a reply carries no mark of its request)
    // and is taken.
    void lateReplies_data()
    {
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("lateCount"); // replies made late, -1: all
        QTest::addColumn<int>("first");     // command of the first request
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("firstResult");
        QTest::addColumn<int>("secondResult");
        QTest::addColumn<int>("firstMs"); // virtual time each request takes, its pause included
        QTest::addColumn<int>("secondMs");
        const int nominal = CMD_GET_NOMINAL;
        const int point = CMD_GET_POINT;
        const int dialog = CMD_DIALOG_MODE;
        QTest::newRow("150 ms: taken") << 150 << -1 << nominal << point << 0 << 0 << 165 << 165;
        QTest::newRow("199 ms: taken") << 199 << -1 << nominal << point << 0 << 0 << 214 << 214;
        QTest::newRow("200 ms: the reply time is over")
            << 200 << 1 << nominal << point << -1 << 0 << 215 << 15;
        QTest::newRow("210 ms: a timeout; the next request gets its own reply")
            << 210 << 1 << nominal << point << -1 << 0 << 215 << 15;
        QTest::newRow("300 ms: lands in the next wait, another command's reply is refused")
            << 300 << -1 << nominal << point << -1 << -3 << 215 << 100;
        QTest::newRow("300 ms: lands in the next wait, the same command's reply is taken")
            << 300 << -1 << dialog << dialog << -1 << 0 << 215 << 100;
    }
    void lateReplies()
    {
        QFETCH(int, lateMs);
        QFETCH(int, lateCount);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, firstResult);
        QFETCH(int, secondResult);
        QFETCH(int, firstMs);
        QFETCH(int, secondMs);
        SimRig rig;
        rig.sensor->setNominal(100);
        rig.sensor->setDecimalPoint(3);
        rig.openSensor();
        rig.sensor->setLateReplies(lateMs, lateCount);
        // The reply time must be judged by the virtual clock alone, however slowly the test runs.
        rig.dm().TimerTimeout->setInterval(3600 * 1000);
        // Dialog mode is entered with data 0; the sensor reads no data in the other requests.
        const auto asked = [](int command) { return command == CMD_DIALOG_MODE ? 0u : 77u; };
        const auto answer = [](int command) {
            return command == CMD_GET_NOMINAL ? 100u : command == CMD_GET_POINT ? 3u : 0u;
        };

        qint64 start = rig.clock.nowNs();
        quint32 data = asked(first);
        QCOMPARE(rig.dm().Request(quint16(first), data), firstResult);
        QCOMPARE(data, firstResult == 0 ? answer(first) : asked(first));
        QCOMPARE((rig.clock.nowNs() - start) / 1000000, firstMs);
        QVERIFY(!rig.dm().TimerTimeout->isActive());

        start = rig.clock.nowNs();
        data = asked(second);
        QCOMPARE(rig.dm().Request(quint16(second), data), secondResult);
        QCOMPARE(data, secondResult == 0 ? answer(second) : asked(second));
        QCOMPARE((rig.clock.nowNs() - start) / 1000000, secondMs);
        QCOMPARE(rig.dm().USBX->RxQueueCount(), 0);
        QVERIFY(!rig.dm().Busy);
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
        QCOMPARE(rig.clock.sleptMs(), 7 * 200 + 8 * 15 + 200 + 1000);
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
        QCOMPARE(rig.clock.sleptMs(), 3 * (5 * (200 + 15) + 200 + 1000)); // close to seven seconds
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
