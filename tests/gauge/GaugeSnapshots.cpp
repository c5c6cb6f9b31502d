// Writes PNG pictures of the gauge set-ups the station uses and of the default gauge, for looking at:
//   gauge_snapshots <folder>
#include "gauge/AnalogMeter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLocale>

namespace {

// The station's gauge: 0..120 % of the nominal over 180 degrees, five ticks, OK zone yellow up to
// 110 %, red above, in the station's narrow face (its panels give the gauge 146 x 88).
void setUpStationGauge(TAnalogMeter& g, float nominal, int tickDigits, const QString& unit)
{
    QFont font(QStringLiteral("Arial Narrow"));
    font.setPixelSize(12);
    g.setFont(font);
    g.setAngularRange(180);
    g.setCaption(unit);
    g.setEnableZoneEvents(false);
    g.setMax(float(static_cast<long double>(nominal) * 1.2L));
    g.setHighZoneValue(float(static_cast<long double>(nominal) * 1.1L));
    g.setLowZoneValue(nominal);
    g.setLowZoneColor(g.Color());
    g.setOKZoneColor(clYellow);
    g.setHighZoneColor(clRed);
    g.setNeedleWidth(3);
    g.setShowTicksScale(true);
    g.setShowValue(false);
    g.setTickCount(5);
    g.setTickDigits(tickDigits);
}

void save(TAnalogMeter& g, const QString& path)
{
    g.show();
    g.grab().toImage().save(path);
    g.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The station's users read decimal commas.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));

    // Every scale the station's sensors give, idle (the needle at zero), at the panel's size and a
    // little larger.
    struct Scale
    {
        const char* name;
        float nominal;
        int tickDigits;
        const char* unit;
    };
    const Scale scales[] = {{"nm2", 50, 2, "Нм"},
                            {"kgsm3", float(50.0L * 0.10197162f), 3, "кгсм"},
                            {"nm0", 1000, 0, "Нм"},
                            {"nm1", 500, 1, "Нм"}};
    for (const Scale& s : scales)
        for (const QSize size : {QSize(146, 88), QSize(148, 90)}) {
            TAnalogMeter g;
            g.resize(size);
            setUpStationGauge(g, s.nominal, s.tickDigits, QString::fromUtf8(s.unit));
            save(g, dir.filePath(QStringLiteral("gauge-station-%1-%2x%3.png")
                                     .arg(s.name)
                                     .arg(size.width())
                                     .arg(size.height())));
        }

    TAnalogMeter current;
    current.resize(250, 200);
    setUpStationGauge(current, 50, 2, QStringLiteral("Нм"));
    current.setValue(32.5f);
    save(current, dir.filePath("gauge-station-current.png"));

    TAnalogMeter peak;
    peak.resize(250, 200);
    setUpStationGauge(peak, 50, 2, QStringLiteral("Нм"));
    peak.setValue(57.1f);
    save(peak, dir.filePath("gauge-station-max.png"));

    TAnalogMeter standard;
    standard.resize(121, 117);
    standard.setValue(63.4f);
    save(standard, dir.filePath("gauge-default.png"));

    TAnalogMeter large;
    large.resize(300, 280);
    large.setShowTicksScale(true);
    large.setValue(93.0f);
    save(large, dir.filePath("gauge-default-large.png"));

    TAnalogMeter pictured;
    pictured.resize(300, 280);
    QImage picture(300, 280, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x / 3, 90 + y / 4, 160));
    pictured.setBackGround(picture);
    pictured.setShowBackground(true);
    pictured.setShowTicksScale(true);
    pictured.setCaptionPosition(TAnalogMeter::cpBottom);
    pictured.setValue(47.0f);
    save(pictured, dir.filePath("gauge-background.png"));
    return 0;
}
