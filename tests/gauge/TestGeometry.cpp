#include "tests/gauge/TestGeometry.h"

#include "tests/gauge/GaugeTestSupport.h"

#include <QLocale>
#include <cmath>
#include <limits>

using namespace gaugetest;

void TestAnalogMeterGeometry::init()
{
    QLocale::setDefault(QLocale::c());
}

void TestAnalogMeterGeometry::dialGeometry_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("radiusY");
    QTest::addColumn<int>("centerY");
    QTest::addColumn<int>("centerX");
    QTest::addColumn<int>("radiusX");
    QTest::addColumn<int>("innerRadiusX");
    QTest::addColumn<int>("innerRadiusY");
    QTest::addColumn<QPoint>("scaleStart");
    QTest::addColumn<QPoint>("scaleEnd");

    QTest::newRow("initial 121x117, 270 degrees")
        << 121 << 117 << 270 << 5 << 57 << 62 << 60 << 55 << 46 << 48 << QPoint(20, 102) << QPoint(100, 102);
    // Ranges of 180 degrees and less take the whole available height.
    QTest::newRow("148x90, 180 degrees")
        << 148 << 90 << 180 << 5 << 70 << 75 << 74 << 69 << 60 << 61 << QPoint(5, 75) << QPoint(143, 75);
    // The station's panel size: availH = 200 - 2*11 - (8 + 2) = 168.
    QTest::newRow("250x200, 180 degrees") << 250 << 200 << 180 << 11 << 168 << 179 << 125 << 114 << 96 << 150
                                          << QPoint(11, 179) << QPoint(239, 179);
    // A full circle: g(e) = 2e, the first e from 48 with 2e >= 97 is 49, so RadiusY is 48 and both
    // ends of the scale meet at the bottom.
    QTest::newRow("121x117, 360 degrees")
        << 121 << 117 << 360 << 5 << 48 << 53 << 60 << 55 << 46 << 39 << QPoint(60, 101) << QPoint(60, 101);
    // About nineteen times taller than wide over 360 degrees the half-width is negative and g(e) stays
    // 0: the search stops at availH = 1100 - 56 - 10 = 1034.
    QTest::newRow("52x1100, 360 degrees (bounded search)")
        << 52 << 1100 << 360 << 28 << 1033 << 1061 << 26 << -2 << -48 << 987 << QPoint(26, 1061)
        << QPoint(26, 1061);
}

void TestAnalogMeterGeometry::dialGeometry()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, range);
    TAnalogMeter g;
    g.setAngularRange(range);
    QVERIFY(showAt(g, w, h));
    QCOMPARE(g.size(), QSize(w, h));

    QTEST(g.Margin(), "margin");
    QTEST(g.RadiusY(), "radiusY");
    QTEST(g.CenterY(), "centerY");
    QTEST(g.CenterX(), "centerX");
    QTEST(g.RadiusX(), "radiusX");
    QTEST(g.InnerRadiusX(), "innerRadiusX");
    QTEST(g.InnerRadiusY(), "innerRadiusY");
    const QPoint centre(g.CenterX(), g.CenterY());
    QTEST(centre + TAnalogMeter::EllipsePoint(g.RadiusX(), g.RadiusY(), g.StartAngle()), "scaleStart");
    QTEST(centre + TAnalogMeter::EllipsePoint(g.RadiusX(), g.RadiusY(), 360 - g.StartAngle()), "scaleEnd");
    QVERIFY(!render(g).isNull()); // degenerate radii still draw
}

