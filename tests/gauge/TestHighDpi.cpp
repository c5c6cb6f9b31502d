// The gauge on a screen with a device pixel ratio of 2: the off-screen images follow the ratio, so lines
// stay crisp, while the geometry stays in logical pixels.
#include "tests/gauge/GaugeTestSupport.h"

#include <QApplication>

class TestAnalogMeterHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void imagesFollowThePixelRatio();
};

void TestAnalogMeterHighDpi::imagesFollowThePixelRatio()
{
    TAnalogMeter g;
    g.setColor(rgbToColor(230, 230, 230));
    g.setTickColor(rgbToColor(0, 0, 200));
    QVERIFY(gaugetest::showAt(g, 121, 117));
    QCOMPARE(g.devicePixelRatioF(), 2.0);

    // Logical geometry as at a ratio of 1.
    QCOMPARE(g.Margin(), 5);
    QCOMPARE(g.CenterX(), 60);
    QCOMPARE(g.TickLine(6), QLine(60, 14, 60, 20));

    const QImage image = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(242, 234));
    // The one-pixel tick at 180 degrees (logical x 60, y 14..20; its outer end lies on the ring border)
    // is two device pixels wide, solid, with no blended neighbours: a stretched 1x image would blur it.
    const QRgb tick = gaugetest::rgb(g.TickColor(), g);
    const QRgb face = gaugetest::rgb(g.Color(), g);
    for (int y = 2 * 16; y < 2 * 20; ++y) {
        QCOMPARE(image.pixel(119, y), face);
        QCOMPARE(image.pixel(120, y), tick);
        QCOMPARE(image.pixel(121, y), tick);
        QCOMPARE(image.pixel(122, y), face);
    }
    // The frame's left line covers device columns 0 and 1 only.
    const QRgb shadow = gaugetest::rgb(clBtnShadow, g);
    QCOMPARE(image.pixel(0, 100), shadow);
    QCOMPARE(image.pixel(1, 100), shadow);
    QVERIFY(image.pixel(2, 100) != shadow);
}

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestAnalogMeterHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestHighDpi.moc"
