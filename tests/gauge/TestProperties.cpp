/*
 * Checks the gauge's state rather than its pixels: the defaults, how writes are clamped, ignored
 * or drag other properties along, and how many redraws a write costs. The tables for writes hold
 * scripts such as "Value=80;Max=50", which run() applies in order, left to right, before the
 * results are read back. Redraws are counted on a LoggingMeter, which has to be shown first and
 * have its counters reset just before the writes under test. Each row builds its own gauge, so
 * every script starts from the defaults.
 */
#include "tests/gauge/TestProperties.h"

#include "tests/gauge/GaugeTestSupport.h"

#include <QApplication>
#include <QLocale>
#include <limits>

using namespace gaugetest;

// Qt Test calls this before every row. The default locale is process-wide; setting it here makes a
// QLocale built without arguments follow the C rules, with a dot as decimal point, whatever the
// machine's settings.
void TestAnalogMeterProperties::init()
{
    QLocale::setDefault(QLocale::c());
}

void TestAnalogMeterProperties::initialValues_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    // The name serves twice, as the row's tag and as the property looked up in initialValues(), so
    // it must match the property's spelling exactly.
    const auto row = [](const char* name, const QVariant& v) { QTest::newRow(name) << name << v; };
    row("Min", 0.0f);
    row("Max", 100.0f);
    row("Value", 0.0f);
    row("LogScale", false);
    row("AngularRange", 270);
    row("TickCount", 11);
    row("TickPrecision", 7);
    row("TickDigits", 1);
    row("TickValAbbr", false);
    row("TickColor", QVariant::fromValue<TColor>(clBlack));
    row("ShowTicks", true);
    row("ShowTicksScale", false);
    row("ValuePrecision", 7);
    row("ValueDigits", 1);
    row("ShowValue", true);
    row("ValueVertAdj", 0);
    row("Caption", QStringLiteral("mV"));
    row("CaptionPosition", QVariant::fromValue(TAnalogMeter::cpTop));
    row("CaptionVertAdj", 0);
    row("LowZoneValue", 10.0f);
    row("HighZoneValue", 90.0f);
    row("LowZone", 10);
    row("HighZone", 90);
    row("LowZoneColor", QVariant::fromValue<TColor>(rgbToColor(255, 255, 0)));
    row("HighZoneColor", QVariant::fromValue<TColor>(rgbToColor(255, 0, 0)));
    row("OKZoneColor", QVariant::fromValue<TColor>(cl3DLight));
    row("TransparentZones", false);
    row("ShowZones", true);
    row("EnableZoneEvents", true);
    row("NeedleWidth", 2);
    row("KnobSize", 10);
    row("Color", QVariant::fromValue<TColor>(clBtnFace));
    row("FontColor", QVariant::fromValue<TColor>(clWindowText));
    row("ShowFrame", true);
    row("ShowBackground", false);
    row("BackGroundLeft", 0);
    row("BackGroundTop", 0);
}

void TestAnalogMeterProperties::initialValues()
{
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    TAnalogMeter g;
    const QVariant actual = g.property(property.toLatin1().constData());
    // QVariant equality can convert between numeric types, so 100 could pass for 100.0f; comparing
    // the types first catches that. An unknown property name gives an invalid variant and fails
    // here too.
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
}

void TestAnalogMeterProperties::sizeRequests()
{
    TAnalogMeter g;
    QCOMPARE(g.sizeHint(), QSize(121, 117));
    QCOMPARE(g.size(), QSize(121, 117));
    QCOMPARE(g.StartAngle(), 45.0f);
    QCOMPARE(g.TextLineHeight(), 8);
    QCOMPARE(g.OldValue(), 0.0f);
    QCOMPARE(g.Font(), QApplication::font(&g));

    // Below the minimum the control keeps 52 x 37 and lays itself out for that size.
    QVERIFY(showAt(g, 40, 20));
    QCOMPARE(g.size(), QSize(52, 37));
    // Integer division: 89 / 40 gives 2. The default 121 x 117 would give 238 / 40 = 5.
    QCOMPARE(g.Margin(), (52 + 37) / 40);
    QCOMPARE(g.CenterX(), 26);
    QCOMPARE(render(g).size(), QSize(52, 37));
}

