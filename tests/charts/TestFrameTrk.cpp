#include "tests/charts/TestFrameTrk.h"

#include "charts/FrameTrk.h"
#include "common/Errors.h"
#include "tests/charts/ChartsTestSupport.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/ScriptedPrompts.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <limits>

namespace {

constexpr QSize panelSize(596, 469);

QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A frame as the station shows it, laid out at the panel's size.
struct ShownFrame
{
    ScriptedPrompts prompts;
    TFrmTrk frame{prompts};

    explicit ShownFrame(QSize size = panelSize)
    {
        frame.resize(size);
        frame.show();
        QCoreApplication::processEvents();
    }

    void doubleClick() { QTest::mouseDClick(frame.Chart->viewport(), Qt::LeftButton, {}, QPoint(300, 200)); }
};

// A tightening: rise to about 30 Nm, a short hold, the release, with a little sensor noise.
QList<float> tightening(int count, quint32 seed = 11)
{
    QRandomGenerator random(seed);
    QList<float> samples;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        const double torque = t < 0.75   ? 30.5 * std::pow(t / 0.75, 1.5)
                              : t < 0.85 ? 30.5
                                         : 30.5 * (1 - t) / 0.15;
        samples << float(torque + random.bounded(0.2) - 0.1);
    }
    return samples;
}

QList<float> noisyWithSpikes(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<float> samples;
    float level = 10;
    for (int i = 0; i < count; ++i) {
        level += float(random.bounded(1.0) - 0.5);
        samples << (random.bounded(400) == 0 ? level + float(random.bounded(60.0) - 30.0) : level);
    }
    return samples;
}

} // namespace

void TestFrameTrk::axesAndTexts()
{
    ShownFrame s;
    TFrmTrk& f = s.frame;
    QChart* chart = f.Chart->chart();

    QVERIFY(!chart->legend()->isVisible());
    QVERIFY(chart->title().isEmpty());
    // The line, and the mark of the taken sample, hidden until a drawing names one.
    QCOMPARE(chart->series(), (QList<QAbstractSeries*>{f.serMain, f.serTaken}));
    QVERIFY(!f.serTaken->isVisible());
    QVERIFY(!f.serMain->pointsVisible());
    QVERIFY(!f.serMain->pointLabelsVisible());
    QVERIFY(f.Chart->renderHints().testFlag(QPainter::Antialiasing));

    // The value axis is the chart's first axis: the station's unit switch sets its title.
    QCOMPARE(chart->axes().front(), f.valueAxis());
    QCOMPARE(f.valueAxis()->alignment(), Qt::AlignLeft);
    QCOMPARE(f.pointAxis()->alignment(), Qt::AlignBottom);
    QCOMPARE(f.valueAxis()->titleText(), u"Момент, Нм"_qs);
    f.setValueAxisTitle(u"Момент, кгсм"_qs);
    QCOMPARE(f.valueAxis()->titleText(), u"Момент, кгсм"_qs);
    QCOMPARE(f.pointAxis()->titleText(), u"Точки измерения"_qs);

    QVERIFY(f.valueAxis()->isGridLineVisible());
    QVERIFY(!f.pointAxis()->isGridLineVisible());
    for (QValueAxis* axis : {f.valueAxis(), f.pointAxis()}) {
        QVERIFY(axis->isTitleVisible());
        QCOMPARE(axis->titleFont().family(), QFont(u"Arial"_qs).family());
        QCOMPARE(axis->titleFont().pixelSize(), 13);
        QVERIFY(axis->titleFont().bold());
        QCOMPARE(axis->labelsFont().pixelSize(), 13);
    }

    // Localized labels print nothing for %g, %d or %i: only fixed decimals will do.
    QVERIFY(chart->localizeNumbers());
    QVERIFY(chart->locale().numberOptions().testFlag(QLocale::OmitGroupSeparator));
    QCOMPARE(f.pointAxis()->labelFormat(), u"%.0f"_qs);
    const QRegularExpression fixed(u"^%\\.\\d+f$"_qs);
    f.PDrawGraph(trackBytes({0.01f, 0.02f, 0.015f}), 0);
    QVERIFY2(fixed.match(f.valueAxis()->labelFormat()).hasMatch(), qPrintable(f.valueAxis()->labelFormat()));
    QCOMPARE(f.valueAxis()->labelFormat(), u"%.3f"_qs); // marks 0.001 apart on a span of 0.011
    f.PDrawGraph(trackBytes(tightening(1500)), 0);
    QCOMPARE(f.valueAxis()->labelFormat(), u"%.0f"_qs);

    QCOMPARE(f.pmTrk->actions(), (QList<QAction*>{f.miSaveToFile, f.miSaveToClipboard}));
    QCOMPARE(f.miSaveToFile->text(), u"Сохранить трек в bmp-файл"_qs);
    QCOMPARE(f.miSaveToClipboard->text(), u"Сохранить трек в карман"_qs);
    QCOMPARE(f.Chart->contextMenuPolicy(), Qt::CustomContextMenu);
}

