#pragma once

#include "app/Supervision.h"
#include "link/SampleCutter.h"
#include "link/SiUSBXp.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/SimRig.h"

#include <QSignalSpy>
#include <QTest>

// The supervision of the sensor connection on the simulated bus, with a host that records what the
// window would be told.
class TestSupervision : public QObject
{
    Q_OBJECT

    using Op = SimBridge::Op;
    using Fault = SimSensor::ReplyFault;
    using State = Supervision::State;

    // The station and the status bar as the supervision sees them.
    struct Recorder final : Supervision::Host
    {
        const SimSensor* sensor = nullptr;
        QStringList log; // hand-overs, in order
        QString nominalPanel;
        QString statePanel;
        bool running = false;

        QString sensorMode() const
        {
            return sensor->streaming() ? QStringLiteral("streaming") : QStringLiteral("dialog");
        }
        void stopStation() override
        {
            running = false;
            log << QStringLiteral("stop");
        }
        void startStation(qint32 nominal, qint32 point) override
        {
            running = true;
            log << QStringLiteral("start %1 %2, sensor in %3").arg(nominal).arg(point).arg(sensorMode());
        }
        void zeroSensor() override { log << QStringLiteral("zero, sensor %1").arg(sensorMode()); }
        void showNominal(quint32 nominal) override
        {
            nominalPanel = QString::number(nominal);
            statePanel.clear();
            log << QStringLiteral("nominal ") + nominalPanel;
        }
        void clearNominal() override { nominalPanel.clear(); }
        void showState(const QString& text) override { statePanel = text; }
    };

    struct Fixture : SimRig
    {
        Fixture() { host.sensor = sensor.get(); }
        Recorder host;
        Supervision supervision{dm(), host};

        // As the window is shown: searching, and one tick at once.
        void begin()
        {
            supervision.start();
            supervision.tick();
        }
        int requests() const
        {
            return sensor->framesReceived(CMD_GET_NOMINAL) + sensor->framesReceived(CMD_GET_POINT) +
                   sensor->framesReceived(CMD_DIALOG_MODE);
        }
    };

private slots:
    void setUpRunsInOrder()
    {
        Fixture f;
        f.sensor->setNominal(100);
        f.bridge.addDevice("12", f.sensor);
        f.begin();

        // The station starts before the sensor leaves dialog mode, and is zeroed once it streams.
        QCOMPARE(f.host.log,
                 (QStringList{"nominal 100", "start 100 2, sensor in dialog", "zero, sensor streaming"}));
        QCOMPARE(f.host.statePanel, QString());
        QCOMPARE(f.supervision.state(), State::Running);
        QCOMPARE(f.sensor->framesReceived(CMD_DIALOG_MODE), 1 + 3);
    }

