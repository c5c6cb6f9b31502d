#pragma once

#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTest>

// The station's dial gauges as they stand idle once a sensor is taken on, for every kind of scale a
// sensor gives: each tick label reads as it is, clear of the caption's box, of the other labels, of
// the needle at rest and of the ticks.
class TestGaugeScales : public QObject
{
    Q_OBJECT

    // The box of the pixels that differ from the background.
    static QRect paintedBox(const QImage& image, QRgb background)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

private slots:
    void labelsReadable_data()
    {
        QTest::addColumn<int>("nominal");
        QTest::addColumn<int>("decPoint");
        QTest::addColumn<bool>("kgsm");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("expected");

        struct Scale
        {
            const char* name;
            int nominal;
            int decPoint;
            bool kgsm;
            QStringList labels;
        };
        const Scale scales[] = {
            {"Нм, 2 decimals", 50, 2, false, {"0,00", "15,00", "30,00", "45,00", "60,00"}},
            {"кгсм, 3 decimals", 50, 2, true, {"0,000", "1,530", "3,059", "4,589", "6,118"}},
            {"Нм, no decimals", 1000, 0, false, {"0", "300", "600", "900", "1200"}},
            {"Нм, 1 decimal", 500, 1, false, {"0,0", "150,0", "300,0", "450,0", "600,0"}},
        };
        // The panel's own size, and a little larger.
        for (const Scale& s : scales)
            for (const QSize size : {QSize(146, 88), QSize(148, 90)})
                QTest::addRow("%s, %dx%d", s.name, size.width(), size.height())
                    << s.nominal << s.decPoint << s.kgsm << size << s.labels;
    }
    void labelsReadable()
    {
        QFETCH(int, nominal);
        QFETCH(int, decPoint);
        QFETCH(bool, kgsm);
        QFETCH(QSize, size);
        QFETCH(QStringList, expected);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        StationFixture f;
        f.start(nominal, decPoint);
        if (kgsm)
            f.st->rbKgsm->click(); // the same sensor, switched over
        f.st->show();
        // The window system lays a shown window out in its own time, which no clock of ours drives.
        QVERIFY(QTest::qWaitForWindowExposed(f.st.get()));
        TAnalogMeter* g = f.st->MeterCur;
        // The gauge fills its panel: the panel grows by what the gauge is to grow.
        f.st->pnCur->resize(f.st->pnCur->size() + size - g->size());
        QCOMPARE(g->size(), size);
        QCOMPARE(g->Value(), g->Min()); // idle: the needle at rest

        const QImage image = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor face = toQColor(g->Color(), g->palette());
        const QFontMetrics fm(g->Font());
        // The caption stands on a box of the face colour, which wipes whatever lies under it.
        const QRect caption(g->CaptionPos(), QSize(fm.horizontalAdvance(g->Caption()), fm.height()));

        const QList<TAnalogMeter::TickLabel> labels = g->TickLabels();
        QStringList texts;
        for (const TAnalogMeter::TickLabel& label : labels)
            texts << label.text;
        QCOMPARE(texts, expected);
        // Every fault of every label, so one run shows them all.
        QStringList faults;
        QList<QRect> placed;
        for (const TAnalogMeter::TickLabel& label : labels) {
            // The label alone on the face, at its place: what the gauge must show there.
            QImage alone(image.size(), QImage::Format_RGB32);
            alone.fill(face);
            QPainter p(&alone);
            p.setFont(g->Font());
            p.setPen(toQColor(g->TickColor(), g->palette()));
            p.drawText(label.rect.left(), label.rect.top() + fm.ascent(), label.text);
            p.end();
            const QRect glyphs = paintedBox(alone, face.rgb());
            QVERIFY2(!glyphs.isEmpty(), qPrintable(label.text));
            // With a pixel all round, nothing else is drawn there.
            const QRect kept = glyphs.adjusted(-1, -1, 1, 1);
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5")
                                      .arg(label.text)
                                      .arg(glyphs.x())
                                      .arg(glyphs.y())
                                      .arg(glyphs.width())
                                      .arg(glyphs.height());
            if (!image.rect().contains(kept))
                faults << where + QStringLiteral(" leaves the gauge");
            else if (image.copy(kept) != alone.copy(kept))
                faults << where + QStringLiteral(" is drawn over or touched");
            if (kept.intersects(caption))
                faults << where + QStringLiteral(" meets the caption's box");
            for (const QRect& other : std::as_const(placed))
                if (kept.intersects(other))
                    faults << where + QStringLiteral(" meets another label");
            placed << glyphs;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};
