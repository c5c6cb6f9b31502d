/*
 * Checks the application's pictures as they come out of the compiled-in resources: size,
 * transparency, colours, and the pairing of normal and disabled versions. Slots ending in _data
 * supply the rows for the slot of the same name. Pixel checks mostly go through load(), which
 * brings pictures to one format, and anyPixel(), which is negated to state that no pixel breaks a
 * rule.
 */
#pragma once

#include "resources/Pictures.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QTest>
#include <functional>

// The pictures come from the static library alone: this test links zetra_resources and never
// initialises resources by hand, so it also proves that the linking carries them.
class TestResources : public QObject
{
    Q_OBJECT

    static QImage load(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

    // Stops at the first match. An image without pixels gives false, so a negated check would pass
    // on a picture that failed to load; loadsWithSize is the test that catches that.
    static bool anyPixel(const QImage& image, const std::function<bool(QRgb)>& test)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (test(image.pixel(x, y))) {
                    return true;
                }
            }
        }
        return false;
    }

    // Strong colour: saturated and not faint.
    static bool saturated(QRgb c) { return qAlpha(c) > 128 && QColor(c).hsvSaturation() > 100; }
    static bool grey(QRgb c)
    {
        // Allows a spread of 2 between the channels for rounding: (100, 101, 102) counts as grey,
        // (100, 100, 103) does not.
        return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) <= 2;
    }

private slots:
    void loadsWithSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("opaque");
        for (const char* name : {"delete_last", "delete_last_disabled", "clear_all", "report", "load", "save",
                                 "save_disabled", "save_xls", "save_xls_disabled"}) {
            QTest::newRow(name) << QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)) << 32
                                << false;
        }
        for (const char* name : {"range_no", "range_ok", "range_er"}) {
            QTest::newRow(name) << QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)) << 64 << true;
        }
        // These names come from the constants in Pictures.h and must load just like the file paths
        // above.
        QTest::newRow("RANGE_NO_PNG") << zetra::pictures::RangeNo << 64 << true;
        QTest::newRow("RANGE_OK_PNG") << zetra::pictures::RangeOk << 64 << true;
        QTest::newRow("RANGE_ER_PNG") << zetra::pictures::RangeEr << 64 << true;
    }

    void loadsWithSize()
    {
        QFETCH(QString, path);
        QFETCH(int, side);
        QFETCH(bool, opaque);
        // Loaded without load(), because conversion to ARGB32 would give every picture an alpha
        // channel and make the check for one below meaningless.
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(side, side));
        QVERIFY(image.hasAlphaChannel());
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        if (opaque) {
            // An opaque picture still has to carry an alpha channel, but with each pixel at full
            // alpha.
            QVERIFY(!anyPixel(argb, [](QRgb c) { return qAlpha(c) != 255; }));
        } else {
            // Tool-button pictures sit on the button face: their corners show through.
            QCOMPARE(qAlpha(argb.pixel(0, side - 1)), 0);
        }
    }

    void rangeNamesAreTheSamePictures_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("path");
        QTest::newRow("no") << zetra::pictures::RangeNo << ":/pictures/range_no.png";
        QTest::newRow("ok") << zetra::pictures::RangeOk << ":/pictures/range_ok.png";
        QTest::newRow("er") << zetra::pictures::RangeEr << ":/pictures/range_er.png";
    }

    void rangeNamesAreTheSamePictures()
    {
        QFETCH(QString, alias);
        QFETCH(QString, path);
        // Both sides go through load(), so the comparison is about pixels and not about how each
        // file stores them.
        QCOMPARE(load(alias), load(path));
    }

    void rangeNoIsAllWhite()
    {
        // Compares the whole value including alpha, so a transparent white pixel would fail too.
        QVERIFY(
            !anyPixel(load(zetra::pictures::RangeNo), [](QRgb c) { return c != qRgba(255, 255, 255, 255); }));
    }

    void rangeColours_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("hue");
        // Hues are degrees on the HSV circle, with red at 0 and green at 120.
        QTest::newRow("ok green") << zetra::pictures::RangeOk << 120;
        QTest::newRow("er red") << zetra::pictures::RangeEr << 0;
    }

    void rangeColours()
    {
        QFETCH(QString, path);
        QFETCH(int, hue);
        const QImage image = load(path);
        QVERIFY(anyPixel(image, [hue](QRgb c) {
            // Colourless pixels have hue -1, which lies 1 degree from red, so the saturation check
            // is what keeps greys from passing as red.
            const int h = QColor(c).hsvHue();
            // Takes the shorter way round the circle: for hue 0 and h 350 the two differences are
            // 350 and 10, so off is 10.
            const int off = std::min((h - hue + 360) % 360, (hue - h + 360) % 360);
            return saturated(c) && off < 25;
        }));
        // Both stand on white: the corners are white.
        QCOMPARE(image.pixel(0, 0), qRgba(255, 255, 255, 255));
        QCOMPARE(image.pixel(63, 63), qRgba(255, 255, 255, 255));
    }

    void disabledIsGrey_data()
    {
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("disabled");
        // These rows are the pictures that have a _disabled partner among those listed in
        // loadsWithSize_data.
        QTest::newRow("delete_last") << zetra::pictures::DeleteLast << ":/pictures/delete_last_disabled.png";
        QTest::newRow("save") << zetra::pictures::Save << ":/pictures/save_disabled.png";
        QTest::newRow("save_xls") << zetra::pictures::SaveXls << ":/pictures/save_xls_disabled.png";
    }

    void disabledIsGrey()
    {
        QFETCH(QString, normal);
        QFETCH(QString, disabled);
        const QImage colour = load(normal);
        const QImage greyImage = load(disabled);
        // Shows that the normal picture really is coloured; otherwise a grey one in its place
        // would go unnoticed.
        QVERIFY(anyPixel(colour, saturated));
        // Fully transparent pixels are skipped, as their colour is never seen.
        QVERIFY(!anyPixel(greyImage, [](QRgb c) { return qAlpha(c) > 0 && !grey(c); }));
        // Same outline: the grey picture covers exactly the pixels of the coloured one.
        QCOMPARE(greyImage.convertToFormat(QImage::Format_Alpha8),
                 colour.convertToFormat(QImage::Format_Alpha8));

        // The tool icon shows the drawn grey picture when its button is disabled. Pixmaps hold
        // premultiplied alpha, so compare in that form.
        const auto premultiplied = [](const QImage& image) {
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QIcon icon = zetra::pictures::toolIcon(normal);
        // QIcon makes up a greyed pixmap when none was added for the disabled state, so equality
        // with the drawn picture shows that toolIcon supplied it. The requested size is the
        // pictures' own, which avoids scaling.
        QCOMPARE(premultiplied(icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage()),
                 premultiplied(greyImage));
        QCOMPARE(premultiplied(icon.pixmap(QSize(32, 32), QIcon::Normal).toImage()), premultiplied(colour));
    }
};