void TestAnalogMeterProperties::writeRules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    // Out-of-range writes end in one of two ways. AngularRange, TickCount, NeedleWidth and
    // KnobSize go to the nearest limit, while the two VertAdj properties drop the write and keep
    // what they had.
    QTest::newRow("AngularRange below 10") << "AngularRange=5"
                                           << "AngularRange" << QVariant(10);
    QTest::newRow("AngularRange above 360") << "AngularRange=400"
                                            << "AngularRange" << QVariant(360);
    QTest::newRow("StartAngle follows AngularRange") << "AngularRange=180"
                                                     << "StartAngle" << QVariant();
    QTest::newRow("TickCount above 100") << "TickCount=200"
                                         << "TickCount" << QVariant(100);
    QTest::newRow("TickCount 100") << "TickCount=100"
                                   << "TickCount" << QVariant(100);
    QTest::newRow("CaptionVertAdj 31 ignored") << "CaptionVertAdj=31"
                                               << "CaptionVertAdj" << QVariant(0);
    // Storing 5 first tells an ignored write apart from a clamped one, which would leave -30, and
    // from a reset, which would leave 0.
    QTest::newRow("CaptionVertAdj -31 ignored") << "CaptionVertAdj=5;CaptionVertAdj=-31"
                                                << "CaptionVertAdj" << QVariant(5);
    QTest::newRow("CaptionVertAdj -30 taken") << "CaptionVertAdj=-30"
                                              << "CaptionVertAdj" << QVariant(-30);
    QTest::newRow("ValueVertAdj 31 ignored") << "ValueVertAdj=7;ValueVertAdj=31"
                                             << "ValueVertAdj" << QVariant(7);
    QTest::newRow("ValueVertAdj 30 taken") << "ValueVertAdj=30"
                                           << "ValueVertAdj" << QVariant(30);
    QTest::newRow("Value above Max") << "Value=150"
                                     << "Value" << QVariant(100.0f);
    QTest::newRow("Value below Min") << "Value=50;Value=-20"
                                     << "Value" << QVariant(0.0f);
    // Infinity is ordered, so it clamps to Max just as 150 does. NaN has no place in the order, so
    // the next row expects 30 to stay.
    QTest::newRow("Value infinite") << "Value=inf"
                                    << "Value" << QVariant(100.0f);
    QTest::newRow("Value NaN ignored") << "Value=30;Value=nan"
                                       << "Value" << QVariant(30.0f);
    QTest::newRow("OldValue is the value before") << "Value=30;Value=40"
                                                  << "OldValue" << QVariant(30.0f);
    QTest::newRow("Min NaN ignored") << "Min=nan"
                                     << "Min" << QVariant(0.0f);
    QTest::newRow("Caption trimmed") << "Caption= \tНм \n"
                                     << "Caption" << QVariant(QStringLiteral("Нм"));
    QTest::newRow("Caption keeps inner blanks") << "Caption=  a b "
                                                << "Caption" << QVariant("a b");
    QTest::newRow("NeedleWidth pinned to a byte") << "NeedleWidth=300"
                                                  << "NeedleWidth" << QVariant(255);
    QTest::newRow("KnobSize negative pinned") << "KnobSize=-4"
                                              << "KnobSize" << QVariant(0);
    QTest::newRow("BackGroundLeft stored while hidden") << "BackGroundLeft=-12"
                                                        << "BackGroundLeft" << QVariant(-12);
}

void TestAnalogMeterProperties::writeRules()
{
    QFETCH(QString, script);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    TAnalogMeter g;
    QVERIFY(run(g, script));
    // StartAngle and OldValue are read through their getters. The StartAngle branch ignores the
    // expected column and wants (360 - 180) / 2 = 90, so another StartAngle row would also have to
    // end at 90.
    if (property == "StartAngle")
        QCOMPARE(g.StartAngle(), 90.0f);
    else if (property == "OldValue")
        QCOMPARE(QVariant(g.OldValue()), expected);
    else
        QCOMPARE(g.property(property.toLatin1().constData()), expected);
}