namespace {

struct DrawnText
{
    QString text;
    QRectF box; // in the view's pixels
};

// Every text the chart draws, as the view shows it: the axes' mark labels and titles.
QList<DrawnText> drawnTexts(const QChartView* view)
{
    QList<DrawnText> out;
    for (QGraphicsItem* item : view->scene()->items()) {
        const auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            out.append({text->toPlainText().simplified(),
                        view->mapFromScene(text->sceneBoundingRect()).boundingRect()});
    }
    return out;
}

} // namespace

void TestFrameTrk::axisTextsRead_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("leastPointMarks");

    // The chart tab of the station at its design size, in a window of 800 x 480, and the panel's size.
    for (const QSize size : {QSize(381, 520), QSize(157, 425), panelSize}) {
        const int wide = size.width() > 300 ? 4 : 2;
        for (const int samples : {35000, 150000, 2950})
            QTest::addRow("%dx%d %d", size.width(), size.height(), samples) << size << samples << wide;
        QTest::addRow("%dx%d one", size.width(), size.height()) << size << 1 << 2;
    }
}

// Enough marks on the point axis to read a position, none of them overlapping, and both titles whole.
void TestFrameTrk::axisTextsRead()
{
    QFETCH(QSize, size);
    QFETCH(int, samples);
    QFETCH(int, leastPointMarks);
    const LocaleScope russian(QLocale(QLocale::Russian, QLocale::Russia));
    ShownFrame s(size);
    s.frame.PDrawGraph(trackBytes(tightening(samples)), 0);
    QCoreApplication::processEvents();

    const QRectF plot = s.frame.Chart->chart()->plotArea();
    const QRect view = s.frame.Chart->viewport()->rect();
    const QList<DrawnText> texts = drawnTexts(s.frame.Chart);
    QList<DrawnText> pointMarks;
    QStringList titles;
    for (const DrawnText& t : texts) {
        QVERIFY2(view.contains(t.box.toAlignedRect()), qPrintable(t.text));
        bool number = false;
        QLocale().toDouble(t.text, &number);
        if (!number)
            titles << t.text;
        else if (t.box.top() >= plot.bottom())
            pointMarks << t;
    }
    titles.sort();
    QCOMPARE(titles, QStringList({u"Момент, Нм"_qs, u"Точки измерения"_qs}));
    QVERIFY2(pointMarks.size() >= leastPointMarks, qPrintable(QString::number(pointMarks.size())));
    for (qsizetype i = 0; i < pointMarks.size(); ++i)
        for (qsizetype j = i + 1; j < pointMarks.size(); ++j)
            QVERIFY2(!pointMarks[i].box.intersects(pointMarks[j].box),
                     qPrintable(pointMarks[i].text + u' ' + pointMarks[j].text));
}

