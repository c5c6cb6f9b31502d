#pragma once

#include "charts/FrameRep.h"
#include "common/Errors.h"
#include "tests/charts/ChartsTestSupport.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/ScriptedPrompts.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineSeries>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>
#include <map>
#include <numeric>

// The journal chart: points, colours, labels, band lines, range and statistics.
class TestFrameRep : public QObject
{
    Q_OBJECT

    static JournalRows rows(const QStringList& values)
    {
        JournalRows out;
        for (int i = 0; i < values.size(); ++i)
            out.append({QString::number(i + 1), values[i]});
        return out;
    }

    // Where the chart puts each point of the journal.
    static QList<QPointF> placedPoints(const TFrmRep& rep)
    {
        QList<QPointF> out;
        for (const QPointF& p : rep.serMain->points())
            out << rep.Chart->chart()->mapToPosition(p, rep.serLimL);
        return out;
    }

    // Draws the journal as the station does: the rows, then the journal model's figures.
    static void draw(TFrmRep& rep, const JournalRows& journal, double lo, double hi)
    {
        rep.PDrawJournal(journal, lo, hi);
        if (!journal.isEmpty())
            rep.setCapability(journalFigures(journal, lo, hi));
    }

    static bool near(QPointF a, QPointF b)
    {
        return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
    }

    static QStringList valuesOf(const JournalRows& journal)
    {
        QStringList out;
        for (const JournalRow& row : journal)
            out << row.value;
        return out;
    }

    // The value labels' boxes if every label stood centred above its diamond, as in a short journal:
    // the text's width with the gap of two pixels on either side, the line's height without leading.
    static QList<QRectF> centredAbove(const TFrmRep& rep)
    {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(16);
        const QFontMetricsF metrics(font);
        const qreal height = std::ceil(metrics.ascent() + metrics.descent());
        QList<QRectF> out;
        const QList<QPointF> at = placedPoints(rep);
        for (int i = 0; i < at.size(); ++i) {
            const qreal width = metrics.horizontalAdvance(rep.labelTexts()[i]) + 4;
            out << QRectF(at[i].x() - width / 2, at[i].y() - 6 - height, width, height);
        }
        return out;
    }

