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
#include <QGuiApplication>
#include <QLineSeries>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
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

    static bool near(QPointF a, QPointF b)
    {
        return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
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
        rep.PDrawJournal(rows({"10", "12", "14"}), 8, 16);
        QCOMPARE(rep.Sum, 36.0);
        QCOMPARE(rep.Mean, 12.0);
        QCOMPARE(rep.Sigma, 2.0);
        QVERIFY(qAbs(rep.Cp - 2.0 / 3) < 1e-12);
        QVERIFY(qAbs(rep.Cpk - 2.0 / 3) < 1e-12);

        rep.PDrawJournal(rows({"12"}), 8, 16); // one row: undefined
        QCOMPARE(rep.Sigma, 0.0);
        QCOMPARE(rep.Cp, -1.0);
        QCOMPARE(rep.Cpk, -1.0);
        QCOMPARE(rep.pointCount(), 1);
        QCOMPARE(rep.linePositions().size(), 3);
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
        rep.PDrawJournal(rows({"10", "12", "14"}), 8, 16);
        rep.PDrawJournal({}, 0, 1);
        QCOMPARE(rep.pointCount(), 3);
        QCOMPARE(rep.Mean, 12.0);
        QCOMPARE(rep.linePositions().first(), 8.0);
    }

    void clearHidesEverything()
    {
        ScriptedPrompts prompts;
        TFrmRep rep(prompts);
        rep.PDrawJournal(rows({"10", "12", "14"}), 8, 16);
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
        rep.PDrawJournal(rows({"10", "12", "14"}), 8, 16);
        QVERIFY_THROWS_EXCEPTION(ConversionError, rep.PDrawJournal(rows({"9", "x", "11"}), 8, 16));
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
        grown.PDrawJournal(rows(first), 8, firstHi);
        grown.PDrawJournal(rows(then), 8, 16);
        TFrmRep whole(prompts);
        whole.PDrawJournal(rows(then), 8, 16);
        QCOMPARE(grown.serMain->points(), whole.serMain->points());
        QCOMPARE(grown.pointColors(), whole.pointColors());
        QCOMPARE(grown.labelTexts(), whole.labelTexts());
        QCOMPARE(grown.linePositions(), whole.linePositions());
        QCOMPARE(grown.valueAxis()->max(), whole.valueAxis()->max());
        QCOMPARE(grown.Sigma, whole.Sigma);
        QCOMPARE(grown.Cpk, whole.Cpk);
    }
};