// Each row lists the whole state after its script, so side effects on properties the script
// doesn't name are caught too. lowZone and highZone are percentages of the span: (zone value -
// min) / (max - min) * 100.
void TestAnalogMeterProperties::zonesAndRange_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    QTest::addColumn<int>("lowZone");
    QTest::addColumn<int>("highZone");

    QTest::newRow("low above high drags high")
        << "LowZoneValue=95" << 0.f << 100.f << 0.f << 95.f << 95.f << 95 << 95;
    QTest::newRow("high below low drags low")
        << "HighZoneValue=5" << 0.f << 100.f << 0.f << 5.f << 5.f << 5 << 5;
    QTest::newRow("high below a moved low")
        << "LowZoneValue=60;HighZoneValue=40" << 0.f << 100.f << 0.f << 40.f << 40.f << 40 << 40;
    QTest::newRow("zone values clamped to the range")
        << "HighZoneValue=150;LowZoneValue=-3" << 0.f << 100.f << 0.f << 0.f << 100.f << 0 << 100;
    QTest::newRow("LowZone percentage") << "LowZone=25" << 0.f << 100.f << 0.f << 25.f << 90.f << 25 << 90;
    QTest::newRow("LowZone above 100")
        << "LowZone=150" << 0.f << 100.f << 0.f << 100.f << 100.f << 100 << 100;
    QTest::newRow("HighZone on a wider range")
        << "Max=200;HighZone=75" << 0.f << 200.f << 0.f << 20.f << 150.f << 10 << 75;
    // Percentages round to the nearest whole number, ties to even.
    QTest::newRow("LowZone 12.5 reads 12")
        << "LowZoneValue=12.5" << 0.f << 100.f << 0.f << 12.5f << 90.f << 12 << 90;
    // Rounding halves upwards would give 14 here as well; it is the 12.5 row that tells
    // ties-to-even from that, while this one rules out truncation.
    QTest::newRow("LowZone 13.5 reads 14")
        << "LowZoneValue=13.5" << 0.f << 100.f << 0.f << 13.5f << 90.f << 14 << 90;
    // Range writes keep the zones' places on the scale, not their values.
    QTest::newRow("Max 200 moves zones to 20 and 180")
        << "Max=200" << 0.f << 200.f << 0.f << 20.f << 180.f << 10 << 90;
    // The places are 10% and 90% of the new span: 50 + 0.1 * 50 = 55 and 50 + 0.9 * 50 = 95. The
    // value 0 now lies below Min and rises to 50.
    QTest::newRow("Min 50 drags value, zones keep places")
        << "Min=50" << 50.f << 100.f << 50.f << 55.f << 95.f << 10 << 90;
    QTest::newRow("Max below value drags it")
        << "Value=80;Max=50" << 0.f << 50.f << 50.f << 5.f << 45.f << 10 << 90;
    // With Min equal to Max there is no span to divide by, so both percentages read 0 although the
    // zone values are 150.
    QTest::newRow("Min above Max drags Max")
        << "Min=150" << 150.f << 150.f << 150.f << 150.f << 150.f << 0 << 0;
    QTest::newRow("Max -5 drags everything to -5")
        << "Max=-5" << -5.f << -5.f << -5.f << -5.f << -5.f << 0 << 0;
    QTest::newRow("Min equal Max reads LowZone 0") << "Max=0" << 0.f << 0.f << 0.f << 0.f << 0.f << 0 << 0;
    // The log scale raises a Min of 0 or less to 1 and the value with it; the zones stay.
    QTest::newRow("LogScale on raises Min and Value")
        << "LogScale=1" << 1.f << 100.f << 1.f << 10.f << 90.f << 9 << 90;
    // Min=-3 arrives with the log scale already on, so it ends at 1 again. LowZone is then (10 -
    // 1) / 99 = 9.09%, read as 9, and HighZone 89 / 99 = 89.9%, read as 90.
    QTest::newRow("LogScale keeps Min positive")
        << "LogScale=1;Min=-3" << 1.f << 100.f << 1.f << 10.f << 90.f << 9 << 90;
    QTest::newRow("LogScale leaves a positive Min")
        << "Min=5;LogScale=1" << 5.f << 100.f << 5.f << 14.5f << 90.5f << 10 << 90;
}

