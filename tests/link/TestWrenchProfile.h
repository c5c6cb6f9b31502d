#pragma once

#include "common/Clock.h"
#include "link/sim/DemoRig.h"
#include "link/sim/WrenchProfile.h"
#include "station/core/PeakDetection.h"

#include <QTest>
#include <cmath>
#include <vector>

// The simulated torque tools: where a click wrench releases and an indicating one reads its target,
// as the station's rules find them in what the sensor sees.
class TestWrenchProfile : public QObject
{
    Q_OBJECT

    static qint64 sampleNs(qint64 k) { return qint64(double(k) * 1e9 / kSamplesPerSecond); }

    // One cycle's measurement at the line rate, as the station collects it: from the first sample past
    // `threshold` until the tool is let go (below half of it, so that the noise about the threshold
    // does not end it, as the station's pause does not), the offset of the unloaded sensor taken off.
    struct Cycle
    {
        std::vector<float> samples;
        double followThrough = 0; // the top of the cycle's follow-through, asked during it
    };
    static Cycle nextCycle(WrenchProfile& w, qint64& k, double threshold, double offset)
    {
        Cycle c;
        for (; c.samples.empty() || c.samples.back() > threshold / 2; ++k) {
            const double torque = w.torqueAt(sampleNs(k)) - offset;
            if (torque > threshold || !c.samples.empty()) {
                if (c.samples.empty())
                    c.followThrough = w.followThroughNm();
                c.samples.push_back(float(torque));
            }
        }
        return c;
    }

private slots:
    void cycles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("error");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("noiseNm");
        const int click = int(WrenchProfile::Kind::Click);
        const int indicating = int(WrenchProfile::Kind::Indicating);
        // The line's 50 Nm sensor, and for the small tool a 10 Nm one with a fifth of its noise.
        QTest::newRow("click, 40 Nm, reads 1.2 % high") << click << 40.0 << 0.012 << 1u << 0.02;
        QTest::newRow("click, 40 Nm, reads 3 % low") << click << 40.0 << -0.03 << 2u << 0.02;
        QTest::newRow("click, 20 Nm, exact") << click << 20.0 << 0.0 << 3u << 0.02;
        QTest::newRow("click, 8 Nm, reads 2 % high") << click << 8.0 << 0.02 << 4u << 0.004;
        QTest::newRow("indicating, 40 Nm, reads 1.2 % high") << indicating << 40.0 << 0.012 << 5u << 0.02;
        QTest::newRow("indicating, 8 Nm, reads 2 % low") << indicating << 8.0 << -0.02 << 6u << 0.004;
    }

    // Five cycles of each tool: R = target / (1 + e) is what "Первый пик" finds for a click wrench,
    // below the follow-through "Пик" finds; an indicating wrench gives R in both.
    void cycles()
    {
        QFETCH(int, kind);
        QFETCH(double, target);
        QFETCH(double, error);
        QFETCH(quint32, seed);
        QFETCH(double, noiseNm);
        const bool click = WrenchProfile::Kind(kind) == WrenchProfile::Kind::Click;
        WrenchProfile::Shape shape;
        shape.noiseNm = noiseNm;
        WrenchProfile w(seed, shape);
        w.play(WrenchProfile::Kind(kind), target, error);
        const double r = target / (1 + error);
        QCOMPARE(w.releaseNm(), r);
        QCOMPARE(w.targetNm(), target);
        // Five standard deviations of the noise: the highest of some thousand noisy samples is taken.
        const double noise = 5 * shape.noiseNm;

        qint64 k = 0;
        for (int cycle = 1; cycle <= 5; ++cycle) {
            // A threshold where 2 % of the torque is eight times the noise or more: below that the noise
            // itself falls by the share now and then.
            const Cycle c = nextCycle(w, k, 0.4 * target, shape.offsetNm);
            QCOMPARE(w.cyclesStarted(), cycle);
            const PeakPick first =
                pickPeak(MeasureMode::FirstPeak, c.samples.data(), qsizetype(c.samples.size()), false);
            const PeakPick peak =
                pickPeak(MeasureMode::Peak, c.samples.data(), qsizetype(c.samples.size()), false);
            QVERIFY2(std::fabs(first.value - r) <= noise, qPrintable(QString::number(first.value - r)));
            if (click) {
                QVERIFY(first.click);
                // The follow-through rises 4 to 12 % above R.
                QVERIFY(c.followThrough >= r * 1.04 - 1e-9 && c.followThrough <= r * 1.12 + 1e-9);
                QVERIFY2(std::fabs(peak.value - c.followThrough) <= noise,
                         qPrintable(QString::number(peak.value - c.followThrough)));
                QVERIFY(first.value < c.followThrough - 0.03 * r);
                // The click's fall: at least 10 % of R within a few milliseconds of it.
                const qsizetype within = samplesInMs(5);
                QVERIFY(c.samples[std::size_t(first.index + within)] <= r * 0.9 + noise);
            } else {
                QVERIFY2(std::fabs(peak.value - r) <= noise, qPrintable(QString::number(peak.value - r)));
            }
        }
    }

    // The same seed plays the same cycles; another seed other ones; play() starts anew from its rest.
    void deterministic()
    {
        WrenchProfile a(7);
        WrenchProfile b(7);
        WrenchProfile c(8);
        for (WrenchProfile* w : {&a, &b, &c})
            w->play(WrenchProfile::Kind::Click, 40, 0.012);
        int differ = 0;
        for (qint64 k = 0; k < 200000; k += 7) {
            const double ta = a.torqueAt(sampleNs(k));
            QCOMPARE(b.torqueAt(sampleNs(k)), ta);
            differ += std::fabs(c.torqueAt(sampleNs(k)) - ta) > 1;
        }
        QVERIFY(differ > 100);

        // Resting before anything is played, and for the rest after play() at whatever time.
        WrenchProfile idle(3);
        WrenchProfile::Shape shape;
        for (qint64 t : {qint64(0), qint64(5e9)})
            QVERIFY(std::fabs(idle.torqueAt(t) - shape.offsetNm) < 5 * shape.noiseNm);
        QVERIFY(idle.restingAt(qint64(6e9)));
        idle.play(WrenchProfile::Kind::Indicating, 40, 0);
        QCOMPARE(idle.cyclesStarted(), 0);
        const qint64 from = qint64(10e9);
        QVERIFY(std::fabs(idle.torqueAt(from) - shape.offsetNm) < 5 * shape.noiseNm);
        QCOMPARE(idle.cyclesStarted(), 1);
        QVERIFY(idle.restingAt(from + qint64(shape.restSeconds * 1e9) - 1000));
        QVERIFY(!idle.restingAt(from + qint64(shape.restSeconds * 1e9) + 1000));
    }

    // The demo bench switches its sensor between a tool and the shift's tightenings.
    void demoRigSwitches()
    {
        ManualClock clock;
        DemoRig rig(clock, 5);
        rig.playWrench(WrenchProfile::Kind::Click, 30);
        const double r = 30 / 1.012; // the default error
        QCOMPARE(rig.wrench.releaseNm(), r);
        // What the sensor reads (two decimals, not zeroed) over eight seconds, a millisecond apart.
        double highest = 0;
        for (int ms = 0; ms < 8000; ++ms) {
            clock.advanceMs(1);
            highest = std::max(highest, rig.sensor->rawNow() / 100.0);
        }
        QVERIFY(rig.wrench.cyclesStarted() >= 2);
        // The follow-through is the highest: 4 to 12 % past the release, with the sensor's offset.
        QVERIFY2(highest > r * 1.04 && highest < r * 1.12 + 0.5, qPrintable(QString::number(highest)));

        rig.playBench();
        const int wrenchCycles = rig.wrench.cyclesStarted();
        const int benchCycles = rig.profile.cyclesStarted();
        for (int s = 0; s < 60; ++s) {
            clock.advanceMs(1000);
            rig.sensor->rawNow();
        }
        QCOMPARE(rig.wrench.cyclesStarted(), wrenchCycles);
        QVERIFY(rig.profile.cyclesStarted() > benchCycles + 5);
    }
};