void TestFrameTrk::drawSetsRanges_data()
{
    QTest::addColumn<QList<float>>("samples");
    QTest::addColumn<int>("threadDir");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("points");

    QTest::newRow("one sample") << QList<float>{7} << 0 << 6.0 << 8.0 << 1.0;
    QTest::newRow("equal samples") << QList<float>{5, 5, 5, 5} << 0 << 4.0 << 6.0 << 4.0;
    QTest::newRow("several samples") << QList<float>{10, 30, 20} << 0 << 9.0 << 31.0 << 3.0;
    // -3 and -5 plot as 3 and 5; a span of 2 gives the float margin 0.1.
    QTest::newRow("left-hand") << QList<float>{-3, -5} << 1 << 3 - double(0.1f) << 5 + double(0.1f) << 2.0;
    QTest::newRow("left-hand loosening stays negative")
        << QList<float>{2, 4} << 1 << -4 - double(0.1f) << -2 + double(0.1f) << 2.0;
}

void TestFrameTrk::drawSetsRanges()
{
    QFETCH(QList<float>, samples);
    QFETCH(int, threadDir);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, points);

    ShownFrame s;
    s.frame.PDrawGraph(trackBytes(samples), threadDir);
    QCOMPARE(s.frame.valueAxis()->min(), min);
    QCOMPARE(s.frame.valueAxis()->max(), max);
    QCOMPARE(s.frame.pointAxis()->min(), 0.0);
    QCOMPARE(s.frame.pointAxis()->max(), points);
    QCOMPARE(s.frame.serMain->count(), samples.size());
    for (int k = 1; k <= samples.size(); ++k) {
        const QPointF p = s.frame.serMain->at(k - 1);
        QCOMPARE(p.x(), double(k));
        QCOMPARE(float(p.y()), threadDir != 0 ? -samples[k - 1] : samples[k - 1]);
    }
}

// Samples at the ends of the floats, and a trace damaged in the store: the chart still draws, on
// value marks it can count.
void TestFrameTrk::extremeSamplesDraw_data()
{
    QTest::addColumn<QList<float>>("samples");
    const float largest = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("the largest floats") << QList<float>{1, largest, -largest, 2};
    QTest::newRow("the smallest float") << QList<float>{0, std::numeric_limits<float>::denorm_min(), 0};
    QTest::newRow("infinities") << QList<float>{1, inf, 2, -inf};
    QTest::newRow("no number") << QList<float>{1, std::nanf(""), 2};
}

void TestFrameTrk::extremeSamplesDraw()
{
    QFETCH(QList<float>, samples);
    ShownFrame s;
    s.frame.PDrawGraph(trackBytes(samples), 0);
    QCoreApplication::processEvents();
    QCOMPARE(s.frame.serMain->count() > 0, true);
    QVERIFY(!s.frame.Chart->grab().isNull());
    const QValueAxis* axis = s.frame.valueAxis();
    QVERIFY2(axis->tickInterval() > 0 && (axis->max() - axis->min()) / axis->tickInterval() < 1000,
             qPrintable(
                 QStringLiteral("%1..%2 by %3").arg(axis->min()).arg(axis->max()).arg(axis->tickInterval())));
}

void TestFrameTrk::emptyTrackKeepsRange()
{
    ShownFrame s;
    s.frame.PDrawGraph(trackBytes({10, 30, 20}), 0);
    s.frame.PDrawGraph(QByteArray(), 0);

    QCOMPARE(s.frame.serMain->count(), 0);
    QVERIFY(s.frame.track().isEmpty());
    QCOMPARE(s.frame.valueAxis()->min(), 9.0);
    QCOMPARE(s.frame.valueAxis()->max(), 31.0);
    QCOMPARE(s.frame.pointAxis()->min(), 0.0);
    QCOMPARE(s.frame.pointAxis()->max(), 1.0);
    QVERIFY(s.frame.valueMinBound().inUse && s.frame.valueMaxBound().inUse);
}

void TestFrameTrk::clearReleasesRange()
{
    ShownFrame s;
    const double emptyMin = s.frame.valueAxis()->min();
    const double emptyMax = s.frame.valueAxis()->max();
    s.frame.PDrawGraph(trackBytes({10, 30, 20}), 0);
    s.frame.PClearGraph();

    QCOMPARE(s.frame.serMain->count(), 0);
    QVERIFY(!s.frame.valueMinBound().inUse);
    QVERIFY(!s.frame.valueMaxBound().inUse);
    // Released: an empty drawing now shows the empty chart's range, not the old track's 9..31.
    s.frame.PDrawGraph(QByteArray(), 0);
    QCOMPARE(s.frame.valueAxis()->min(), emptyMin);
    QCOMPARE(s.frame.valueAxis()->max(), emptyMax);
    QCOMPARE(s.frame.pointAxis()->max(), 1.0);
}