    // Whether the label's box touches its diamond (corners 6 pixels from the centre) from above, below,
    // the right or the left, and reaches across its centre that way.
    static bool byItsDiamond(const QRectF& box, QPointF at)
    {
        const auto is = [](qreal a, qreal b) { return qAbs(a - b) < 1e-6; };
        const bool acrossX = box.left() <= at.x() && at.x() <= box.right();
        const bool acrossY = box.top() <= at.y() && at.y() <= box.bottom();
        return (acrossX && (is(box.bottom(), at.y() - 6) || is(box.top(), at.y() + 6))) ||
               (acrossY && (is(box.left(), at.x() + 6) || is(box.right(), at.x() - 6)));
    }

private slots:
    void pointsAndColours_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QList<bool>>("inside");
        QTest::newRow("inside") << QStringList{"10", "12", "14"} << 8.0 << 16.0
                                << QList<bool>{true, true, true};
        QTest::newRow("limits belong to the band")
            << QStringList{"8", "16"} << 8.0 << 16.0 << QList<bool>{true, true};
        QTest::newRow("outside") << QStringList{"7", "17"} << 8.0 << 16.0 << QList<bool>{false, false};
        QTest::newRow("limits swapped")
            << QStringList{"10", "12"} << 16.0 << 8.0 << QList<bool>{false, false};
    }
    void pointsAndColours()
    {
        QFETCH(QStringList, values);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(QList<bool>, inside);
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.PDrawJournal(rows(values), lo, hi);
        QCOMPARE(rep.pointCount(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(rep.serMain->at(i), QPointF(i + 1, values[i].toDouble()));
            QCOMPARE(rep.pointColors()[i], inside[i] ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0));
        }
        QCOMPARE(rep.linePositions(), (QList<double>{lo, hi, (lo + hi) / 2}));
    }

    void statistics()
    {
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        draw(rep, rows({"10", "12", "14"}), 8, 16);
        QCOMPARE(rep.Sum, 36.0);
        QCOMPARE(rep.Mean, 12.0);
        QCOMPARE(rep.Sigma, 2.0);
        QVERIFY(qAbs(rep.Cp - 2.0 / 3) < 1e-12);
        QVERIFY(qAbs(rep.Cpk - 2.0 / 3) < 1e-12);

        draw(rep, rows({"12"}), 8, 16); // one row: undefined
        QCOMPARE(rep.Sigma, 0.0);
        QCOMPARE(rep.Cp, -1.0);
        QCOMPARE(rep.Cpk, -1.0);
        QCOMPARE(rep.pointCount(), 1);
        QCOMPARE(rep.linePositions().size(), 3);
    }

    // The chart computes no figures of its own: a redraw keeps those it was handed, so the report tells
    // the station's Cp and Cpk.
    void redrawKeepsTheFiguresHandedIn()
    {
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        const Capability figures = journalFigures(rows({"10", "12", "14"}), 8, 16);
        rep.setCapability(figures);
        for (const QStringList& values : {QStringList{"9", "15"}, QStringList{"9", "15", "11"}}) {
            rep.PDrawJournal(rows(values), 8, 16);
            QCOMPARE(rep.pointCount(), values.size());
            QCOMPARE(rep.Sum, figures.Sum);
            QCOMPARE(rep.Mean, figures.Mean);
            QCOMPARE(rep.Sigma, figures.Sigma);
            QCOMPARE(rep.Cp, figures.Cp);
            QCOMPARE(rep.Cpk, figures.Cpk);
        }
    }

    // Equal rows have no spread, whatever rounding residue their mean leaves in the squares (1e-27 for
    // thirty rows of 30.10): Cp and Cpk are undefined, as for one row.
    void equalRowsHaveNoCapability_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("two equal rows") << QStringList(2, "12.5");
        QTest::newRow("thirty rows of 30.10") << QStringList(30, "30.10");
        QTest::newRow("three rows of 0.1") << QStringList(3, "0.1");
    }
    void equalRowsHaveNoCapability()
    {
        QFETCH(QStringList, values);
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        draw(rep, rows(values), 20, 40);
        QCOMPARE(rep.Sigma, 0.0);
        QCOMPARE(rep.Cp, -1.0);
        QCOMPARE(rep.Cpk, -1.0);
    }

    // Every line and every point stays in view: the range is their extent widened by 2 %, or by 1 when
    // it has no height.
    void rangeKeepsBandInView()
    {
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.PDrawJournal(rows({"10", "12", "14"}), 0, 100);
        QCOMPARE(rep.valueAxis()->min(), -2.0);
        QCOMPARE(rep.valueAxis()->max(), 102.0);
        QCOMPARE(rep.pointAxis()->min(), 1 - 0.04);
        QCOMPARE(rep.pointAxis()->max(), 3 + 0.04);
        rep.PDrawJournal(rows({"5"}), 5, 5);
        QCOMPARE(rep.valueAxis()->min(), 4.0);
        QCOMPARE(rep.valueAxis()->max(), 6.0);
        QCOMPARE(rep.pointAxis()->min(), 0.0);
        QCOMPARE(rep.pointAxis()->max(), 2.0);
    }

    void labelsUseUpToNineDigits_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("four decimals") << "1234,5678"
                                       << "1234,5678";
        QTest::newRow("nine digits") << "0,1234567891"
                                     << "0,123456789";
        QTest::newRow("integer") << "20"
                                 << "20";
    }
    void labelsUseUpToNineDigits()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.PDrawJournal(rows({value}), 0, 1);
        QCOMPARE(rep.labelTexts(), QStringList{label});
    }

    void emptyJournalChangesNothing()
    {
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        draw(rep, rows({"10", "12", "14"}), 8, 16);
        draw(rep, {}, 0, 1);
        QCOMPARE(rep.pointCount(), 3);
        QCOMPARE(rep.Mean, 12.0);
        QCOMPARE(rep.linePositions().first(), 8.0);
    }

    void clearHidesEverything()
    {
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        draw(rep, rows({"10", "12", "14"}), 8, 16);
        rep.PClearGraph();
        QCOMPARE(rep.pointCount(), 0);
        QVERIFY(rep.linePositions().isEmpty());
        QVERIFY(!rep.serLimL->isVisible());
        QVERIFY(rep.labelTexts().isEmpty());
        QCOMPARE(rep.Sum, 0.0);
        QCOMPARE(rep.Mean, 0.0);
        QVERIFY(qAbs(rep.Cp - 2.0 / 3) < 1e-12); // kept: nothing reads it while the journal is empty
    }

    void badRowStopsTheRedrawThere()
    {
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        draw(rep, rows({"10", "12", "14"}), 8, 16);
        QVERIFY_THROWS_EXCEPTION(ConversionError, draw(rep, rows({"9", "x", "11"}), 8, 16));
        QCOMPARE(rep.pointCount(), 1);
        QCOMPARE(rep.linePositions().size(), 3);
        QCOMPARE(rep.Mean, 12.0); // the statistics of the last full redraw
    }

    void bitmapFileAndCancel()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.resize(596, 469);
        rep.PDrawJournal(rows({"10", "12", "14"}), 8, 16);
        const QString name = dir.filePath("chart.png"); // saved as a bitmap whatever the extension
        prompts.answers = {name, QString()};
        rep.miSaveToFile->trigger();
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("BM"));
        QCOMPARE(prompts.lastFileDialog.defaultSuffix, QStringLiteral("bmp"));
        QCOMPARE(prompts.lastFileDialog.filters.first(), QStringLiteral("Bitmaps (*.bmp)"));
        rep.miSaveToFile->trigger(); // cancelled: nothing more
        QCOMPARE(prompts.texts(), QStringList{});
    }

    // The context menu's items, in order, and the copy to the clipboard of the chart as it is drawn.
    void pictureMenuAndClipboard()
    {
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.resize(596, 469);
        rep.show();
        rep.PDrawJournal(rows({"10", "12", "17"}), 8, 16);
        QCOMPARE(rep.pmRep->actions(), (QList<QAction*>{rep.miSaveToFile, rep.miSaveToClipboard}));
        QCOMPARE(rep.miSaveToFile->text(), QStringLiteral("Сохранить график в bmp-файл"));
        QCOMPARE(rep.miSaveToClipboard->text(), QStringLiteral("Сохранить график в карман"));
        QCOMPARE(rep.Chart->contextMenuPolicy(), Qt::CustomContextMenu);

        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        rep.miSaveToClipboard->trigger();
        const QImage copied = QGuiApplication::clipboard()->image();
        QVERIFY(!copied.isNull());
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
                 rep.picture().toImage().convertToFormat(QImage::Format_RGB32));
        QVERIFY(prompts.shown.isEmpty());
    }

    // The labels a paint places. Centred above their diamonds, the labels of the crowded journals would
    // overlap and some of the others would cross the chart's edge (the fixture is checked for that
    // first). Placed, no two overlap and all are inside the chart, each by its own diamond; the last
    // point's and every red point's show; the others cover no other diamond. Where all fit, all show,
    // and the green ones that fit centred above their diamonds stand there.
    void labelsStayReadable_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("crowded");
        QTest::addColumn<bool>("atEdge");
        const QSize panel(596, 469);
        QStringList edges = valuesOf(scatteredJournal(20));
        edges.first() = "29.5";
        edges.last() = "30.1234567";
        QStringList oneOutside = valuesOf(scatteredJournal(150));
        for (int i = 39; i < oneOutside.size(); i += 40) // every fortieth is outside the band
            oneOutside[i] = "25.5";
        oneOutside[99] = "29.25";

        QTest::newRow("short") << valuesOf(scatteredJournal(12)) << 22.0 << 28.0 << panel << false << false;
        QTest::newRow("short, top and bottom points")
            << QStringList{"10", "12", "17", "7", "14"} << 8.0 << 16.0 << panel << false << true;
        QTest::newRow("25 rows") << valuesOf(scatteredJournal(25)) << 22.0 << 28.0 << panel << true << false;
        QTest::newRow("200 rows") << valuesOf(scatteredJournal(200)) << 22.0 << 28.0 << panel << true << true;
        QTest::newRow("top-left and top right-most points") << edges << 22.0 << 28.0 << panel << true << true;
        QTest::newRow("one outside the band among many")
            << oneOutside << 22.0 << 28.0 << panel << true << true;
        QTest::newRow("report picture's box")
            << valuesOf(scatteredJournal(30)) << 22.0 << 28.0 << QSize(640, 464) << true << false;
        QTest::newRow("small chart") << valuesOf(scatteredJournal(60)) << 22.0 << 28.0 << QSize(300, 220)
                                     << true << true;
    }
    void labelsStayReadable()
    {
        QFETCH(QStringList, values);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(QSize, size);
        QFETCH(bool, crowded);
        QFETCH(bool, atEdge);
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.resize(size);
        rep.show();
        rep.PDrawJournal(rows(values), lo, hi);
        QCoreApplication::processEvents();
        const QRectF chart = rep.Chart->chart()->rect();
        const QList<QPointF> at = placedPoints(rep);
        const int n = int(at.size());

        const QList<QRectF> wanted = centredAbove(rep);
        bool overlapping = false, crossing = false;
        for (int i = 0; i < n; ++i) {
            crossing = crossing || !chart.contains(wanted[i]);
            for (int j = i + 1; j < n; ++j)
                overlapping = overlapping || wanted[i].intersects(wanted[j]);
        }
        QCOMPARE(overlapping, crowded);
        QCOMPARE(crossing, atEdge);

        const QList<JournalLabel> placed = rep.placedLabels();
        QSet<int> shown;
        for (int k = 0; k < placed.size(); ++k) {
            const JournalLabel& label = placed[k];
            QVERIFY(label.row >= 0 && label.row < n);
            QVERIFY(!shown.contains(label.row));
            shown.insert(label.row);
            QCOMPARE(label.text, rep.labelTexts()[label.row]);
            QVERIFY2(chart.contains(label.box), qPrintable(label.text));
            QVERIFY2(byItsDiamond(label.box, at[label.row]), qPrintable(label.text));
            for (int j = k + 1; j < placed.size(); ++j)
                QVERIFY2(!label.box.intersects(placed[j].box), qPrintable(label.text + " " + placed[j].text));
            const bool red = rep.pointColors()[label.row] == QColor(0xFF, 0, 0);
            if (!red && label.row != n - 1)
                for (int i = 0; i < n; ++i)
                    QVERIFY2(i == label.row || !label.box.adjusted(-4, -4, 4, 4).contains(at[i]),
                             qPrintable(label.text));
        }
        QVERIFY(shown.contains(n - 1));
        for (int i = 0; i < n; ++i)
            if (rep.pointColors()[i] == QColor(0xFF, 0, 0))
                QVERIFY2(shown.contains(i), qPrintable(rep.labelTexts()[i]));
        if (!crowded) {
            QCOMPARE(placed.size(), n);
            for (const JournalLabel& label : placed) {
                const QPointF p = at[label.row];
                const QRectF above(p.x() - label.box.width() / 2, p.y() - 6 - label.box.height(),
                                   label.box.width(), label.box.height());
                // A red one tops a spike of the line and may stand beside it, off the line.
                if (chart.contains(above) && rep.pointColors()[label.row] != QColor(0xFF, 0, 0))
                    QCOMPARE(label.box, above);
            }
        } else {
            QVERIFY(placed.size() < n);
        }
    }

    // Every point's value is its diamond's tooltip, the labels that give way included; off the
    // diamonds there is none.
    void toolTipShowsValue()
    {
        const LocaleScope ru(commaLocale());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.resize(596, 469);
        rep.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rep));
        rep.PDrawJournal(scatteredJournal(30, commaLocale()), 22, 28);
        QCoreApplication::processEvents();
        QSet<int> shown;
        for (const JournalLabel& label : rep.placedLabels())
            shown.insert(label.row);
        int hidden = 0;
        while (shown.contains(hidden))
            ++hidden;
        QVERIFY(hidden < rep.pointCount());

        QWidget* viewport = rep.Chart->viewport();
        const QList<QPointF> at = placedPoints(rep);
        const auto onScreen = [&](QPointF p) {
            return rep.Chart->mapFromScene(rep.Chart->chart()->mapToScene(p));
        };
        const auto toolTipAt = [&](QPoint pos) {
            QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
            QCoreApplication::sendEvent(viewport, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        for (const int row : {hidden, rep.pointCount() - 1}) {
            QCOMPARE(toolTipAt(onScreen(at[row] + QPointF(2, 1))), rep.labelTexts()[row]);
            QVERIFY(rep.labelTexts()[row].contains(u','));
        }
        // Just above a diamond, and halfway between two (some 17 pixels apart): no tooltip, and one up
        // goes.
        for (const QPointF off : {at[hidden] - QPointF(0, 8), (at[hidden] + at[hidden + 1]) / 2}) {
            QCOMPARE(toolTipAt(onScreen(at[hidden])), rep.labelTexts()[hidden]);
            toolTipAt(onScreen(off));
            QTRY_VERIFY(!QToolTip::isVisible());
        }
    }

    // Rows and limits at the ends of the doubles (a store row edited by hand, a limit typed as 1e308):
    // the chart paints, and whatever it places lies at coordinates a painter can take; Cp and Cpk are
    // undefined where the spread overflows.
    void extremeRowsStayPaintable_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<bool>("capability");
        QTest::newRow("1e308 and -1e308")
            << QStringList{"50", "1e308", "-1e308", "51"} << 20.0 << 40.0 << false;
        QTest::newRow("1e300 and -1e300")
            << QStringList{"50", "1e300", "-1e300", "51"} << 20.0 << 40.0 << false;
        QTest::newRow("limits at the ends of the doubles")
            << QStringList{"30", "31", "29"} << -1.7e308 << 1.7e308 << false;
        QTest::newRow("one row far above") << QStringList{"30", "31", "1e100"} << 20.0 << 40.0 << true;
    }
    void extremeRowsStayPaintable()
    {
        QFETCH(QStringList, values);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(bool, capability);
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.resize(596, 469);
        rep.show();
        draw(rep, rows(values), lo, hi);
        QCoreApplication::processEvents();
        QVERIFY(!rep.picture().isNull());
        const QRectF paintable(-1e6, -1e6, 2e6, 2e6);
        for (const QPointF& p : rep.linePoints())
            QVERIFY2(paintable.contains(p), qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        for (const JournalLabel& label : rep.placedLabels())
            QVERIFY(paintable.contains(label.box));
        QCOMPARE(rep.Cp != -1, capability);
    }

    // Each diamond sits on its point in its own colour, above the line.
    void diamondsOnTheirPoints()
    {
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.resize(596, 469);
        rep.show();
        rep.PDrawJournal(rows({"10", "12", "17", "7", "14"}), 8, 16);
        QCoreApplication::processEvents();
        const QImage picture = rep.picture().toImage();
        const QList<QPointF> placed = placedPoints(rep);
        QCOMPARE(placed.size(), 5);
        for (int i = 0; i < placed.size(); ++i) {
            const QPoint at = (placed[i] * picture.devicePixelRatio()).toPoint();
            QCOMPARE(picture.pixelColor(at), rep.pointColors()[i]);
        }
    }

    // The line is stroked through, per device-pixel column, the column's first and last point and its
    // lowest and highest point, all of them points of the journal in row order.
    void lineKeepsEveryColumnsExtremes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::newRow("short journal, every point") << 12 << QSize(596, 469);
        QTest::newRow("shift") << 3000 << QSize(596, 469);
        QTest::newRow("long journal, small chart") << 20000 << QSize(300, 220);
    }
    void lineKeepsEveryColumnsExtremes()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        const LocaleScope c(QLocale::c());
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.resize(size);
        rep.show();
        rep.PDrawJournal(scatteredJournal(count), 22, 28);
        QCoreApplication::processEvents();

        const QList<QPointF> all = placedPoints(rep);
        const QList<QPointF> line = rep.linePoints();
        QList<int> onLine;
        int k = 0;
        for (const QPointF& p : line) {
            while (k < all.size() && !near(all[k], p))
                ++k;
            QVERIFY2(k < all.size(), "a line point that is not a journal point, or out of order");
            onLine << k++;
        }

        struct Extent
        {
            int first, last;
            double top, bottom;
            bool operator==(const Extent&) const = default;
        };
        const qreal ratio = rep.Chart->devicePixelRatioF();
        const auto extents = [&](const QList<int>& rowsIn) {
            std::map<int, Extent> byColumn;
            for (const int r : rowsIn) {
                const QPointF p = all[r];
                const auto [it, added] =
                    byColumn.try_emplace(int(std::floor(p.x() * ratio)), Extent{r, r, p.y(), p.y()});
                it->second.last = r;
                it->second.top = std::min(it->second.top, p.y());
                it->second.bottom = std::max(it->second.bottom, p.y());
            }
            return byColumn;
        };
        QList<int> every(all.size());
        std::iota(every.begin(), every.end(), 0);
        const auto expected = extents(every);
        QVERIFY(extents(onLine) == expected);
        QVERIFY2(line.size() <= 4 * qsizetype(expected.size()), qPrintable(QString::number(line.size())));
        if (count <= 100)
            QCOMPARE(onLine, every);
    }

    // A row added to a long journal gives the picture of drawing the journal whole.
    void addedRowPaintsAsWholeRedraw()
    {
        const LocaleScope c(QLocale::c());
        const JournalRows journal = scatteredJournal(3001);
        ScriptedPrompts prompts;
        TFrmRep grown(prompts);
        TFrmRep whole(prompts);
        for (TFrmRep* rep : {&grown, &whole}) {
            rep->resize(596, 469);
            rep->show();
        }
        grown.PDrawJournal(journal.first(3000), 22, 28);
        QCoreApplication::processEvents();
        grown.PDrawJournal(journal, 22, 28);
        whole.PDrawJournal(journal, 22, 28);
        QCoreApplication::processEvents();
        QCOMPARE(grown.linePoints(), whole.linePoints());
        QCOMPARE(grown.picture().toImage(), whole.picture().toImage());
    }

    // Drawing a journal one row at a time gives what drawing it whole gives; a changed earlier row or
    // changed limits redraw everything.
    void growingJournalEqualsWholeRedraw_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<double>("firstHi");
        QTest::addColumn<QStringList>("then");
        QTest::newRow("one row added") << QStringList{"10", "12"} << 16.0 << QStringList{"10", "12", "17"};
        QTest::newRow("earlier row differs")
            << QStringList{"10", "13"} << 16.0 << QStringList{"10", "12", "17"};
        QTest::newRow("limits changed") << QStringList{"10", "12"} << 18.0 << QStringList{"10", "12", "17"};
    }
    void growingJournalEqualsWholeRedraw()
    {
        QFETCH(QStringList, first);
        QFETCH(double, firstHi);
        QFETCH(QStringList, then);
        ScriptedPrompts prompts;
        TFrmRep grown(prompts);
        draw(grown, rows(first), 8, firstHi);
        draw(grown, rows(then), 8, 16);
        TFrmRep whole(prompts);
        draw(whole, rows(then), 8, 16);
        QCOMPARE(grown.serMain->points(), whole.serMain->points());
        QCOMPARE(grown.pointColors(), whole.pointColors());
        QCOMPARE(grown.labelTexts(), whole.labelTexts());
        QCOMPARE(grown.linePositions(), whole.linePositions());
        QCOMPARE(grown.valueAxis()->max(), whole.valueAxis()->max());
        QCOMPARE(grown.Sigma, whole.Sigma);
        QCOMPARE(grown.Cpk, whole.Cpk);
    }
};