void TestAnalogMeterProperties::zonesAndRange()
{
    QFETCH(QString, script);
    TAnalogMeter g;
    QVERIFY(run(g, script));
    // QTEST reads the named column as the type of its first argument, so the float and int columns
    // must match what the getters return.
    QTEST(g.Min(), "min");
    QTEST(g.Max(), "max");
    QTEST(g.Value(), "value");
    QTEST(g.LowZoneValue(), "low");
    QTEST(g.HighZoneValue(), "high");
    QTEST(g.LowZone(), "lowZone");
    QTEST(g.HighZone(), "highZone");
}

void TestAnalogMeterProperties::equalMinMaxPutsEverythingStraightDown()
{
    TAnalogMeter g;
    QVERIFY(showAt(g, 121, 117));
    // Max=-5 lies below Min and the value and drags them along, which leaves an empty span. The
    // angle must then be 0, straight down, not the 45 degrees where the default scale starts.
    g.setMax(-5);
    QCOMPARE(g.ValueAngle(g.Value()), 0.0f);
    QCOMPARE(g.ValueAngle(g.HighZoneValue()), 0.0f);
    QCOMPARE(g.NeedleTip(), QPoint(g.CenterX(), g.CenterY() + g.InnerRadiusY() - g.NeedleWidth() - 1));
}

// A full redraw brings a dynamic one with it, so a single full redraw counts as 1 and 1, and a
// purely dynamic one as 0 and 1. Scripts with several writes, or writes that drag other
// properties, add up their parts.
void TestAnalogMeterProperties::redraws_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("statics");
    QTest::addColumn<int>("dynamics");

    // Dynamic redraws.
    QTest::newRow("Value") << "Value=50" << 0 << 1;
    QTest::newRow("Value clamped") << "Value=150" << 0 << 1;
    QTest::newRow("TickCount") << "TickCount=5" << 0 << 1;
    QTest::newRow("TickPrecision") << "TickPrecision=3" << 0 << 1;
    QTest::newRow("TickDigits") << "TickDigits=2" << 0 << 1;
    QTest::newRow("TickColor") << "TickColor=255" << 0 << 1;
    QTest::newRow("Caption") << "Caption=Нм" << 0 << 1;
    QTest::newRow("NeedleWidth") << "NeedleWidth=4" << 0 << 1;
    QTest::newRow("KnobSize") << "KnobSize=20" << 0 << 1;
    // Full redraws.
    QTest::newRow("LogScale") << "Min=5;LogScale=1" << 3 << 4;
    QTest::newRow("LogScale raising Min") << "LogScale=1" << 1 << 2;
    QTest::newRow("AngularRange") << "AngularRange=180" << 1 << 1;
    QTest::newRow("AngularRange clamped") << "AngularRange=400" << 1 << 1;
    QTest::newRow("TickValAbbr") << "TickValAbbr=1" << 1 << 1;
    QTest::newRow("ShowTicks") << "ShowTicks=0" << 1 << 1;
    QTest::newRow("ShowTicksScale") << "ShowTicksScale=1" << 1 << 1;
    QTest::newRow("ValuePrecision") << "ValuePrecision=3" << 1 << 1;
    QTest::newRow("ValueDigits") << "ValueDigits=2" << 1 << 1;
    QTest::newRow("ShowValue") << "ShowValue=0" << 1 << 1;
    QTest::newRow("ValueVertAdj") << "ValueVertAdj=3" << 1 << 1;
    QTest::newRow("CaptionPosition") << "CaptionPosition=1" << 1 << 1;
    QTest::newRow("CaptionVertAdj") << "CaptionVertAdj=-3" << 1 << 1;
    QTest::newRow("LowZoneColor") << "LowZoneColor=0" << 1 << 1;
    QTest::newRow("HighZoneColor") << "HighZoneColor=0" << 1 << 1;
    QTest::newRow("OKZoneColor") << "OKZoneColor=0" << 1 << 1;
    QTest::newRow("TransparentZones") << "TransparentZones=1" << 1 << 1;
    QTest::newRow("ShowZones") << "ShowZones=0" << 1 << 1;
    QTest::newRow("Color") << "Color=0" << 1 << 1;
    QTest::newRow("FontColor") << "FontColor=255" << 1 << 1;
    QTest::newRow("ShowFrame") << "ShowFrame=0" << 1 << 1;
    QTest::newRow("ShowBackground") << "ShowBackground=1" << 1 << 1;
    QTest::newRow("BackGroundTop while shown") << "ShowBackground=1;BackGroundTop=4" << 2 << 2;
    // Zone values redraw fully on every write, even of the stored value.
    QTest::newRow("LowZoneValue unchanged") << "LowZoneValue=10" << 1 << 1;
    QTest::newRow("HighZoneValue clamped to itself") << "HighZoneValue=90" << 1 << 1;
    QTest::newRow("LowZone") << "LowZone=10" << 1 << 1;
    QTest::newRow("Max: through both zone writes") << "Max=200" << 2 << 2;
    // Value=80 and the drag down to 50 cost one dynamic redraw each, the two zone writes a full
    // one each: 2 and 4.
    QTest::newRow("Max dragging the value") << "Value=80;Max=50" << 2 << 4;
    // No redraw at all.
    QTest::newRow("Value unchanged") << "Value=0" << 0 << 0;
    QTest::newRow("Value clamped to the stored one") << "Value=-7" << 0 << 0;
    // Only the first write redraws. 250 is clamped to 100 before it is compared with the stored
    // count, so the second write changes nothing.
    QTest::newRow("TickCount clamped to the stored one") << "TickCount=100;TickCount=250" << 0 << 1;
    QTest::newRow("Caption equal after trimming") << "Caption= mV " << 0 << 0;
    QTest::newRow("AngularRange unchanged") << "AngularRange=270" << 0 << 0;
    QTest::newRow("ValueVertAdj ignored") << "ValueVertAdj=40" << 0 << 0;
    QTest::newRow("EnableZoneEvents") << "EnableZoneEvents=0" << 0 << 0;
    QTest::newRow("BackGroundLeft while hidden") << "BackGroundLeft=5" << 0 << 0;
    QTest::newRow("Min unchanged") << "Min=0" << 0 << 0;
    QTest::newRow("ShowFrame unchanged") << "ShowFrame=1" << 0 << 0;
}