void TestFrameTrk::trackFileOnDoubleClick_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("threadDir");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("comma locale") << commaLocale() << 0 << QByteArray("\"1\"\r\n\"12,5\"\r\n\"-0,25\"\r\n");
    QTest::newRow("point locale") << pointLocale() << 0 << QByteArray("\"1\"\r\n\"12.5\"\r\n\"-0.25\"\r\n");
    QTest::newRow("left-hand, as plotted")
        << commaLocale() << 1 << QByteArray("\"-1\"\r\n\"-12,5\"\r\n\"0,25\"\r\n");
}

void TestFrameTrk::trackFileOnDoubleClick()
{
    QFETCH(QLocale, locale);
    QFETCH(int, threadDir);
    QFETCH(QByteArray, expected);

    LocaleScope scope(locale);
    QTemporaryDir dir;
    // An existing file is replaced without asking, whatever its extension.
    const QString fileName = dir.filePath(u"track.trk"_qs);
    writeBytes(fileName, QByteArray(500, 'x'));

    ShownFrame s;
    s.frame.PDrawGraph(trackBytes({1, 12.5f, -0.25f}), threadDir);
    s.prompts.answers << fileName;
    s.doubleClick();

    QCOMPARE(readBytes(fileName), expected);
    QCOMPARE(s.prompts.shown.size(), 1);
    QCOMPARE(s.prompts.shown.front().kind, u"save"_qs);
    const FileDialogSpec& request = s.prompts.lastFileDialog;
    QCOMPARE(request.title, u"Укажите файл данных трека"_qs);
    QCOMPARE(request.defaultSuffix, u"csv"_qs);
    QCOMPARE(request.filters, (QStringList{u"All files (*)"_qs, u"Track files (*.trk)"_qs}));
    QCOMPARE(request.directory, u"."_qs);
    QVERIFY(!request.confirmOverwrite);
}

void TestFrameTrk::doubleClickOnEmptyChart()
{
    QTemporaryDir dir;
    ShownFrame s;
    s.prompts.answers << dir.filePath(u"never.csv"_qs);
    s.doubleClick();
    s.frame.PDrawGraph(trackBytes({4, 5}), 0);
    s.frame.PClearGraph();
    s.doubleClick();

    QVERIFY(s.prompts.shown.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestFrameTrk::trackFileCancel()
{
    QTemporaryDir dir;
    ShownFrame s;
    s.frame.PDrawGraph(trackBytes({4, 5}), 0);
    s.prompts.answers << QString();
    s.doubleClick();

    QCOMPARE(s.prompts.shown.size(), 1); // the dialog, and no box after it
    QVERIFY(QDir(dir.path()).isEmpty());
    QCOMPARE(s.frame.track().size(), 2);
}

void TestFrameTrk::trackFileWriteFailure()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(u"file"_qs), "not a folder");
    const QString fileName = dir.filePath(u"file/track.csv"_qs);

    ShownFrame s;
    s.frame.PDrawGraph(trackBytes({4, 5}), 0);
    s.prompts.answers << fileName;
    s.doubleClick();

    // The handler's error reaches the operator as an error box naming the file; nothing else changes.
    QCOMPARE(s.prompts.texts().size(), 1);
    QCOMPARE(s.prompts.shown.back().kind, u"error"_qs);
    QVERIFY2(s.prompts.shown.back().text.contains(fileName), qPrintable(s.prompts.shown.back().text));
    QCOMPARE(readBytes(dir.filePath(u"file"_qs)), QByteArray("not a folder"));
    QCOMPARE(s.frame.track().size(), 2);

    QVERIFY_THROWS_EXCEPTION(InOutError, s.frame.writeTrackFile(dir.path()));
}

