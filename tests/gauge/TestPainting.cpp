#include "tests/gauge/TestPainting.h"

#include "tests/gauge/GaugeTestSupport.h"

#include <QLocale>
#include <QPainter>
#include <QSet>
#include <cmath>

using namespace gaugetest;

namespace {

// Colours that cannot be mistaken for each other or for the palette's.
constexpr TColor kFace = rgbToColor(230, 230, 230);
constexpr TColor kTick = rgbToColor(0, 0, 200);
constexpr TColor kLow = rgbToColor(255, 255, 0);
constexpr TColor kOk = rgbToColor(0, 200, 0);
constexpr TColor kHigh = rgbToColor(255, 0, 0);
constexpr TColor kText = rgbToColor(120, 0, 120);
constexpr QRgb kPicture = 0xffff00ff;

void useTestColours(TAnalogMeter& g)
{
    g.setColor(kFace);
    g.setTickColor(kTick);
    g.setLowZoneColor(kLow);
    g.setOKZoneColor(kOk);
    g.setHighZoneColor(kHigh);
    g.setFontColor(kText);
}

// Pixels strictly inside the zone ring: between the inner and the outer ellipse and within the scale's
// angles, kept `inset` pixels (or degrees) away from the borders.
QList<QPoint> ringPixels(const TAnalogMeter& g, int inset)
{
    const auto onScale = [&](double dx, double dy) {
        double theta = std::atan2(-dx, dy) * 180.0 / M_PI; // 0 down, growing clockwise on the screen
        if (theta < 0)
            theta += 360;
        return theta > g.StartAngle() + inset && theta < 360 - g.StartAngle() - inset;
    };
    QList<QPoint> points;
    const auto inside = [](double dx, double dy, double a, double b) {
        return (dx * dx) / (a * a) + (dy * dy) / (b * b) < 1.0;
    };
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
            const double dx = x - g.CenterX();
            const double dy = y - g.CenterY();
            if (onScale(dx, dy) && inside(dx, dy, g.RadiusX() - inset, g.RadiusY() - inset) &&
                !inside(dx, dy, g.InnerRadiusX() + inset, g.InnerRadiusY() + inset))
                points << QPoint(x, y);
        }
    return points;
}

} // namespace

void TestAnalogMeterPainting::init()
{
    QLocale::setDefault(QLocale::c());
}

void TestAnalogMeterPainting::needleReachesItsTip_data()
{
    QTest::addColumn<int>("needleWidth");
    QTest::addColumn<float>("value");
    QTest::newRow("width 2, between ticks") << 2 << 55.0f;
    QTest::newRow("width 3, between ticks") << 3 << 55.0f;
    QTest::newRow("width 3, near Min") << 3 << 3.0f;
    QTest::newRow("width 2, near Max") << 2 << 97.0f;
}

void TestAnalogMeterPainting::needleReachesItsTip()
{
    QFETCH(int, needleWidth);
    QFETCH(float, value);
    TAnalogMeter g;
    useTestColours(g);
    g.setNeedleWidth(needleWidth);
    g.setValue(value);
    QVERIFY(showAt(g, 121, 117));
    const QImage image = render(g);
    const QPoint tip = g.NeedleTip();
    const QPoint centre(g.CenterX(), g.CenterY());
    const QPoint halfway = (tip + centre) / 2;

    QCOMPARE(image.pixel(tip), rgb(kTick, g));
    QCOMPARE(image.pixel(halfway), rgb(kTick, g));
    // Across the needle, a few pixels to the side, the dial shows.
    const QPointF along = QPointF(tip - centre) / std::hypot(tip.x() - centre.x(), tip.y() - centre.y());
    const QPoint aside = halfway + QPointF(-along.y() * 5, along.x() * 5).toPoint();
    QCOMPARE(image.pixel(aside), rgb(kFace, g));
}