void TestAnalogMeterGeometry::ellipsePoint_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<float>("theta");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("straight down") << 10 << 20 << 0.0f << QPoint(0, 20);
    QTest::newRow("left") << 10 << 20 << 90.0f << QPoint(-10, 0);
    QTest::newRow("up") << 46 << 48 << 180.0f << QPoint(0, -48);
    QTest::newRow("right") << 10 << 20 << 270.0f << QPoint(10, 0);
    // r = 55*57 / sqrt((57^2 + 55^2) / 2) = 55.97; 55.97 * 0.7071 = 39.58.
    QTest::newRow("scale start, 45") << 55 << 57 << 45.0f << QPoint(-40, 40);
    QTest::newRow("scale end, 315") << 55 << 57 << 315.0f << QPoint(40, 40);
    // The point on the true 45-degree ray (r = 63.25, 44.7 each way), not at the parametric angle,
    // which would be (-70.7, 35.4).
    QTest::newRow("flat ellipse, true direction") << 100 << 50 << 45.0f << QPoint(-45, 45);
    // sin 30 is 0.5 exactly in floats, r = a: -2.5 and -0.5 round to the even neighbour.
    QTest::newRow("tie rounds to even (-2.5)") << 5 << 5 << 30.0f << QPoint(-2, 4);
    QTest::newRow("tie rounds to even (-0.5)") << 1 << 1 << 30.0f << QPoint(0, 1);
    QTest::newRow("zero semi-axis") << 0 << 20 << 45.0f << QPoint(0, 0);
    QTest::newRow("negative semi-axis") << 10 << -1 << 45.0f << QPoint(0, 0);
}

void TestAnalogMeterGeometry::ellipsePoint()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(float, theta);
    QTEST(TAnalogMeter::EllipsePoint(a, b, theta), "expected");
}

void TestAnalogMeterGeometry::valueAngle_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("expected");

    QTest::newRow("linear, Min") << "" << 0.0f << 45.0f;
    QTest::newRow("linear, middle") << "" << 50.0f << 180.0f;
    QTest::newRow("linear, quarter") << "" << 25.0f << 112.5f;
    QTest::newRow("linear, Max") << "" << 100.0f << 315.0f;
    QTest::newRow("180 degrees, Min") << "AngularRange=180" << 0.0f << 90.0f;
    QTest::newRow("180 degrees, Max") << "AngularRange=180" << 100.0f << 270.0f;
    QTest::newRow("shifted range") << "Max=300;Min=100" << 200.0f << 180.0f;
    QTest::newRow("log, Min") << "LogScale=1;Max=1000" << 1.0f << 45.0f;
    QTest::newRow("log, second decade") << "LogScale=1;Max=1000" << 10.0f << 135.0f;
    QTest::newRow("log, third decade") << "LogScale=1;Max=1000" << 100.0f << 225.0f;
    QTest::newRow("log, Max") << "LogScale=1;Max=1000" << 1000.0f << 315.0f;
    QTest::newRow("Min equals Max") << "Max=0" << 0.0f << 0.0f;
    QTest::newRow("Min equals Max, log") << "LogScale=1;Max=1" << 1.0f << 0.0f;
}

void TestAnalogMeterGeometry::valueAngle()
{
    QFETCH(QString, setup);
    QFETCH(float, value);
    TAnalogMeter g;
    QVERIFY(run(g, setup));
    QTEST(g.ValueAngle(value), "expected");
}

void TestAnalogMeterGeometry::dialMarks_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("expected");

    // The initial gauge at 121x117: d = 238 div 35 = 6.
    QTest::newRow("tick 1 outer") << "tickOuter" << 1 << QPoint(27, 95);
    QTest::newRow("tick 1 inner") << "tickInner" << 1 << QPoint(31, 91);
    QTest::newRow("tick 6 outer") << "tickOuter" << 6 << QPoint(60, 14);
    QTest::newRow("tick 6 inner") << "tickInner" << 6 << QPoint(60, 20);
    QTest::newRow("tick 11 outer") << "tickOuter" << 11 << QPoint(93, 95);
    QTest::newRow("tick 11 inner") << "tickInner" << 11 << QPoint(89, 91);
    QTest::newRow("label 1 anchor") << "anchor" << 1 << QPoint(31, 91);
    QTest::newRow("label 6 anchor") << "anchor" << 6 << QPoint(60, 20);
    QTest::newRow("label 11 anchor") << "anchor" << 11 << QPoint(89, 91);
    QTest::newRow("needle at 50") << "needle" << 50 << QPoint(60, 17);
    QTest::newRow("needle at 0") << "needle" << 0 << QPoint(29, 93);
    // 193.5 degrees on the ellipse 43 x 45: r = 44.88, (10.5, -43.6).
    QTest::newRow("needle at 55") << "needle" << 55 << QPoint(70, 18);
}