void TestFrameTrk::fullTrackDrawnAndWritten()
{
    LocaleScope scope(commaLocale());
    QTemporaryDir dir;
    const QList<float> samples = noisyWithSpikes(150000, 5);

    ShownFrame s;
    s.frame.PDrawGraph(trackBytes(samples), 0);
    QCOMPARE(s.frame.track().size(), 150000);
    QCOMPARE(s.frame.pointAxis()->max(), 150000.0);
    // The series holds at most four points per half-pixel column of the plot: 150000 would be slow.
    const QRectF plot = s.frame.Chart->chart()->plotArea();
    QVERIFY(plot.width() > 100);
    const double columns = plot.width() * std::max(2.0, s.frame.devicePixelRatioF()) + 2;
    QVERIFY2(s.frame.serMain->count() <= 4 * columns, qPrintable(QString::number(s.frame.serMain->count())));
    QCOMPARE(s.frame.serMain->at(0), QPointF(1, samples.front()));
    QCOMPARE(s.frame.serMain->at(s.frame.serMain->count() - 1), QPointF(150000, samples.back()));

    const QString fileName = dir.filePath(u"full.csv"_qs);
    s.prompts.answers << fileName;
    s.doubleClick();
    const QList<QByteArray> lines = readBytes(fileName).split('\n');
    QCOMPARE(lines.size(), 150001); // the last line end leaves an empty tail
    QVERIFY(lines.back().isEmpty());
    for (const qsizetype i : {qsizetype(0), qsizetype(77777), qsizetype(149999)}) {
        const QByteArray expected =
            '"' + QLocale().toString(std::nearbyint(double(samples[i]) * 1e6) / 1e6, 'g', 15).toLatin1() +
            "\"\r";
        QCOMPARE(lines[i], expected);
    }
}

namespace {

// Pixels of the line in `a` with no pixel of the line in `b` at or next to them, within the plot.
// A pixel belongs to the line when at least a tenth of it is covered; on the white plot and its grey
// grid lines the blue of the line shows as blue above red. Antialiasing shades the edges of a line a
// little differently when fewer segments overlap there, which the one-pixel neighbourhood absorbs;
// a lost sample shows as a stretch of line pixels far from anything in the other picture.
int strayLinePixels(const QImage& a, const QImage& b, const QRect& plot, QColor line)
{
    const int full = line.blue() - line.red();
    const auto isLine = [&](const QImage& image, int x, int y) {
        const QRgb c = image.pixel(x, y);
        return (qBlue(c) - qRed(c)) * 10 > full;
    };
    const auto lineNear = [&](const QImage& image, int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (plot.contains(x + dx, y + dy) && isLine(image, x + dx, y + dy))
                    return true;
        return false;
    };
    int stray = 0;
    for (int x = plot.left(); x <= plot.right(); ++x)
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (isLine(a, x, y) && !lineNear(b, x, y))
                ++stray;
    return stray;
}

} // namespace

void TestFrameTrk::pictureEqualsEveryPoint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("count");

    QTest::newRow("panel size, 20000 samples") << panelSize << 20000;
    QTest::newRow("small, 6000 samples") << QSize(300, 220) << 6000;
    QTest::newRow("wide, 30000 samples") << QSize(1200, 500) << 30000;
    QTest::newRow("panel size, the longest track") << panelSize << 150000;
}

