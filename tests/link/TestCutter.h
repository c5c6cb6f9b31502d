#pragma once

#include "link/SampleCutter.h"
#include "tests/support/SimRig.h"

#include <QRegularExpression>
#include <QTest>
#include <random>

namespace {

// Bytes that have arrived, as the bridge's receive queue shows them.
struct QueueSource
{
    QByteArray bytes;
    int reads = 0;

    qint32 RxQueueCount() const { return qint32(bytes.size()); }
    quint32 Read(void* out, quint32 n)
    {
        ++reads;
        const auto got = quint32(qMin<qsizetype>(n, bytes.size()));
        memcpy(out, bytes.constData(), got);
        bytes.remove(0, got);
        return got;
    }
};

QList<int> drainAll(SampleCutter& cutter, QueueSource& source)
{
    QList<int> samples;
    cutter.drain(source, [&](qint16 s) { samples << s; });
    return samples;
}

} // namespace

class TestCutter : public QObject
{
    Q_OBJECT

private slots:
    void streams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<QByteArray>("left");

        QTest::newRow("stray bytes before a packet")
            << QByteArray::fromHex("3412FE7856") << QList<int>{22136} << QByteArray();
        QTest::newRow("marker with one value byte")
            << QByteArray::fromHex("FE34") << QList<int>{} << QByteArray::fromHex("FE34");
        QTest::newRow("minus one") << QByteArray::fromHex("FEFFFF") << QList<int>{-1} << QByteArray();
        QTest::newRow("extremes") << QByteArray::fromHex("FE0080FEFF7F") << QList<int>{-32768, 32767}
                                  << QByteArray();
        QTest::newRow("value byte FE in step")
            << QByteArray::fromHex("FEFEFEFE0100") << QList<int>{-258, 1} << QByteArray();
        QTest::newRow("out of step meets FE in a value")
            << QByteArray::fromHex("00FE34FEFE0000") << QList<int>{-460, 0} << QByteArray();
        QTest::newRow("lost byte resynchronises")
            << QByteArray::fromHex("FE01FE0200FE0300") << QList<int>{-511, 3} << QByteArray();
        QTest::newRow("two bytes left over")
            << QByteArray::fromHex("FE0100FE02") << QList<int>{1} << QByteArray::fromHex("FE02");
        QTest::newRow("late marker needs both value bytes")
            << QByteArray::fromHex("0000FE0102") << QList<int>{513} << QByteArray();
        QTest::newRow("nothing") << QByteArray() << QList<int>{} << QByteArray();
        QTest::newRow("noise only") << QByteArray::fromHex("0102030405") << QList<int>{}
                                    << QByteArray::fromHex("0405");
    }
    void streams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<int>, samples);
        QFETCH(QByteArray, left);

        QueueSource bulk{stream};
        SampleCutter cutter;
        QCOMPARE(drainAll(cutter, bulk), samples);
        QCOMPARE(bulk.bytes, left);

        QueueSource literal{stream};
        QList<int> literalSamples;
        drainByteByByte(literal, [&](qint16 s) { literalSamples << s; });
        QCOMPARE(literalSamples, samples);
        QCOMPARE(literal.bytes, left);
    }

    // Random streams, random arrival: the bulk reader and the rule as worded see the same samples in
    // the same order and leave the same bytes waiting after every tick.
    void bulkEqualsByteByByte()
    {
        std::mt19937 rng(20261214);
        for (int round = 0; round < 2000; ++round) {
            std::uniform_int_distribution<int> len(0, 200);
            std::bernoulli_distribution marker(0.4);
            std::uniform_int_distribution<int> byte(0, 255);
            QByteArray stream;
            const int n = len(rng);
            for (int i = 0; i < n; ++i)
                stream.append(char(marker(rng) ? 0xFE : byte(rng)));

            QueueSource bulk, literal;
            SampleCutter cutter;
            QList<int> a, b;
            for (int pos = 0; pos < stream.size() || !bulk.bytes.isEmpty();) {
                const int chunk = std::uniform_int_distribution<int>(0, 12)(rng);
                const QByteArray arrived = stream.mid(pos, chunk);
                pos += chunk;
                bulk.bytes += arrived;
                literal.bytes += arrived;
                cutter.drain(bulk, [&](qint16 s) { a << s; });
                drainByteByByte(literal, [&](qint16 s) { b << s; });
                QCOMPARE(a, b);
                QCOMPARE(bulk.bytes, literal.bytes);
                if (pos >= stream.size() && bulk.bytes.size() < 3)
                    break;
            }
        }
    }

    // A sink that throws ends the tick; the samples after it come at the next tick, in order, as if
    // their bytes had stayed in the bridge.
    void throwingSinkLosesNothing()
    {
        const QByteArray stream = QByteArray::fromHex("FE0100 00 FE0200 FE0300 FE0400 FE05");
        QueueSource source{stream};
        SampleCutter cutter;
        QList<int> seen;
        bool threw = false;
        try {
            cutter.drain(source, [&](qint16 s) {
                seen << s;
                if (s == 2)
                    throw std::runtime_error("conversion error");
            });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(seen, (QList<int>{1, 2}));
        source.bytes += QByteArray::fromHex("00"); // the rest of the last packet arrives
        cutter.drain(source, [&](qint16 s) { seen << s; });
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(source.bytes.isEmpty());
    }

    // At the line rate a tick drains thousands of packets in a handful of library calls.
    void lineRateTickTakesFewCalls()
    {
        SimRig rig;
        rig.openSensor();
        rig.sensor->setLoadNm(12.34);
        for (int i = 0; i < 3; ++i)
            rig.dm().Send(CMD_DIALOG_MODE, 1);
        SampleCutter cutter;
        cutter.drain(*rig.dm().USBX, [](qint16) {}); // what came during the pause after the last send
        rig.clock.advanceMs(200);
        rig.bridge.resetCalls();

        int packets = 0;
        bool allValues = true;
        cutter.drain(*rig.dm().USBX, [&](qint16 s) {
            ++packets;
            allValues &= s == 1234;
        });
        QVERIFY2(packets >= 3029 && packets <= 3031, qPrintable(QString::number(packets)));
        QVERIFY(allValues);
        QVERIFY(rig.bridge.totalCalls() <= 3);
    }

    // The chip's receive buffer overruns while nobody reads it: the bytes that do not fit are lost, the
    // buffer breaking off wherever it was full, in a packet or between two, and the bridge reports the
    // overrun until the queue is flushed. The cutter throws away what was waiting, flushes, and cuts
    // the sensor's own samples again from the next packet on: no value made of two packets' bytes
    // gets through. Each episode is counted and logged once.
    void receiveQueueOverrun_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::newRow("breaks off between packets") << 3000;
        QTest::newRow("breaks off after a marker") << 3001;
        QTest::newRow("breaks off after a marker and a value byte") << 3002;
        QTest::newRow("the chip's own buffer") << int(ByteQueue().capacity());
    }
    void receiveQueueOverrun()
    {
        QFETCH(int, capacity);
        const QRegularExpression logLine(QStringLiteral("receive queue overrun"));
        QTest::failOnWarning(logLine); // beyond the one line of each episode expected below

        SimRig rig;
        SimDevice& device = rig.openSensor();
        device.rx = ByteQueue(std::size_t(capacity));
        rig.sensor->setLoadNm(12.34);
        for (int i = 0; i < 3; ++i)
            rig.dm().Send(CMD_DIALOG_MODE, 1);
        TUSBXpress& usbx = *rig.dm().USBX;
        SampleCutter cutter;
        QList<int> samples;
        const auto tick = [&](int ms) {
            rig.clock.advanceMs(ms);
            return cutter.drain(usbx, [&](qint16 s) { samples << s; });
        };
        // Long enough for the queue to fill several times over.
        const int stallMs =
            3 * int(double(capacity) / 3 / rig.sensor->config().packetsPerSecond * 1000) + 100;

        for (int episode = 1; episode <= 2; ++episode) {
            QVERIFY(tick(10) > 0);
            usbx.RxQueueCount();
            QCOMPARE(usbx.RxQueueStatus() & SI_RX_OVERRUN, 0u);

            rig.clock.advanceMs(stallMs);
            QCOMPARE(usbx.RxQueueCount(), capacity);
            QCOMPARE(usbx.RxQueueStatus() & SI_RX_OVERRUN, SI_RX_OVERRUN);
            QCOMPARE(usbx.RxQueueStatus() & SI_RX_OVERRUN, SI_RX_OVERRUN); // still, until flushed

            QTest::ignoreMessage(QtWarningMsg, logLine);
            QCOMPARE(tick(0), 0);
            QCOMPARE(cutter.overruns(), episode);
            QCOMPARE(usbx.RxQueueCount(), 0);
            QCOMPARE(usbx.RxQueueStatus() & SI_RX_OVERRUN, 0u);

            // Every packet sent after the flush comes through, and only those.
            const qint64 before = rig.sensor->packetsProduced();
            const qsizetype seen = samples.size();
            for (int i = 0; i < 3; ++i)
                tick(20);
            QCOMPARE(qint64(samples.size() - seen), rig.sensor->packetsProduced() - before);
            QCOMPARE(cutter.overruns(), episode);
        }
        QCOMPARE(samples.count(1234), samples.size());
    }

    // The sensor's stream with stray bytes: every real packet still gets through.
    void strayBytesInTheLiveStream()
    {
        SimRig rig;
        rig.openSensor();
        rig.sensor->setPacketsPerSecond(1000);
        rig.sensor->setLoadNm(1.0);
        for (int i = 0; i < 3; ++i)
            rig.dm().Send(CMD_DIALOG_MODE, 1);
        SampleCutter cutter;
        cutter.drain(*rig.dm().USBX, [](qint16) {});
        QList<int> samples;
        rig.clock.advanceMs(10);
        cutter.drain(*rig.dm().USBX, [&](qint16 s) { samples << s; });
        rig.sensor->injectStreamBytes(QByteArray::fromHex("0011"));
        rig.clock.advanceMs(10);
        cutter.drain(*rig.dm().USBX, [&](qint16 s) { samples << s; });
        QCOMPARE(samples.size(), 20);
        QCOMPARE(samples.count(100), 20);
    }
};