    // Late replies during the set-up. Within the 200 ms reply time a reply is taken and the sensor is
    // set up. After it, a reply is a timeout: the handshake tries again, five tries a series with an RTS
    // pulse after each series, three series, and then gives up with the bridge left open; the sensor
    // is not asked again until it has been found lost and found again. A reply later than the next
    // try's start is taken as that try's acknowledgement (the same command: nothing tells them apart,
    // and either says the sensor is in dialog mode). The second try's own acknowledgement follows the
    // first by 215 ms, as the tries did (a reply time and a pause), and the nominal request goes out a
    // pause after the first: it lands just as the nominal request's reply time is over. So it is a
    // timeout (a moment sooner it would be refused as another command's reply), the nominal request
    // fails either way, and so does the set-up. A stale acknowledgement that comes after the stream has
    // started holds no marker byte: the stream cutter drops it whole and not a sample is spoiled.
    void lateRepliesDuringSetUp_data()
    {
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("lateCount");   // -1: all replies
        QTest::addColumn<int>("lateCommand"); // 0: any
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("handshakeTries");
        QTest::addColumn<int>("rtsPulses");
        QTest::addColumn<int>("setUpMs"); // virtual time of the tick that sets up
        const QString handshakeFailed =
            QStringLiteral(" Не удалось войти в диалоговый режим устройства: <0>");
        const QString nominalFailed = QStringLiteral(" Ошибка запроса номинала датчика.");
        const int running = int(State::Running);
        const int failed = int(State::SetUpFailed);
        // Handshake, nominal and decimal point each take the lateness and a 15 ms pause, the three
        // leave-dialog frames a pause each.
        QTest::newRow("150 ms") << 150 << -1 << 0 << running << "" << 1 << 0 << 3 * 165 + 3 * 15;
        QTest::newRow("199 ms") << 199 << -1 << 0 << running << "" << 1 << 0 << 3 * 214 + 3 * 15;
        QTest::newRow("210 ms: fifteen timeouts")
            << 210 << -1 << 0 << failed << handshakeFailed << 15 << 3 << 3 * (5 * 215 + 1200);
        QTest::newRow("250 ms: stale acknowledgements")
            << 250 << -1 << 0 << failed << nominalFailed << 2 << 0 << 215 + (35 + 15) + (200 + 15);
        QTest::newRow("400 ms: a stale acknowledgement in the stream")
            << 400 << 2 << int(CMD_DIALOG_MODE) << running << "" << 2 << 0
            << 215 + 185 + 15 + 2 * 15 + 3 * 15;
    }
    void lateRepliesDuringSetUp()
    {
        QFETCH(int, lateMs);
        QFETCH(int, lateCount);
        QFETCH(int, lateCommand);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(int, handshakeTries);
        QFETCH(int, rtsPulses);
        QFETCH(int, setUpMs);
        Fixture f;
        f.sensor->setLoadNm(12.34);
        f.sensor->setLateReplies(lateMs, lateCount, quint16(lateCommand));
        // The reply time must be judged by the virtual clock alone, however slowly the test runs.
        f.dm().TimerTimeout->setInterval(3600 * 1000);
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.supervision.start();
        const qint64 start = f.clock.nowNs();
        f.supervision.tick();

        QCOMPARE(int(f.supervision.state()), state);
        QCOMPARE(f.host.statePanel, text);
        QCOMPARE(f.host.running, state == int(State::Running));
        const int leaveFrames = state == int(State::Running) ? 3 : 0;
        QCOMPARE(f.sensor->framesReceived(CMD_DIALOG_MODE), handshakeTries + leaveFrames);
        QCOMPARE(f.bridge.calls(Op::SetFlowControl), 2 * rtsPulses);
        QCOMPARE((f.clock.nowNs() - start) / 1000000, setUpMs);
        QVERIFY(f.dm().USBX->IsOpen());

        if (state == int(State::Running)) {
            // Whatever came late, the stream is cut into the sensor's own samples, every one of them.
            f.clock.advanceMs(lateMs + 200);
            SampleCutter cutter;
            QList<int> samples;
            cutter.drain(*f.dm().USBX, [&](qint16 s) { samples << s; });
            QCOMPARE(samples.size(), int(f.sensor->packetsProduced()));
            QCOMPARE(samples.count(1234), samples.size());
            return;
        }

        // Left alone until found lost and found again; then, answering in time, it is set up.
        f.sensor->setReplyFault(Fault::None);
        const int asked = f.requests();
        f.supervision.tick();
        QCOMPARE(f.requests(), asked);
        f.bridge.unplug(d);
        f.supervision.tick();
        QCOMPARE(f.supervision.state(), State::Searching);
        QCOMPARE(f.host.statePanel, QStringLiteral(" Датчик отключен..."));
        f.bridge.plug(d);
        f.supervision.tick();
        QCOMPARE(f.supervision.state(), State::Running);
        QCOMPARE(f.host.nominalPanel, QStringLiteral("50"));
    }

    void noSensorShowsDisconnected()
    {
        Fixture f;
        f.begin();
        QCOMPARE(f.host.nominalPanel, QString());
        QCOMPARE(f.host.statePanel, QStringLiteral(" Датчик отключен..."));
        QVERIFY(f.host.log.isEmpty());
        QCOMPARE(f.supervision.state(), State::Searching);
    }