void TestAnalogMeterPainting::knobTakesTheZoneColour_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<float>("value");
    QTest::addColumn<TColor>("expected");

    QTest::newRow("at the low threshold") << "" << 10.0f << kLow;
    QTest::newRow("just above low") << "" << 10.5f << kOk;
    QTest::newRow("at the high threshold") << "" << 90.0f << kHigh;
    QTest::newRow("just below high") << "" << 89.5f << kOk;
    QTest::newRow("Min, empty low zone") << "LowZoneValue=0" << 0.0f << kOk;
    QTest::newRow("Max, empty high zone") << "HighZoneValue=100" << 100.0f << kOk;
    QTest::newRow("zones hidden") << "ShowZones=0" << 5.0f << kLow;
    QTest::newRow("zones transparent") << "TransparentZones=1" << 95.0f << kHigh;
}

void TestAnalogMeterPainting::knobTakesTheZoneColour()
{
    QFETCH(QString, setup);
    QFETCH(float, value);
    QFETCH(TColor, expected);
    TAnalogMeter g;
    useTestColours(g);
    QVERIFY(run(g, setup));
    QVERIFY(showAt(g, 121, 117));
    g.setValue(value);
    const QImage image = render(g);
    QCOMPARE(image.pixel(g.CenterX(), g.CenterY()), rgb(expected, g));
    QCOMPARE(image.pixel(g.CenterX() - g.KnobRadius() + 2, g.CenterY()), rgb(expected, g));
}

void TestAnalogMeterPainting::zoneRing_data()
{
    QTest::addColumn<bool>("showZones");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("zones") << true << false;
    QTest::newRow("transparent zones") << true << true;
    QTest::newRow("no zones") << false << false;
    QTest::newRow("no zones, transparent") << false << true;
}

void TestAnalogMeterPainting::zoneRing()
{
    QFETCH(bool, showZones);
    QFETCH(bool, transparent);
    TAnalogMeter g;
    useTestColours(g);
    g.setShowZones(showZones);
    g.setTransparentZones(transparent);
    QVERIFY(showAt(g, 300, 250));
    const QImage image = render(g);

    QSet<QRgb> colours;
    for (const QPoint& p : ringPixels(g, 3))
        colours.insert(image.pixel(p));
    const QRgb outline = rgb(clBtnShadow, g);
    const bool zoneColours =
        colours.contains(rgb(kLow, g)) && colours.contains(rgb(kOk, g)) && colours.contains(rgb(kHigh, g));
    if (!showZones) {
        // No pies and no inner border: the ring is plain face.
        QCOMPARE(colours, QSet<QRgb>{rgb(kFace, g)});
    } else if (transparent) {
        // Only the outlines: the radial dividers cross the ring.
        QVERIFY(!colours.contains(rgb(kLow, g)) && !colours.contains(rgb(kOk, g)));
        QVERIFY(colours.contains(rgb(kFace, g)));
        QVERIFY(colours.contains(outline));
    } else {
        QVERIFY(zoneColours);
        QVERIFY(colours.contains(outline));
    }
    // The dial inside is always wiped to the face colour.
    QCOMPARE(image.pixel(g.CenterX() + g.InnerRadiusX() / 2, g.CenterY() + g.InnerRadiusY() / 3),
             rgb(kFace, g));
}

void TestAnalogMeterPainting::zoneBoundaries_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<TColor>("expected");
    // Zones at 25 and 75 of 0..100 over 180 degrees: boundaries at 135 and 225 degrees.
    QTest::newRow("start of the scale") << 93.0f << kLow;
    QTest::newRow("before the low boundary") << 132.0f << kLow;
    QTest::newRow("after the low boundary") << 138.0f << kOk;
    QTest::newRow("top") << 180.0f << kOk;
    QTest::newRow("before the high boundary") << 222.0f << kOk;
    QTest::newRow("after the high boundary") << 228.0f << kHigh;
    QTest::newRow("end of the scale") << 267.0f << kHigh;
}

