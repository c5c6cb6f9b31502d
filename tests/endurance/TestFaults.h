#pragma once

#include "app/Main.h"
#include "station/FrameTst.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/SimRig.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <random>

using Op = SimBridge::Op;

// Faults of the sensor and the bridge at the worst moments. After each, the journal is intact, nothing
// escaped the event loop (errors went to the error box), and the supervision sets the sensor up again.
class TestFaults : public QObject
{
    Q_OBJECT

    struct Bench : SimRig
    {
        std::unique_ptr<TFormMain> form;
        SimDevice* device = nullptr;

        Bench()
        {
            device = &bridge.addDevice("12", sensor);
            form = std::make_unique<TFormMain>(dm(), prompts);
        }
        TFrmTst& st() { return *form->FrmTst1; }
        QString state() const { return form->panel(1)->text(); }
        bool running() const { return form->FrmTst1->bbSetZero->isEnabled(); }
        void tick() { form->TimerCheckTimer(); }
        // A polling tick as the timer runs it: through the error box.
        void poll()
        {
            clock.advanceMs(200);
            QMetaObject::invokeMethod(form->FrmTst1->TimerOpros, "timeout", Qt::DirectConnection);
        }
        // A timer's tick as the timer runs it: through the error box.
        static void fire(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }
        // One tightening as the sensor streams it: `peak` Nm above the zero for a few polls, back to
        // rest, and the pause over, with the display refreshed every poll as its timer would.
        void tighten(double peak)
        {
            for (const double load : {1.0 + peak, 1.0}) {
                sensor->setLoadNm(load);
                for (int i = 0; i < (load > 1 ? 3 : 8); ++i) {
                    poll();
                    fire(st().TimerShow);
                    fire(st().TimerFix);
                }
            }
        }
        // Shows the main window (its first supervision tick runs) and puts rows into the journal,
        // which set-up starts empty.
        void show()
        {
            form->show();
            for (const char* v : {"21", "22", "23"})
                st().station().journal().append(QString::fromLatin1(v));
        }
        QStringList journal() const
        {
            QStringList out;
            for (const auto& r : form->FrmTst1->station().journal().rows())
                out << r.key + "=" + r.value;
            return out;
        }
    };

private slots:
    // A setting that does not parse raises its error in the timers' work while the sensor streams. The
    // error box runs its own event loop, in which the timers go on: the readouts follow the sensor, every
    // tightening is recorded once, and the one error is not stacked box on box.
    void errorsWhileStreaming_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("upper limit 4O") << "edHiBorder"
                                        << "4O";
        QTest::newRow("lower limit abc") << "edLoBorder"
                                         << "abc";
        QTest::newRow("pause 1OOO") << "edFxPause"
                                    << "1OOO";
    }
    void errorsWhileStreaming()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        const LocaleScope c(QLocale::c());
        Bench b;
        b.sensor->setLoadNm(1.0);
        b.show();
        QVERIFY(b.running());
        b.st().edFxBorder->setText("5");
        b.st().edFxPause->setText("1000");
        b.st().findChild<QLineEdit*>(box)->setText(text);
        const qsizetype rowsBefore = b.journal().size();

        int boxes = 0;
        QStringList readoutsWhileShown;
        b.prompts.whileErrorShown = [&](const QString&) {
            if (++boxes > 1)
                return;
            // The operator leaves the box up for two tightenings.
            b.tighten(30);
            readoutsWhileShown << b.st().lbValueMax->text();
            b.sensor->setLoadNm(13.0);
            b.poll();
            b.st().PShowValues();
            readoutsWhileShown << b.st().lbValueCur->text();
            b.sensor->setLoadNm(1.0);
            b.tighten(20);
        };
        b.tighten(25);
        QTRY_VERIFY(boxes >= 1);
        b.tighten(15);
        QTest::qWait(50);

        QCOMPARE(b.journal().size() - rowsBefore, 4);
        QCOMPARE(readoutsWhileShown, (QStringList{"30.00", "12.00"}));
        QCOMPARE(b.prompts.maxErrorDepth, 1);
        QVERIFY2(boxes <= 4, qPrintable(QString::number(boxes)));
        QVERIFY(b.prompts.shown.first().text.contains(text));
    }

    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("unplug during the handshake") << 0;
        QTest::newRow("unplug while a request waits") << 1;
        QTest::newRow("unplug while streaming") << 2;
        QTest::newRow("unplug during zeroing") << 3;
        QTest::newRow("read fails inside a polling tick") << 4;
        QTest::newRow("garbage bursts in the stream") << 5;
        QTest::newRow("a reply that never comes") << 6;
    }
    void faults()
    {
        QFETCH(int, fault);
        const LocaleScope c(QLocale::c());
        Bench b;
        b.sensor->setLoadNm(1.0);

        switch (fault) {
        case 0: // the second write is the handshake's second try: the device is gone by then
            b.sensor->setReplyFault(SimSensor::ReplyFault::NoReply, 1);
            b.bridge.onCall(Op::Write, 2, [&] { b.bridge.unplug(*b.device); });
            b.show();
            break;
        case 1: // the nominal request is written, then the device goes while its reply is awaited
            b.bridge.onCall(Op::Write, 2, [&] {
                b.bridge.onCall(Op::CheckRXQueue, 1, [&] { b.bridge.unplug(*b.device); });
            });
            b.show();
            QCOMPARE(b.state(), QStringLiteral(" Ошибка запроса номинала датчика."));
            break;
        case 2:
            b.show();
            QVERIFY(b.running());
            b.poll();
            b.bridge.unplug(*b.device);
            b.poll();
            break;
        case 3:
            b.show();
            b.bridge.onCall(Op::Write, 2, [&] { b.bridge.unplug(*b.device); });
            b.st().bbSetZero->click();
            QCOMPARE(b.prompts.shown.size(), 1); // the failed send, in the error box
            QVERIFY(!QApplication::overrideCursor());
            break;
        case 4: {
            b.show();
            b.st().TimerOprosTimer(); // drain what came with the set-up
            const qint64 before = b.st().station().SamplesReceived;
            const qint64 producedBefore = b.sensor->packetsProduced();
            b.bridge.failCall(Op::Read, SI_READ_ERROR, 1);
            b.poll();
            // Shown after the tick, once the event loop turns.
            QTRY_COMPARE(b.prompts.shown.size(), 1);
            b.poll();
            // Nothing lost, nothing twice: the failed tick's packets come with the next one.
            QCOMPARE(b.st().station().SamplesReceived - before, b.sensor->packetsProduced() - producedBefore);
            break;
        }
        case 5: {
            b.show();
            b.sensor->setLoadNm(3.0); // 2 Nm above the zero taken at set-up
            std::mt19937 rng(5);
            for (int i = 0; i < 20; ++i) {
                QByteArray garbage(int(rng() % 700), '\0');
                for (auto& ch : garbage)
                    ch = char(rng());
                b.sensor->injectStreamBytes(garbage);
                b.poll();
            }
            b.poll();
            b.st().PShowValues();
            QCOMPARE(b.st().lbValueCur->text(), QStringLiteral("2.00")); // in step again, real values
            break;
        }
        case 6:
            b.sensor->setReplyFault(SimSensor::ReplyFault::NoReply, 1, CMD_GET_POINT);
            b.show();
            QCOMPARE(b.state(), QStringLiteral(" Ошибка запроса положения десятичной точки."));
            break;
        }

        const QStringList journal{"1=21", "2=22", "3=23"};
        QCOMPARE(b.journal(), journal);
        // Whatever happened, unplugging and plugging the sensor in brings it back.
        if (b.device->plugged)
            b.bridge.unplug(*b.device);
        b.tick();
        QVERIFY(!b.running());
        QCOMPARE(b.state(), QStringLiteral(" Датчик отключен..."));
        b.sensor->setReplyFault(SimSensor::ReplyFault::None);
        b.bridge.clearFailures();
        b.bridge.plug(*b.device);
        b.tick();
        QVERIFY(b.running());
        QCOMPARE(b.state(), QString());
        b.poll();
        b.st().PShowValues();
        QCOMPARE(b.st().lbValueCur->text(), QStringLiteral("0.00")); // zeroed at set-up, streaming
        QCOMPARE(b.journal(), journal);
    }
};
