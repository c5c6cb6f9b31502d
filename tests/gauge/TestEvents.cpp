/*
 * Drives a gauge through property writes and compares the exact order of signals and layer redraws
 * with the expected one. Signal handlers and the overridden draw methods append to the same log in
 * LoggingMeter, which is how a redraw can be placed between two signals. The tests show the gauge
 * first and clear the log just before the write they measure, so entries from showing it do not
 * mix in.
 */
#include "tests/gauge/TestEvents.h"

#include "tests/gauge/GaugeTestSupport.h"

using namespace gaugetest;

namespace {

using Signal = void (TAnalogMeter::*)(TAnalogMeter*);

struct NamedSignal
{
    const char* name;
    Signal signal;
};

// The names serve both as words in the handlers column and as log entries, so renaming one means
// changing the expected strings too.
const NamedSignal kZoneSignals[] = {
    {"riseAboveHigh", &TAnalogMeter::onRiseAboveHigh},
    {"fallBelowHigh", &TAnalogMeter::onFallBelowHigh},
    {"riseAboveLow", &TAnalogMeter::onRiseAboveLow},
    {"fallBelowLow", &TAnalogMeter::onFallBelowLow},
};

// Connects onChange and the named zone signals ("all" for the four) to the gauge's log.
void listen(LoggingMeter& g, const QString& handlers)
{
    // The inner lambda copies the name pointer, because the outer parameter is gone by the time a
    // signal fires.
    const auto logger = [&g](const char* name) {
        return [&g, name](TAnalogMeter* sender) {
            g.log << (sender == &g ? QString::fromLatin1(name) : QStringLiteral("wrong sender"));
        };
    };
    // Connected whatever the handlers say, so a row without zone handlers still logs "change".
    QObject::connect(&g, &TAnalogMeter::onChange, &g, logger("change"));
    for (const NamedSignal& s : kZoneSignals)
        if (handlers == "all" || handlers.split(',').contains(QLatin1String(s.name)))
            QObject::connect(&g, s.signal, &g, logger(s.name));
}

} // namespace

// Rows start from a value of 0 on a 0..100 scale with the low threshold at 10 and the high at 90,
// so a first step of Value=50 already logs riseAboveLow.
void TestAnalogMeterEvents::events_data()
{
    QTest::addColumn<QString>("handlers");
    QTest::addColumn<QString>("script");
    // One entry per step of the script: what fired and what was redrawn, in order.
    QTest::addColumn<QStringList>("expected");

    const QString all = QStringLiteral("all");
    QTest::newRow("up across high, then down across both")
        << all << "Value=95;Value=5"
        << QStringList{"change,dynamic,riseAboveHigh", "change,dynamic,fallBelowLow"};
    // A move across both thresholds reports one zone signal, the outer one if it has a handler.
    // From 95 to 5 that would be fallBelowLow; with nothing connected to it, fallBelowHigh is
    // reported instead.
    QTest::newRow("down across both without fallBelowLow: inner crossing")
        << "riseAboveHigh,fallBelowHigh,riseAboveLow"
        << "Value=95;Value=5" << QStringList{"change,dynamic,riseAboveHigh", "change,dynamic,fallBelowHigh"};
    QTest::newRow("up across both without riseAboveHigh: inner crossing")
        << "fallBelowLow,fallBelowHigh,riseAboveLow"
        << "Value=95" << QStringList{"change,dynamic,riseAboveLow"};
    QTest::newRow("reaching high exactly counts as above")
        << all << "Value=50;Value=90"
        << QStringList{"change,dynamic,riseAboveLow", "change,dynamic,riseAboveHigh"};
    QTest::newRow("just below high") << all << "Value=90;Value=89.5"
                                     << QStringList{"change,dynamic,riseAboveHigh",
                                                    "change,dynamic,fallBelowHigh"};
    QTest::newRow("low exactly is above it, then below")
        << all << "Value=10;Value=9.5"
        << QStringList{"change,dynamic,riseAboveLow", "change,dynamic,fallBelowLow"};
    QTest::newRow("moving inside the OK zone")
        << all << "Value=50;Value=60" << QStringList{"change,dynamic,riseAboveLow", "change,dynamic"};
    QTest::newRow("high threshold lowered past the value")
        << all << "Value=50;HighZoneValue=40"
        << QStringList{"change,dynamic,riseAboveLow", "static,dynamic,riseAboveHigh"};
    // At 40 the high threshold pulls low down from 60, so the value of 50 passes both, yet only
    // riseAboveHigh is logged.
    QTest::newRow("low raised past the value, high lowered past it dragging low")
        << all << "Value=50;LowZoneValue=60;HighZoneValue=40"
        << QStringList{"change,dynamic,riseAboveLow", "static,dynamic,fallBelowLow",
                       "static,dynamic,riseAboveHigh"};
    QTest::newRow("high raised past the value")
        << all << "Value=95;HighZoneValue=99"
        << QStringList{"change,dynamic,riseAboveHigh", "static,dynamic,fallBelowHigh"};
    QTest::newRow("low lowered back past the value")
        << all << "Value=50;LowZoneValue=60;LowZoneValue=10"
        << QStringList{"change,dynamic,riseAboveLow", "static,dynamic,fallBelowLow",
                       "static,dynamic,riseAboveLow"};
    // Unlike a repeated value, a repeated threshold still redraws both layers.
    QTest::newRow("threshold moved without passing the value")
        << all << "Value=50;LowZoneValue=20;LowZoneValue=20"
        << QStringList{"change,dynamic,riseAboveLow", "static,dynamic", "static,dynamic"};
    QTest::newRow("zone events off, onChange still fires")
        << all << "EnableZoneEvents=0;Value=95;Value=5;HighZoneValue=3"
        << QStringList{"", "change,dynamic", "change,dynamic", "static,dynamic"};
    QTest::newRow("no zone handlers")
        << ""
        << "Value=95;Value=5" << QStringList{"change,dynamic", "change,dynamic"};
    QTest::newRow("writing the stored value again")
        << all << "Value=100;Value=100" << QStringList{"change,dynamic,riseAboveHigh", ""};
    // 150 is stored as 100, and 120 clamps to the same 100, so the second step logs nothing.
    QTest::newRow("clamped to the stored value")
        << all << "Value=150;Value=120" << QStringList{"change,dynamic,riseAboveHigh", ""};
    // Raising Min drags the value first (with its events), then the zones keep their places: the low
    // threshold, moved from 10 to 28, passes the value of 20.
    QTest::newRow("raising Min") << all << "Min=20"
                                 << QStringList{"change,dynamic,riseAboveLow,static,dynamic,fallBelowLow,"
                                                "static,dynamic"};
    // The value goes from 0 to 1, still below the low threshold of 10, so no zone signal fires.
    QTest::newRow("log scale on drags the value to 1")
        << all << "LogScale=1" << QStringList{"change,dynamic,static,dynamic"};
}