    // Only a bridge whose serial number reads as a positive number is taken.
    void choosesFirstPositiveSerial_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("letters") << QByteArray("ABC");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("negative") << QByteArray("-3");
    }
    void choosesFirstPositiveSerial()
    {
        QFETCH(QByteArray, first);
        Fixture f;
        SimDevice& other = f.bridge.addDevice(first);
        SimDevice& sensor = f.bridge.addDevice("12", f.sensor);
        qint32 index = -1;
        QVERIFY(f.supervision.FindDevice(index));
        QCOMPARE(index, 1);
        f.begin();
        QVERIFY(sensor.open);
        QVERIFY(!other.open);
        QCOMPARE(f.host.nominalPanel, QStringLiteral("50"));
    }

    void setUpFailures_data()
    {
        QTest::addColumn<quint32>("nominal");
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("nominalFault");
        QTest::addColumn<QString>("text");
        const QString nominalFailed = QStringLiteral(" Ошибка запроса номинала датчика.");
        QTest::newRow("decimal point 5")
            << 50u << 5 << int(Fault::None) << " Ошибка запроса положения десятичной точки.";
        QTest::newRow("decimal point 4 is fine") << 50u << 4 << int(Fault::None) << "";
        QTest::newRow("nominal check value wrong") << 50u << 2 << int(Fault::WrongCRC) << nominalFailed;
        QTest::newRow("nominal not answered") << 50u << 2 << int(Fault::NoReply) << nominalFailed;
        // The station works with a signed nominal: 4294967295 would be -1 there.
        QTest::newRow("nominal 4294967295") << 4294967295u << 2 << int(Fault::None) << nominalFailed;
        QTest::newRow("nominal 2147483648") << 2147483648u << 2 << int(Fault::None) << nominalFailed;
        QTest::newRow("nominal 0") << 0u << 2 << int(Fault::None) << nominalFailed;
        QTest::newRow("nominal 1 is fine") << 1u << 2 << int(Fault::None) << "";
        QTest::newRow("nominal 2147483647 is fine") << 2147483647u << 2 << int(Fault::None) << "";
    }
    void setUpFailures()
    {
        QFETCH(quint32, nominal);
        QFETCH(int, point);
        QFETCH(int, nominalFault);
        QFETCH(QString, text);
        Fixture f;
        f.sensor->setNominal(nominal);
        f.sensor->setDecimalPoint(quint32(point));
        f.sensor->setReplyFault(Fault(nominalFault), -1, CMD_GET_NOMINAL);
        f.bridge.addDevice("12", f.sensor);
        f.begin();
        if (text.isEmpty()) {
            QVERIFY(f.host.running);
            QCOMPARE(f.host.nominalPanel, QString::number(nominal));
            QCOMPARE(f.host.statePanel, QString());
            return;
        }
        QCOMPARE(f.host.statePanel, text);
        QCOMPARE(f.host.nominalPanel, QString());
        QVERIFY(f.host.log.isEmpty()); // the station is neither shown a nominal nor started
        QVERIFY(!f.sensor->streaming());
        QCOMPARE(f.supervision.state(), State::SetUpFailed);
        QVERIFY(f.dm().USBX->IsOpen()); // the bridge stays open after a set-up failure
    }

    // After a failed set-up the sensor is left alone until it has been unplugged and found again.
    void failedSetUpWaitsForReplug()
    {
        Fixture f;
        f.sensor->setDecimalPoint(7);
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.begin();
        const int asked = f.requests();
        QVERIFY(asked >= 3);
        for (int i = 0; i < 3; ++i)
            f.supervision.tick();
        QCOMPARE(f.requests(), asked);
        QCOMPARE(f.host.statePanel, QStringLiteral(" Ошибка запроса положения десятичной точки."));

        f.bridge.unplug(d);
        f.supervision.tick();
        QCOMPARE(f.host.statePanel, QStringLiteral(" Датчик отключен..."));
        QCOMPARE(f.supervision.state(), State::Searching);
        QVERIFY(!f.dm().USBX->IsOpen());

        f.sensor->setDecimalPoint(1);
        f.bridge.plug(d);
        f.supervision.tick();
        QVERIFY(f.requests() > asked);
        QCOMPARE(f.host.log, (QStringList{"stop", "nominal 50", "start 50 1, sensor in dialog",
                                          "zero, sensor streaming"}));
    }

    void handshakeFailureNamesTheIndex()
    {
        Fixture f;
        f.sensor->setReplyFault(Fault::NoReply);
        f.bridge.addDevice("12", f.sensor);
        f.begin();
        QCOMPARE(f.host.statePanel, QStringLiteral(" Не удалось войти в диалоговый режим устройства: <0>"));
        QVERIFY(!f.host.running);
    }

    void unplugStopsTheStation()
    {
        Fixture f;
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.begin();
        QVERIFY(f.host.running);
        f.bridge.unplug(d);
        f.supervision.tick();
        QCOMPARE(f.host.statePanel, QStringLiteral(" Датчик отключен..."));
        QCOMPARE(f.host.nominalPanel, QString());
        QVERIFY(!f.host.running);
        QVERIFY(!f.dm().USBX->IsOpen());

        f.supervision.tick(); // the next tick searches again: nothing there
        QCOMPARE(f.host.statePanel, QStringLiteral(" Датчик отключен..."));
        f.bridge.plug(d);
        f.supervision.tick();
        QVERIFY(f.host.running);
        QCOMPARE(f.host.nominalPanel, QStringLiteral("50"));
    }

    // The probe asks about index 0, whichever device was opened: with another bridge in front, losing
    // the sensor goes unnoticed.
    void probeAsksIndexZero()
    {
        Fixture f;
        f.bridge.addDevice("ABC");
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.begin();
        QVERIFY(f.host.running);
        f.bridge.resetCalls();
        f.bridge.unplug(d);
        f.supervision.tick();
        QCOMPARE(f.bridge.callLog().size(), std::size_t(1));
        QCOMPARE(f.bridge.callLog()[0].op, Op::GetProductString);
        QCOMPARE(f.bridge.callLog()[0].a, 0u);
        QVERIFY(f.host.running);
        QCOMPARE(f.host.statePanel, QString());
    }

    // A bridge error ends the tick and reaches the caller; the next tick starts afresh.
    void bridgeErrorEndsTheTick()
    {
        Fixture f;
        f.bridge.addDevice("12", f.sensor);
        f.bridge.failCall(Op::GetNumDevices, SI_DEVICE_IO_FAILED, 1);
        f.supervision.start();
        try {
            f.supervision.tick();
            QFAIL("no EUSBXError");
        } catch (const EUSBXError& e) {
            QCOMPARE(e.text(), QStringLiteral("Ошибка при вызове SI_GetNumDevices (SI_DEVICE_IO_FAILED)"));
        }
        QVERIFY(!f.host.running);
        f.supervision.tick();
        QVERIFY(f.host.running);
    }

    void openFailureAsksToEnd()
    {
        Fixture f;
        f.bridge.addDevice("12", f.sensor);
        f.bridge.failCall(Op::Open, SI_DEVICE_IO_FAILED, 1);
        QSignalSpy terminate(&f.dm(), &TDM::terminateRequested);
        f.begin();
        QCOMPARE(terminate.count(), 1);
        QCOMPARE(f.prompts.texts(), QStringList{"Не удается установить связь со стационарным датчиком."});
        QVERIFY(f.host.log.isEmpty());
    }

    // Once the window has closed, a set-up under way stops after its exchange and ticks do nothing.
    void closedSupervisionDoesNothing()
    {
        Fixture f;
        SimDevice& d = f.bridge.addDevice("12", f.sensor);
        f.supervision.start();
        f.bridge.onCall(Op::Write, 2, [&] { f.supervision.close(); }); // during the nominal request
        f.supervision.tick();
        QCOMPARE(f.supervision.state(), State::Closed);
        QCOMPARE(f.sensor->framesReceived(CMD_GET_POINT), 0);
        QVERIFY(f.host.log.isEmpty());

        const int calls = f.bridge.totalCalls();
        f.bridge.unplug(d);
        f.supervision.tick();
        f.supervision.start();
        QCOMPARE(f.bridge.totalCalls(), calls);
        QVERIFY(f.host.log.isEmpty());
        QCOMPARE(f.supervision.state(), State::Closed);
    }

    void nominalText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<quint32>("nominal");
        QTest::addColumn<bool>("newtonMetres");
        QTest::addColumn<QString>("text");
        for (const auto& [tag, locale] : separatorLocales()) {
            QTest::addRow("%s, Нм", tag) << locale << 100u << true << "  100 Нм";
            QTest::addRow("%s, кгсм", tag) << locale << 100u << false << inLocale("  10.20 кгсм", locale);
            QTest::addRow("%s, large, Нм", tag) << locale << 2147483647u << true << "  2147483647 Нм";
        }
    }
    void nominalText()
    {
        QFETCH(QLocale, locale);
        QFETCH(quint32, nominal);
        QFETCH(bool, newtonMetres);
        QFETCH(QString, text);
        const LocaleScope scope(locale);
        QCOMPARE(Supervision::nominalText(nominal, newtonMetres, 0.10197162f), text);
    }

    // A bridge this user may not open is no sensor to the search. While nothing qualifies, the
    // library's note on it takes the state panel; the plain state comes back when the note goes, and
    // a sensor found is set up as ever.
    void accessProblemShownWhileNothingQualifies()
    {
        // The simulated bus behind a library that has a note on access.
        struct NotedBridge final : BridgeLibrary
        {
            explicit NotedBridge(SimBridge& bus) : sim(bus) {}
            SimBridge& sim;
            QString note;

            qint32 GetNumDevices(quint32* n) override { return sim.GetNumDevices(n); }
            qint32 GetProductString(quint32 i, char* b, quint32 f) override
            {
                return sim.GetProductString(i, b, f);
            }
            qint32 Open(quint32 i, SiHandle* h) override { return sim.Open(i, h); }
            qint32 Close(SiHandle h) override { return sim.Close(h); }
            qint32 Read(SiHandle h, void* b, quint32 n, quint32* r) override { return sim.Read(h, b, n, r); }
            qint32 Write(SiHandle h, const void* b, quint32 n, quint32* w) override
            {
                return sim.Write(h, b, n, w);
            }
            qint32 FlushBuffers(SiHandle h, quint8 t, quint8 r) override { return sim.FlushBuffers(h, t, r); }
            qint32 SetTimeouts(quint32 r, quint32 w) override { return sim.SetTimeouts(r, w); }
            qint32 GetTimeouts(quint32* r, quint32* w) override { return sim.GetTimeouts(r, w); }
            qint32 CheckRXQueue(SiHandle h, quint32* n, quint32* s) override
            {
                return sim.CheckRXQueue(h, n, s);
            }
            qint32 SetBaudRate(SiHandle h, quint32 b) override { return sim.SetBaudRate(h, b); }
            qint32 SetLineControl(SiHandle h, quint16 l) override { return sim.SetLineControl(h, l); }
            qint32 SetFlowControl(SiHandle h, quint8 cts, quint8 rts, quint8 dtr, quint8 dsr, quint8 dcd,
                                  bool x) override
            {
                return sim.SetFlowControl(h, cts, rts, dtr, dsr, dcd, x);
            }
            qint32 GetPartNumber(SiHandle h, quint8* p) override { return sim.GetPartNumber(h, p); }
            QString accessProblem() const override { return note; }
        };
        const QString note = QStringLiteral(" Нет доступа к датчику: нужно правило udev");
        Fixture f;
        f.bridge.addDevice("ABC"); // a bridge, but not a sensor
        NotedBridge library(f.bridge);
        library.note = note;
        TDM dm(library, f.prompts, f.clock, f.iniPath());
        Recorder host;
        host.sensor = f.sensor.get();
        Supervision supervision(dm, host);
        supervision.start();
        supervision.tick();
        QCOMPARE(host.statePanel, note);

        library.note.clear();
        supervision.tick();
        QCOMPARE(host.statePanel, QStringLiteral(" Датчик отключен..."));

        library.note = note;
        f.bridge.addDevice("12", f.sensor);
        supervision.tick();
        QVERIFY(host.running);
        QCOMPARE(host.statePanel, QString());
        QCOMPARE(host.nominalPanel, QStringLiteral("50"));
        supervision.tick(); // running: the tick only probes
        QCOMPARE(host.statePanel, QString());
        QVERIFY(f.prompts.texts().isEmpty());
    }
};