void TestFrameTrk::pictureEqualsEveryPoint()
{
    QFETCH(QSize, size);
    QFETCH(int, count);

    const QByteArray bytes = trackBytes(noisyWithSpikes(count, 42));
    // Drawn by the frame, then made four times as large: the thinning must follow the new plot area.
    ShownFrame thinned(size / 4);
    thinned.frame.PDrawGraph(bytes, 0);
    thinned.frame.resize(size);
    QCoreApplication::processEvents();
    const QImage picture = thinned.frame.picture().toImage();
    QVERIFY(thinned.frame.serMain->count() < count / 4);

    // The same chart with every point handed to the series.
    // The layout settles first, so that the frame does not thin the series again behind our back.
    ShownFrame full(size);
    full.frame.PDrawGraph(bytes, 0);
    QCoreApplication::processEvents();
    QList<QPointF> all;
    const auto& values = full.frame.track().values();
    for (std::size_t i = 0; i < values.size(); ++i)
        all.append(QPointF(double(i + 1), values[i]));
    full.frame.serMain->replace(all);
    const QImage reference = full.frame.picture().toImage();
    QCOMPARE(full.frame.serMain->count(), count);
    QCOMPARE(full.frame.Chart->chart()->plotArea(), thinned.frame.Chart->chart()->plotArea());
    QCOMPARE(picture.size(), reference.size());

    const qreal ratio = picture.devicePixelRatio();
    const QRectF area = thinned.frame.Chart->chart()->plotArea();
    const QRect plot(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                     QPoint(int(area.right() * ratio) - 1, int(area.bottom() * ratio) - 1));
    const QColor line = thinned.frame.serMain->color();
    QVERIFY(line.blue() - line.red() > 100); // the measure below needs a blue line
    QCOMPARE(strayLinePixels(picture, reference, plot, line), 0);
    QCOMPARE(strayLinePixels(reference, picture, plot, line), 0);

    // The measure sees lost samples: thinning by stride draws a different picture.
    QList<QPointF> strided;
    for (std::size_t i = 0; i < values.size(); i += 8)
        strided.append(QPointF(double(i + 1), values[i]));
    full.frame.serMain->replace(strided);
    const QImage lost = full.frame.picture().toImage();
    QVERIFY2(strayLinePixels(reference, lost, plot, line) > 100,
             qPrintable(QString::number(strayLinePixels(reference, lost, plot, line))));
}

void TestFrameTrk::takenSampleMarked_data()
{
    QTest::addColumn<QList<float>>("samples");
    QTest::addColumn<int>("threadDir");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qsizetype>("takenAt");

    QTest::newRow("a short track") << QList<float>{6, 9, 12, 10, 11, 4} << 0 << panelSize << qsizetype(2);
    QTest::newRow("the first sample") << QList<float>{6, 9, 12} << 0 << panelSize << qsizetype(0);
    QTest::newRow("the last sample") << QList<float>{6, 9, 12} << 0 << panelSize << qsizetype(2);
    QTest::newRow("left-hand") << QList<float>{-6, -9, -12, -10} << 1 << panelSize << qsizetype(2);
    // A click in the middle of a long noisy track: its own column keeps only four of the many samples
    // that share it, and the taken one is not among them.
    QList<float> clicked = noisyWithSpikes(150000, 9);
    clicked[77777] = (clicked[77776] + clicked[77778]) / 2;
    QTest::newRow("a sample the thinning drops") << clicked << 0 << QSize(300, 220) << qsizetype(77777);
}