void TestAnalogMeterPainting::zoneBoundaries()
{
    // On a wide, flat dial the true direction and Qt's parametric arc angle differ by several degrees
    // near 135 and 225: the zones must end on the true rays of their values.
    QFETCH(float, angle);
    QFETCH(TColor, expected);
    TAnalogMeter g;
    useTestColours(g);
    g.setAngularRange(180);
    g.setLowZoneValue(25);
    g.setHighZoneValue(75);
    QVERIFY(showAt(g, 400, 150));
    const int midX = (g.RadiusX() + g.InnerRadiusX()) / 2;
    const int midY = (g.RadiusY() + g.InnerRadiusY()) / 2;
    const QPoint p = QPoint(g.CenterX(), g.CenterY()) + TAnalogMeter::EllipsePoint(midX, midY, angle);
    QCOMPARE(render(g).pixel(p), rgb(expected, g));
}

void TestAnalogMeterPainting::noTicksBelowTwo_data()
{
    QTest::addColumn<int>("tickCount");
    QTest::addColumn<bool>("ticksDrawn");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << true;
}

void TestAnalogMeterPainting::noTicksBelowTwo()
{
    QFETCH(int, tickCount);
    QFETCH(bool, ticksDrawn);
    TAnalogMeter withTicks;
    withTicks.setTickCount(tickCount);
    withTicks.setShowTicksScale(true);
    TAnalogMeter without;
    without.setShowTicks(false);
    without.setShowTicksScale(false);
    QVERIFY(showAt(withTicks, 200, 180));
    QVERIFY(showAt(without, 200, 180));
    QCOMPARE(render(withTicks) != render(without), ticksDrawn);
}

void TestAnalogMeterPainting::logScaleLabels()
{
    // Log scale 1..1000 with 4 ticks: the labels read 1, 10, 100, 1000. Each label's box on the gauge
    // must hold exactly that text, drawn the same way on a plain face.
    TAnalogMeter g;
    useTestColours(g);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    g.setFont(font);
    g.setLogScale(true);
    g.setMax(1000);
    g.setTickCount(4);
    g.setShowTicks(false);
    g.setShowTicksScale(true);
    g.setShowValue(false);
    g.setCaption(QString());
    g.setValue(3.1623f); // the needle lies along 90 degrees, clear of every label
    QVERIFY(showAt(g, 300, 300));
    const QImage image = render(g);

    const QStringList expected{"1.0", "10.0", "100.0", "1000.0"};
    const QList<TAnalogMeter::TickLabel> labels = g.TickLabels();
    QCOMPARE(labels.size(), expected.size());
    for (int i = 0; i < labels.size(); ++i) {
        const QRect box = labels[i].rect;
        QImage reference(box.size(), QImage::Format_RGB32);
        reference.fill(toQColor(kFace));
        QPainter p(&reference);
        p.setFont(font);
        p.setPen(toQColor(kTick));
        p.drawText(QPointF(0, QFontMetrics(font).ascent()), expected[i]);
        p.end();
        QCOMPARE(image.copy(box), reference);
    }
}

void TestAnalogMeterPainting::valueChangesLeaveNoTrace_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("plain") << false;
    QTest::newRow("with background") << true;
}

void TestAnalogMeterPainting::valueChangesLeaveNoTrace()
{
    // The dynamic layer wipes the dial with one ellipse and erases the old value text by drawing it in the
    // face colour; after a round trip of values the picture is exactly what it was.
    QFETCH(bool, background);
    TAnalogMeter g;
    g.setShowTicksScale(true);
    if (background) {
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        g.setBackGround(picture);
        g.setShowBackground(true);
    }
    QVERIFY(showAt(g, 200, 150));
    const QImage before = render(g);
    g.setValue(77.7f);
    const QImage moved = render(g);
    g.setValue(8.8f);
    g.setValue(100);
    g.setValue(0);
    QVERIFY(moved != before);
    QCOMPARE(render(g), before);
}

void TestAnalogMeterPainting::valueChangeAfterDialWrite_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("background");
    for (const bool background : {false, true}) {
        const char* over = background ? ", with background" : "";
        QTest::addRow("Caption%s", over) << "Caption=Нм" << background;
        QTest::addRow("TickColor%s", over) << "TickColor=32768" << background;
        QTest::addRow("TickCount%s", over) << "TickCount=4" << background;
    }
}