void TestAnalogMeterGeometry::dialMarks()
{
    QFETCH(QString, what);
    QFETCH(int, index);
    TAnalogMeter g;
    QVERIFY(showAt(g, 121, 117));
    QPoint actual;
    if (what == "tickOuter") {
        actual = g.TickLine(index).p1();
    } else if (what == "tickInner") {
        actual = g.TickLine(index).p2();
    } else if (what == "anchor") {
        actual = g.TickLabels().at(index - 1).anchor;
    } else {
        g.setValue(float(index));
        actual = g.NeedleTip();
    }
    QTEST(actual, "expected");
}

void TestAnalogMeterGeometry::knobAndTexts()
{
    TAnalogMeter g;
    QVERIFY(showAt(g, 121, 117));
    QCOMPARE(g.KnobRadius(), 5);
    QCOMPARE(g.ValueTextPos(QStringLiteral("0.0")).y(), 103);
    QCOMPARE(g.CaptionPos().y(), 35);

    // The text positions take a new font's line height at once, the radii only at the next resize.
    QFont big = g.Font();
    big.setPixelSize(30);
    g.setFont(big);
    const int lineHeight = QFontMetrics(big).height();
    QCOMPARE(g.TextLineHeight(), lineHeight);
    QCOMPARE(g.ValueTextPos(QStringLiteral("0.0")).y(), 117 - 5 - lineHeight - 1);
    QCOMPARE(g.RadiusY(), 57);
    g.resize(122, 117);
    QVERIFY(g.RadiusY() < 57);

    // Value text centred on CenterX; caption centred and moved by CaptionVertAdj.
    const int w = QFontMetrics(big).horizontalAdvance(QStringLiteral("12.5"));
    QCOMPARE(g.ValueTextPos(QStringLiteral("12.5")).x(), g.CenterX() - w / 2);
    const int top = g.CaptionPos().y();
    g.setCaptionVertAdj(-7);
    QCOMPARE(g.CaptionPos().y(), top - 7);
}

void TestAnalogMeterGeometry::tickLabels_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // left = px - trunc(w * fx), top = py - trunc(h * fy), with fx, fy from the label's angle.
    QTest::addColumn<double>("fx");
    QTest::addColumn<double>("fy");

    const QString ticks11 = QStringLiteral("ShowTicksScale=1");
    // The needle at rest crosses the first label, which moves off it: the rule at the start angle is
    // seen on a full turn, whose scale starts straight down.
    const QString turn = QStringLiteral("AngularRange=360;TickCount=9");
    QTest::newRow("45: starts at anchor, bottom on it") << turn << 1 << "12.5" << 0.0 << 1.0;
    QTest::newRow("72: left side, sliding") << ticks11 << 1 << "10.0" << 0.0 << 0.7;
    QTest::newRow("180: centred below") << ticks11 << 5 << "50.0" << 0.5 << 0.0;
    QTest::newRow("234: right side, sliding") << ticks11 << 7 << "70.0" << 1.0 << 0.1;
    QTest::newRow("315: ends at anchor") << ticks11 << 10 << "100.0" << 1.0 << 1.0;
    const QString half = QStringLiteral("AngularRange=180;TickCount=3;TickDigits=0");
    QTest::newRow("90: centred vertically, right of anchor")
        << "AngularRange=360;TickCount=5;TickDigits=0" << 1 << "25" << 0.0 << 0.5;
    QTest::newRow("180 of 180: centred below") << half << 1 << "50" << 0.5 << 0.0;
    QTest::newRow("270: centred vertically, left of anchor") << half << 2 << "100" << 1.0 << 0.5;
    const QString log = QStringLiteral("LogScale=1;Max=1000;TickCount=4");
    QTest::newRow("log 2.4 at 45") << log + ";AngularRange=360;TickCount=9" << 1 << "2.4" << 0.0 << 1.0;
    QTest::newRow("log 10 at 135") << log << 1 << "10.0" << 0.0 << 0.0;
    QTest::newRow("log 100 at 225") << log << 2 << "100.0" << 1.0 << 0.0;
    QTest::newRow("log 1000") << log << 3 << "1000.0" << 1.0 << 1.0;
    QTest::newRow("abbreviated") << "Max=3000;TickValAbbr=1;TickCount=3" << 1 << "1k5" << 0.5 << 0.0;
}

