#pragma once

#include "station/core/PeakDetection.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cmath>

// The value a record gives in "Пик" and "Первый пик", on recorded shapes made by small generators.
class TestPeakDetection : public QObject
{
    Q_OBJECT

    // A record built piece by piece: each piece runs from the last sample to a torque in so many
    // samples. `top` remembers the sample the first peak must be taken from.
    struct Record
    {
        QList<float> samples;
        qsizetype top = -1;

        explicit Record(float from = 5) { samples << from; }
        float last() const { return samples.back(); }
        Record& to(float torque, int count)
        {
            const float from = last();
            for (int i = 1; i <= count; ++i)
                samples << from + (torque - from) * float(i) / float(count);
            return *this;
        }
        Record& hold(int count)
        {
            for (int i = 0; i < count; ++i)
                samples << last();
            return *this;
        }
        Record& markTop()
        {
            top = samples.size() - 1;
            return *this;
        }
        // A click: the torque falls by `share` of itself within `count` samples.
        Record& click(float share = 0.12f, int count = 45)
        {
            return markTop().to(last() * (1 - share), count);
        }
        // Each sample off by up to `share` of itself, as the sensor's noise and a hand's tremor.
        Record& noise(double share, quint32 seed)
        {
            QRandomGenerator random(seed);
            for (float& v : samples)
                v *= float(1 + (random.generateDouble() * 2 - 1) * share);
            return *this;
        }
        Record& negated()
        {
            for (float& v : samples)
                v = -v;
            return *this;
        }
        // The first sample of the highest magnitude.
        qsizetype highest(bool leftHand) const
        {
            const auto it = std::max_element(samples.begin(), samples.end(), [leftHand](float a, float b) {
                return leftHand ? -a < -b : a < b;
            });
            return it - samples.begin();
        }
    };

    static const FirstPeakSettings& defaults()
    {
        static const FirstPeakSettings settings;
        return settings;
    }

    // The rule, read literally and slowly: the first sample above every one before it that the torque
    // falls from by the share within the window, with nothing above it in between.
    static qsizetype firstPeakByRule(const QList<float>& m, const FirstPeakSettings& s)
    {
        float before = -INFINITY;
        for (qsizetype i = 0; i < m.size(); ++i) {
            if (!(m[i] > before))
                continue;
            before = m[i];
            if (m[i] <= 0)
                continue;
            for (qsizetype j = i + 1; j < m.size() && j - i <= s.windowSamples && m[j] <= m[i]; ++j)
                if (double(m[j]) <= double(m[i]) * (1 - s.dropShare))
                    return i;
        }
        return -1;
    }

private slots:
    void windowIsTwentyMillisecondsAtTheLineRate()
    {
        // 20 ms at 500000 baud, 33 bits a sample: 303.03 samples.
        QCOMPARE(FirstPeakSettings{}.windowSamples, 303);
        QCOMPARE(defaults().dropShare, 0.02);
        QCOMPARE(samplesInMs(1), 15);
        QCOMPARE(samplesInMs(1000), 15152);
    }

    void shapes_data()
    {
        QTest::addColumn<QList<float>>("samples");
        QTest::addColumn<bool>("leftHand");
        QTest::addColumn<double>("dropShare");
        QTest::addColumn<int>("window");
        QTest::addColumn<qsizetype>("first"); // where the first peak is taken; -1: no click
        const auto row = [](const char* name, const Record& r, qsizetype first, bool leftHand = false,
                            const FirstPeakSettings& s = defaults()) {
            QTest::newRow(name) << r.samples << leftHand << s.dropShare << int(s.windowSamples) << first;
        };

        Record clean;
        clean.to(40, 3000).click().to(0, 3000);
        row("clean click", clean, clean.top);

        Record follow;
        follow.to(40, 3000).click().to(46, 1500).hold(500).to(0, 3000);
        row("click, then a higher follow-through", follow, follow.top);

        Record ramp;
        ramp.to(40, 6000).hold(3000);
        row("slow ramp, no click", ramp, -1);

        Record easing;
        // 40 to 39.6 over 3000 samples: 1 % in ten windows, far slower than a click.
        easing.to(40, 3000).to(39.6f, 3000).to(38, 3000);
        row("slow easing off, no click", easing, -1);

        Record noisy;
        noisy.to(20, 10).to(40, 5000).hold(5000).noise(0.0069, 3);
        row("noise below the drop share", noisy, -1);

        Record doubleClick;
        doubleClick.to(40, 3000).click();
        const qsizetype firstTop = doubleClick.top;
        doubleClick.to(42, 800).click().to(48, 800).to(0, 2000);
        row("double click: the first wins", doubleClick, firstTop);

        Record left;
        left.to(40, 3000).click().to(46, 1500).hold(500).to(0, 3000);
        const qsizetype leftTop = left.top;
        left.negated();
        row("left-hand", left, leftTop, true);

        const int w = defaults().windowSamples;
        Record late;
        late.to(40, 3000).markTop().hold(w).to(34, 20).to(0, 2000);
        row("the drop comes after the window", late, -1);

        // The torque reaches exactly the fall at the window's last sample, and one sample later.
        FirstPeakSettings quarter;
        quarter.dropShare = 0.25;
        quarter.windowSamples = 10;
        Record atEdge;
        atEdge.to(40, 100).markTop().to(30, 10).to(0, 100);
        row("fall reached at the window's last sample", atEdge, atEdge.top, false, quarter);
        Record pastEdge;
        pastEdge.to(40, 100).markTop().to(30, 11).to(0, 100);
        row("fall reached one sample past the window", pastEdge, -1, false, quarter);
        Record short_;
        short_.to(40, 100).markTop().to(30.5f, 5).hold(20).to(40, 20).to(50, 50);
        row("fall short of the share, then higher", short_, -1, false, quarter);
        // A right-hand measurement that only ever loosens: no maximum above zero, no click.
        Record loosening(0);
        loosening.to(-3, 10).to(-1, 10).to(-6, 10);
        row("nothing above zero", loosening, -1, false, quarter);
        Record equal;
        equal.to(40, 100).markTop().hold(8).to(29, 2).to(0, 50);
        row("a level run does not make a new maximum", equal, equal.top, false, quarter);
    }