void TestAnalogMeterEvents::events()
{
    QFETCH(QString, handlers);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    LoggingMeter g;
    QVERIFY(showAt(g, 121, 117));
    listen(g, handlers);

    QStringList actual;
    for (const QString& step : steps(script)) {
        // Cleared for each step, so a step that does nothing yields an empty string.
        g.resetCounts();
        QVERIFY2(write(g, step), qPrintable(step));
        actual << g.log.join(',');
    }
    QCOMPARE(actual, expected);
}

void TestAnalogMeterEvents::handlerWritingTheValueAgain()
{
    // A handler that pulls the value back below high: each write reports its own step.
    LoggingMeter g;
    QVERIFY(showAt(g, 121, 117));
    listen(g, "all");
    // Connected after the logger, so riseAboveHigh is logged before the nested write adds its own
    // entries.
    QObject::connect(&g, &TAnalogMeter::onRiseAboveHigh, &g,
                     [](TAnalogMeter* sender) { sender->setValue(89); });
    g.resetCounts();
    g.setValue(95);
    QCOMPARE(g.log.join(','), QStringLiteral("change,dynamic,riseAboveHigh,change,dynamic,fallBelowHigh"));
    QCOMPARE(g.Value(), 89.0f);
    // The nested write started from 95, not from the 0 before the outer write.
    QCOMPARE(g.OldValue(), 95.0f);
}

void TestAnalogMeterEvents::resizeSignal()
{
    LoggingMeter g;
    QVERIFY(showAt(g, 121, 117));
    // No real margin is -1, so it shows when the handler never ran.
    int margin = -1;
    int fired = 0;
    QObject::connect(&g, &TAnalogMeter::onResize, &g, [&](TAnalogMeter* sender) {
        QCOMPARE(sender, &g);
        ++fired;
        margin = g.Margin(); // the layout is recomputed after the signal
    });
    g.resetCounts();
    g.resize(400, 360);
    // Waits in the event loop, as the resize may be delivered later.
    QTRY_COMPARE(fired, 1);
    QCOMPARE(margin, 5);
    // Both margins match width plus height divided by 40, truncated: 238 gives 5, 760 gives 19.
    QCOMPARE(g.Margin(), 19);
    // A size change draws both layers and leaves showing them to the paint that follows.
    QCOMPARE(g.log.mid(0, 2), (QStringList{"static", "dynamic"}));

    g.resetCounts();
    g.setValue(g.Value()); // nothing changes, nothing fires
    QCOMPARE(fired, 1);
    QVERIFY(g.log.isEmpty());
}