void TestAnalogMeterPainting::valueChangeAfterDialWrite()
{
    // A value change copies the dial (ticks, labels, caption) as last prepared; a write that changes
    // the dial without a full redraw must still show through every value change after it: the picture
    // is the one of a gauge set up that way from the start.
    QFETCH(QString, write);
    QFETCH(bool, background);
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const auto setUp = [&](TAnalogMeter& g) {
        useTestColours(g);
        g.setShowTicksScale(true);
        if (background) {
            g.setBackGround(picture);
            g.setShowBackground(true);
        }
    };
    TAnalogMeter g;
    setUp(g);
    QVERIFY(showAt(g, 200, 150));
    g.setValue(30);
    QVERIFY(run(g, write));
    g.setValue(60);

    TAnalogMeter fresh;
    setUp(fresh);
    QVERIFY(run(fresh, write));
    fresh.setValue(60);
    QVERIFY(showAt(fresh, 200, 150));
    QCOMPARE(render(g), render(fresh));
}

void TestAnalogMeterPainting::backgroundThroughTheMask_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("shows");

    QTest::newRow("corner on the picture") << false << "corner"
                                           << "picture";
    QTest::newRow("beyond the picture") << false << "beyond"
                                        << "face";
    QTest::newRow("inside the dial") << false << "dial"
                                     << "picture";
    QTest::newRow("zone ring") << false << "ring"
                               << "zone";
    QTest::newRow("needle") << false << "needle"
                            << "tick";
    QTest::newRow("frame") << false << "frame"
                           << "shadow";
    QTest::newRow("transparent zone ring") << true << "ring"
                                           << "picture";
    QTest::newRow("transparent, needle") << true << "needle"
                                         << "tick";
}

void TestAnalogMeterPainting::backgroundThroughTheMask()
{
    QFETCH(bool, transparent);
    QFETCH(QString, where);
    QFETCH(QString, shows);
    TAnalogMeter g;
    useTestColours(g);
    g.setTransparentZones(transparent);
    g.setValue(50); // needle straight up
    QImage picture(260, 260, QImage::Format_RGB32);
    picture.fill(kPicture);
    g.setBackGround(picture);
    g.setBackGroundLeft(-10); // the picture covers x 0..249 of the 300 pixels
    g.setBackGroundTop(-10);
    g.setShowBackground(true);
    QVERIFY(showAt(g, 300, 250));
    const QImage image = render(g);

    const QMap<QString, QPoint> points{
        {"corner", QPoint(8, 8)},
        {"beyond", QPoint(290, 240)},
        {"dial", QPoint(g.CenterX() - g.InnerRadiusX() / 2, g.CenterY() + g.InnerRadiusY() / 3)},
        {"ring", QPoint(g.CenterX(), g.CenterY() - (g.RadiusY() + g.InnerRadiusY()) / 2)},
        {"needle", QPoint(g.CenterX(), g.CenterY() - g.InnerRadiusY() / 2)},
        {"frame", QPoint(0, 100)},
    };
    const QMap<QString, QRgb> colours{
        {"picture", kPicture},   {"face", rgb(kFace, g)},         {"zone", rgb(kOk, g)},
        {"tick", rgb(kTick, g)}, {"shadow", rgb(clBtnShadow, g)},
    };
    QCOMPARE(image.pixel(points.value(where)), colours.value(shows));
}

void TestAnalogMeterPainting::captionOverBackground()
{
    // The caption's glyphs are opaque while its box lets the picture through.
    TAnalogMeter g;
    useTestColours(g);
    g.setCaption(QStringLiteral("WMW"));
    QImage picture(300, 250, QImage::Format_RGB32);
    picture.fill(kPicture);
    g.setBackGround(picture);
    g.setShowBackground(true);
    QVERIFY(showAt(g, 300, 250));
    const QImage image = render(g);
    const QFontMetrics fm(g.Font());
    const QRect box(g.CaptionPos(), QSize(fm.horizontalAdvance(g.Caption()), fm.height()));

    QSet<QRgb> colours;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            colours.insert(image.pixel(x, y));
    QCOMPARE(colours, (QSet<QRgb>{kPicture, rgb(kText, g)}));
}