void TestFrameTrk::takenSampleMarked()
{
    QFETCH(QList<float>, samples);
    QFETCH(int, threadDir);
    QFETCH(QSize, size);
    QFETCH(qsizetype, takenAt);

    ShownFrame s(size);
    s.frame.PDrawGraph(trackBytes(samples), threadDir, takenAt);
    QCoreApplication::processEvents();
    const QPointF taken(double(takenAt + 1), threadDir ? -samples[takenAt] : samples[takenAt]);
    QVERIFY(s.frame.serTaken->isVisible());
    QCOMPARE(s.frame.serTaken->points(), QList<QPointF>{taken});
    if (samples.size() > 1000)
        QVERIFY(!s.frame.serMain->points().contains(taken));

    // Drawn where the line's point is: the chart's own mapping of the sample, red there (the plot's
    // edge cuts a mark on the last sample in half).
    QChart* chart = s.frame.Chart->chart();
    const QPointF at = s.frame.Chart->mapFromScene(chart->mapToPosition(taken, s.frame.serTaken));
    QVERIFY(chart->plotArea().adjusted(-1, -1, 1, 1).contains(chart->mapToPosition(taken, s.frame.serTaken)));
    const QImage picture = s.frame.picture().toImage();
    const QPoint pixel = (at * picture.devicePixelRatio()).toPoint();
    const auto red = [&](int dx, int dy) {
        const QColor c = picture.pixelColor(pixel + QPoint(dx, dy));
        return c.red() > 150 && c.green() < 100 && c.blue() < 100;
    };
    // Red a little either way across, on the centre's column or the one beside it the edge left.
    const auto redAcross = [&](int dy) { return red(-2, dy) || red(0, dy) || red(2, dy); };
    QVERIFY(redAcross(0) && redAcross(-2) && redAcross(2));
    // Nothing red a marker's width away: the mark is this small dot.
    QVERIFY(!redAcross(-12) && !redAcross(12) && !red(-12, 0) && !red(12, 0));

    // Gone with the track, and with a drawing that names no sample or one past the track.
    s.frame.PClearGraph();
    QVERIFY(!s.frame.serTaken->isVisible());
    QCOMPARE(s.frame.serTaken->count(), 0);
    s.frame.PDrawGraph(trackBytes(samples), threadDir, takenAt);
    QVERIFY(s.frame.serTaken->isVisible());
    s.frame.PDrawGraph(trackBytes(samples), threadDir);
    QVERIFY(!s.frame.serTaken->isVisible());
    QCOMPARE(s.frame.serTaken->count(), 0);
    s.frame.PDrawGraph(trackBytes(samples), threadDir, samples.size());
    QVERIFY(!s.frame.serTaken->isVisible());
    s.frame.PDrawGraph(QByteArray(), threadDir, takenAt);
    QVERIFY(!s.frame.serTaken->isVisible());
}

void TestFrameTrk::bitmapFile_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("bmp") << u"chart.bmp"_qs;
    QTest::newRow("any extension is still a bitmap") << u"chart.png"_qs;
}

void TestFrameTrk::bitmapFile()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    const QString fileName = dir.filePath(name);
    ShownFrame s;
    s.frame.PDrawGraph(trackBytes(tightening(1500)), 0);
    s.prompts.answers << fileName;
    s.frame.miSaveToFile->trigger();

    const QByteArray bytes = readBytes(fileName);
    QVERIFY(bytes.startsWith("BM"));
    QImage saved;
    QVERIFY(saved.loadFromData(bytes, "BMP"));
    const QImage shown = s.frame.picture().toImage();
    QCOMPARE(saved.size(), shown.size());
    QCOMPARE(saved.size(), panelSize * shown.devicePixelRatio());
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));

    QCOMPARE(s.prompts.shown.size(), 1);
    const FileDialogSpec& request = s.prompts.lastFileDialog;
    QCOMPARE(request.defaultSuffix, u"bmp"_qs);
    QCOMPARE(request.filters, (QStringList{u"Bitmaps (*.bmp)"_qs, u"All files (*)"_qs}));
}

void TestFrameTrk::bitmapFileCancelAndFailure()
{
    QTemporaryDir dir;
    ShownFrame s;
    s.prompts.answers << QString() << dir.filePath(u"missing/chart.bmp"_qs);
    s.frame.miSaveToFile->trigger();
    QCOMPARE(s.prompts.shown.size(), 1);
    QVERIFY(QDir(dir.path()).isEmpty());

    s.frame.miSaveToFile->trigger();
    QCOMPARE(s.prompts.texts().size(), 1);
    QCOMPARE(s.prompts.shown.back().kind, u"error"_qs);
    QVERIFY2(s.prompts.shown.back().text.contains(u"missing/chart.bmp"_qs),
             qPrintable(s.prompts.shown.back().text));
}

void TestFrameTrk::clipboard()
{
    ShownFrame s;
    s.frame.PDrawGraph(trackBytes(tightening(1500)), 1);
    QGuiApplication::clipboard()->setText(u"something else"_qs);
    s.frame.miSaveToClipboard->trigger();

    const QImage copied = QGuiApplication::clipboard()->image();
    QVERIFY(!copied.isNull());
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             s.frame.picture().toImage().convertToFormat(QImage::Format_RGB32));
    QVERIFY(s.prompts.shown.isEmpty());
}