void TestAnalogMeterGeometry::tickLabels()
{
    QFETCH(QString, setup);
    QFETCH(int, index);
    QFETCH(double, fx);
    QFETCH(double, fy);
    TAnalogMeter g;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    g.setFont(font);
    // The rule alone: no tick lines or caption for a label to keep clear of (labels stand a pixel off
    // their ticks' ends, which the rule does not leave).
    g.setShowTicks(false);
    g.setCaption(QString());
    QVERIFY(run(g, setup));
    QVERIFY(showAt(g, 300, 280));

    const QList<TAnalogMeter::TickLabel> labels = g.TickLabels();
    QCOMPARE(labels.size(), g.TickCount());
    const TAnalogMeter::TickLabel& label = labels.at(index);
    QTEST(label.text, "text");
    // Labels stand at the inner ends of the ticks, in both scale modes.
    QCOMPARE(label.anchor, g.TickLine(index + 1).p2());
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(label.text);
    const int h = fm.height();
    QVERIFY2(h % 10 != 0, "fractions of h must not land on whole numbers");
    QCOMPARE(label.rect.size(), QSize(w, h));
    QCOMPARE(label.rect.left(), label.anchor.x() - int(w * fx));
    QCOMPARE(label.rect.top(), label.anchor.y() - int(h * fy));
}

void TestAnalogMeterGeometry::scalesAtTheEndsOfFloats_data()
{
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("logarithmic");
    const float largest = std::numeric_limits<float>::max();
    QTest::newRow("every float, at the top") << -largest << largest << largest << false;
    QTest::newRow("every float, at the bottom") << -largest << largest << -largest << false;
    QTest::newRow("log from the smallest float")
        << std::numeric_limits<float>::denorm_min() << largest << largest << true;
    QTest::newRow("log, at the bottom")
        << std::numeric_limits<float>::min() << largest << std::numeric_limits<float>::min() << true;
    QTest::newRow("one float wide") << 1.0f << std::nextafter(1.0f, 2.0f) << std::nextafter(1.0f, 2.0f)
                                    << false;
}

// Scales out to the ends of the floats: the needle, the ticks and their labels stay on the dial.
void TestAnalogMeterGeometry::scalesAtTheEndsOfFloats()
{
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(float, value);
    QFETCH(bool, logarithmic);
    TAnalogMeter g;
    g.setMax(max);
    g.setMin(min);
    g.setLogScale(logarithmic);
    g.setValue(value);
    QVERIFY(showAt(g, 250, 200));
    QVERIFY(!render(g).isNull());
    const float angle = g.ValueAngle(g.Value());
    QVERIFY2(angle >= g.StartAngle() && angle <= g.StartAngle() + float(g.AngularRange()),
             qPrintable(QString::number(angle)));
    QVERIFY(g.rect().contains(g.NeedleTip()));
    for (const TAnalogMeter::TickLabel& label : g.TickLabels())
        QVERIFY(g.rect().contains(label.anchor));
}