void TestAnalogMeterProperties::redraws()
{
    QFETCH(QString, script);
    QFETCH(int, statics);
    QFETCH(int, dynamics);
    LoggingMeter g;
    QVERIFY(showAt(g, 121, 117));
    g.resetCounts();
    QVERIFY(run(g, script));
    QCOMPARE(g.statics, statics);
    QCOMPARE(g.dynamics, dynamics);
    // Every redraw ends on the screen at once, through the paint handler.
    QCOMPARE(g.presents, dynamics);
}

void TestAnalogMeterProperties::fontAndPictureRedraws()
{
    LoggingMeter g;
    QVERIFY(showAt(g, 121, 117));
    QFont font = g.Font();
    font.setPixelSize(17);

    g.resetCounts();
    g.setFont(g.Font());
    QCOMPARE(g.statics, 0);
    g.setFont(font);
    QCOMPARE(g.Font(), font);
    QCOMPARE(g.statics, 1);
    QCOMPARE(g.presents, 1);

    // With no text shown a new font only changes the line height.
    g.setShowValue(false);
    // Tick labels are off by default, so without the value and the caption no text is left. The
    // counters are reset afterwards because these writes redraw too.
    g.setCaption(QString());
    font.setPixelSize(23);
    g.resetCounts();
    g.setFont(font);
    QCOMPARE(g.statics, 0);
    QCOMPARE(g.TextLineHeight(), QFontMetrics(font).height());

    // A picture is copied in and redraws fully on every write, the same picture again included.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    g.resetCounts();
    // The background is hidden by default, yet a picture write still redraws fully, unlike
    // BackGroundLeft, which costs nothing while hidden.
    g.setBackGround(picture);
    g.setBackGround(picture);
    QCOMPARE(g.statics, 2);
    picture.fill(Qt::green);
    // Magenta is 255, 0, 255: turning the caller's image green must not reach the picture the
    // gauge holds.
    QCOMPARE(g.BackGround().pixel(5, 5), qRgb(255, 0, 255));
}