    // Each shape gives the first peak where the shape clicked, or the highest sample when it never
    // clicked; Peak always gives the highest; the streaming detector agrees with the whole record.
    void shapes()
    {
        QFETCH(QList<float>, samples);
        QFETCH(bool, leftHand);
        QFETCH(double, dropShare);
        QFETCH(int, window);
        QFETCH(qsizetype, first);
        const FirstPeakSettings settings{dropShare, window};
        Record r;
        r.samples = samples;
        const qsizetype highest = r.highest(leftHand);

        const PeakPick peak =
            pickPeak(MeasureMode::Peak, samples.constData(), samples.size(), leftHand, settings);
        QCOMPARE(peak.index, highest);
        QCOMPARE(peak.value, samples[highest]);
        QVERIFY(!peak.click);

        const PeakPick pick =
            pickPeak(MeasureMode::FirstPeak, samples.constData(), samples.size(), leftHand, settings);
        QCOMPARE(pick.click, first >= 0);
        QCOMPARE(pick.index, first >= 0 ? first : highest);
        QCOMPARE(pick.value, samples[pick.index]);

        FirstPeakDetector detector(settings);
        qsizetype foundAt = -1;
        for (qsizetype i = 0; i < samples.size(); ++i) {
            detector.feed(leftHand ? -samples[i] : samples[i]);
            if (detector.found() && foundAt < 0)
                foundAt = i;
        }
        QCOMPARE(detector.fed(), samples.size());
        QCOMPARE(detector.found(), pick.click);
        if (pick.click) {
            QCOMPARE(detector.index(), pick.index);
            QCOMPARE(detector.value(), leftHand ? -pick.value : pick.value);
            // Found as the fall happened, within the window of the peak.
            QVERIFY(foundAt > first && foundAt - first <= window);
        } else {
            QCOMPARE(detector.index(), highest);
            QCOMPARE(detector.value(), leftHand ? -samples[highest] : samples[highest]);
        }
    }

    // Random walks with steps large enough to fall by the share now and then: the streaming detector,
    // the whole-record function and the rule read literally pick the same sample, click or none.
    void agreesWithTheRule_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("dropShare");
        QTest::addColumn<int>("window");
        for (quint32 seed = 1; seed <= 24; ++seed)
            QTest::addRow("seed %u", seed) << seed
                                           << (seed % 3 == 0   ? 0.05
                                               : seed % 3 == 1 ? 0.15
                                                               : 0.3)
                                           << (seed % 2 ? 0.02 : 0.05) << (seed % 4 < 2 ? 303 : 20);
    }
    void agreesWithTheRule()
    {
        QFETCH(quint32, seed);
        QFETCH(double, step);
        QFETCH(double, dropShare);
        QFETCH(int, window);
        const FirstPeakSettings settings{dropShare, window};
        QRandomGenerator random(seed);
        QList<float> samples;
        float v = 6;
        for (int i = 0; i < 4000; ++i) {
            // Drifting upwards, so that maxima keep coming.
            v += float((random.generateDouble() - 0.45) * step);
            samples << v;
        }
        const qsizetype expected = firstPeakByRule(samples, settings);
        const PeakPick pick =
            pickPeak(MeasureMode::FirstPeak, samples.constData(), samples.size(), false, settings);
        QCOMPARE(pick.click, expected >= 0);
        if (expected >= 0)
            QCOMPARE(pick.index, expected);
        FirstPeakDetector detector(settings);
        for (float s : samples)
            detector.feed(s);
        QCOMPARE(detector.found(), pick.click);
        QCOMPARE(detector.index(), pick.index);
    }

    // A reset, or new settings, forgets what was found; an empty record has no value.
    void resetAndEmpty()
    {
        FirstPeakDetector detector;
        QCOMPARE(detector.index(), qsizetype(-1));
        for (float v : {10.0f, 20.0f, 15.0f})
            detector.feed(v);
        QVERIFY(detector.found());
        QCOMPARE(detector.value(), 20.0f);
        detector.reset();
        QVERIFY(!detector.found());
        QCOMPARE(detector.index(), qsizetype(-1));
        QCOMPARE(detector.fed(), qsizetype(0));
        detector.feed(7);
        QCOMPARE(detector.value(), 7.0f);
        QCOMPARE(detector.index(), qsizetype(0));

        detector.setSettings(FirstPeakSettings{0.5, 10});
        for (float v : {10.0f, 20.0f, 15.0f})
            detector.feed(v);
        QVERIFY(!detector.found()); // a quarter down is not half down
        QCOMPARE(detector.value(), 20.0f);

        const PeakPick none = pickPeak(MeasureMode::FirstPeak, nullptr, 0, false);
        QCOMPARE(none.index, qsizetype(-1));
        QVERIFY(!none.click);
    }
};
