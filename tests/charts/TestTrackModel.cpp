/*
 * Checks the calculations behind the track chart without opening a window: bytes are decoded into
 * a TrackModel, and its samples lead on to axis ranges, file text and thinned point lists. Apart
 * from reductionWithoutMapping the tests come in pairs, where the _data slot lays out named rows
 * and Qt Test runs its partner once per row. QFETCH finds a column by name, so names and types
 * must match those given to addColumn. Models are built anew inside the test body, so no row
 * depends on another. The thinning test works out its expected columns from the full track instead
 * of listing them.
 */
#include "tests/charts/TestTrackModel.h"

#include "charts/AxisRange.h"
#include "charts/ChartFiles.h"
#include "charts/ColumnReduction.h"
#include "charts/TrackModel.h"
#include "tests/charts/ChartsTestSupport.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <map>

// These make the types known to Qt's metatype system, through which addColumn and QFETCH store and
// check row values. They must stay ahead of the first use of each type, as a specialization may
// not follow an implicit instantiation.
Q_DECLARE_METATYPE(AxisRange)
Q_DECLARE_METATYPE(AxisBound)
Q_DECLARE_METATYPE(std::optional<AxisRange>)

void TestTrackModel::decode_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("threadDir");
    QTest::addColumn<QList<float>>("expected");

    QTest::newRow("empty") << QByteArray() << 0 << QList<float>{};
    // 12.5 is 0x41480000, stored lowest byte first.
    QTest::newRow("little-endian bytes")
        << QByteArray::fromHex("0000484100008040") << 0 << QList<float>{12.5f, 4.0f};
    QTest::newRow("right-hand keeps the sign")
        << trackBytes({1, 12.5f, -0.25f}) << 0 << QList<float>{1, 12.5f, -0.25f};
    QTest::newRow("left-hand flips the sign") << trackBytes({-3, -5}) << 1 << QList<float>{3, 5};
    QTest::newRow("any non-zero direction is left-hand") << trackBytes({-3, 2}) << -7 << QList<float>{3, -2};
    // The station appends whole floats only; a broken tail must not turn into a made-up sample.
    QTest::newRow("bytes after the last whole float")
        << trackBytes({2.5f}) + QByteArray::fromHex("0000c0") << 0 << QList<float>{2.5f};
}

void TestTrackModel::decode()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, threadDir);
    QFETCH(QList<float>, expected);

    TrackModel model;
    // Five samples are more than any row below leaves behind, so a leftover from the first track
    // would show up as extra values, even in the empty row.
    model.assign(trackBytes({99, 98, 97, 96, 95}), 0); // a previous track is replaced, not extended
    model.assign(stream, threadDir);
    QCOMPARE(toList(model.values()), expected);
    QCOMPARE(model.isEmpty(), expected.isEmpty());
}

void TestTrackModel::marginRange_data()
{
    QTest::addColumn<QList<float>>("samples");
    QTest::addColumn<AxisRange>("expected");

    QTest::newRow("one sample: no margin") << QList<float>{7} << AxisRange{7, 7};
    QTest::newRow("equal samples: no margin") << QList<float>{-4, -4, -4} << AxisRange{-4, -4};
    QTest::newRow("a twentieth of 20 is 1") << QList<float>{10, 30, 20} << AxisRange{9, 31};
    // (3 - 1) / 20 = 0.1 is kept as a 32-bit float before it is added: 3.1000000014901161.
    QTest::newRow("the margin is a 32-bit float")
        << QList<float>{1, 3} << AxisRange{1 - double(0.1f), 3 + double(0.1f)};
    QTest::newRow("negative track") << QList<float>{-5, -3}
                                    << AxisRange{-5 - double(0.1f), -3 + double(0.1f)};
    // The span is 30 - (-10) = 40 and a twentieth of it is 2, so the frame runs from -12 to 32.
    QTest::newRow("crossing zero") << QList<float>{-10, 30} << AxisRange{-12, 32};
}

void TestTrackModel::marginRange()
{
    QFETCH(QList<float>, samples);
    QFETCH(AxisRange, expected);

    TrackModel model;
    model.assign(trackBytes(samples), 0);
    const auto extent = model.extent();
    // QVERIFY leaves the slot on failure, so the optional is not dereferenced below when it holds
    // nothing.
    QVERIFY(extent.has_value());
    // The leading :: is needed: inside the class the slot marginRange hides the free function of
    // the same name.
    const AxisRange framed = ::marginRange(*extent);
    // QCOMPARE allows doubles a relative difference of about 1e-12. A margin of double 0.1 instead
    // of float 0.1f would shift the result by about 1.5e-9, which is still far enough to fail.
    QCOMPARE(framed.min, expected.min);
    QCOMPARE(framed.max, expected.max);
}

void TestTrackModel::visibleRange_data()
{
    QTest::addColumn<std::optional<AxisRange>>("data");
    QTest::addColumn<AxisBound>("min");
    QTest::addColumn<AxisBound>("max");
    QTest::addColumn<AxisRange>("expected");

    // A default AxisBound stands for a bound that is not in use; the rows below set the first
    // field to true to put the second one into effect.
    const AxisBound none;
    QTest::newRow("nothing at all") << std::optional<AxisRange>() << none << none << AxisRange{0, 1};
    QTest::newRow("one sample framed: widened by 1 each side")
        << std::optional(AxisRange{7, 7}) << AxisBound{true, 7} << AxisBound{true, 7} << AxisRange{6, 8};
    QTest::newRow("several samples framed")
        << std::optional(AxisRange{10, 30}) << AxisBound{true, 9} << AxisBound{true, 31} << AxisRange{9, 31};
    QTest::newRow("bounds kept without data")
        << std::optional<AxisRange>() << AxisBound{true, 9} << AxisBound{true, 31} << AxisRange{9, 31};
    // Bounds in use never cut data off here: with 0 to 5 set and data from -2 to 8, both ends move
    // outwards to the data.
    QTest::newRow("data beyond a bound widens")
        << std::optional(AxisRange{-2, 8}) << AxisBound{true, 0} << AxisBound{true, 5} << AxisRange{-2, 8};
    QTest::newRow("automatic range is the data")
        << std::optional(AxisRange{-2, 8}) << none << none << AxisRange{-2, 8};
    // The two ends are settled separately. The minimum 2 comes from the data, while the maximum
    // stays at the bound 10 although the data ends at 3.
    QTest::newRow("only the maximum in use")
        << std::optional(AxisRange{2, 3}) << none << AxisBound{true, 10} << AxisRange{2, 10};
    // The points axis: 0 to 1 in use, points at 1..N.
    QTest::newRow("points axis, one point")
        << std::optional(AxisRange{1, 1}) << AxisBound{true, 0} << AxisBound{true, 1} << AxisRange{0, 1};
    QTest::newRow("points axis, 1500 points") << std::optional(AxisRange{1, 1500}) << AxisBound{true, 0}
                                              << AxisBound{true, 1} << AxisRange{0, 1500};
    QTest::newRow("points axis, no points")
        << std::optional<AxisRange>() << AxisBound{true, 0} << AxisBound{true, 1} << AxisRange{0, 1};
}

void TestTrackModel::visibleRange()
{
    QFETCH(std::optional<AxisRange>, data);
    QFETCH(AxisBound, min);
    QFETCH(AxisBound, max);
    QFETCH(AxisRange, expected);

    const AxisRange range = ::visibleRange(data, min, max);
    QCOMPARE(range.min, expected.min);
    QCOMPARE(range.max, expected.max);
}

void TestTrackModel::fileText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("threadDir");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("comma locale") << commaLocale() << 0 << QByteArray("\"1\"\r\n\"12,5\"\r\n\"-0,25\"\r\n");
    QTest::newRow("point locale") << pointLocale() << 0 << QByteArray("\"1\"\r\n\"12.5\"\r\n\"-0.25\"\r\n");
    QTest::newRow("left-hand: written as plotted")
        << commaLocale() << 1 << QByteArray("\"-1\"\r\n\"-12,5\"\r\n\"0,25\"\r\n");
}

void TestTrackModel::fileText()
{
    QFETCH(QLocale, locale);
    QFETCH(int, threadDir);
    QFETCH(QByteArray, expected);

    LocaleScope scope(locale);
    TrackModel model;
    model.assign(trackBytes({1, 12.5f, -0.25f}), threadDir);
    QCOMPARE(model.fileText(), expected);

    // A cleared model gives no bytes at all, not a quoted empty line.
    model.clear();
    QCOMPARE(model.fileText(), QByteArray());
}

void TestTrackModel::fileLine_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("expected"); // under a comma locale

    // Six decimals are kept, so a value under 0.0000005 rounds to zero. The next row wants the
    // same text for the negative value, so the sign has to follow the rounded number and not the
    // sample.
    QTest::newRow("below half a millionth") << 0.0000004f << QByteArray("\"0\"");
    QTest::newRow("negative below half a millionth: no sign") << -0.0000004f << QByteArray("\"0\"");
    QTest::newRow("rounded to six decimals") << 1.23456789f << QByteArray("\"1,234568\"");
    // The float nearest 0.1 is 0.100000001490116; rounding hides the float's tail.
    QTest::newRow("float tail hidden") << 0.1f << QByteArray("\"0,1\"");
    // 12.34 Nm in kgf m is 1.25832979..., which rounds to 1.258330: no trailing zero is written.
    QTest::newRow("trailing zero dropped") << float(12.34 * 0.10197162) << QByteArray("\"1,25833\"");
    QTest::newRow("no group separator") << 1234.5f << QByteArray("\"1234,5\"");
    QTest::newRow("whole number") << 150000.0f << QByteArray("\"150000\"");
    QTest::newRow("negative") << -12.345678f << QByteArray("\"-12,345678\"");
}

void TestTrackModel::fileLine()
{
    QFETCH(float, value);
    QFETCH(QByteArray, expected);

    // trackFileLine receives the value alone, so the decimal comma has to come from the locale set
    // here. The scope object must outlive the call below.
    LocaleScope scope(commaLocale());
    QCOMPARE(trackFileLine(value), expected);
}

void TestTrackModel::tickStep_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<int>("maxSteps");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<double>("expected");

    // 30 / 8 = 3.75 is the least step that fits, and the next round one is 5, which gives 6 steps.
    QTest::newRow("30 in 8 steps") << 30.0 << 8 << 0.0 << 5.0;
    // A step of 0.2 would need 11 steps, one too many. The answer is 0.5 and not 0.25, although
    // 0.25 would fit with 8.8 steps.
    QTest::newRow("2.2 in 10 steps") << 2.2 << 10 << 0.0 << 0.5;
    // In binary 0.3 / 3 does not come out as exactly the double 0.1; that rounding must not push
    // the step up to 0.2.
    QTest::newRow("exactly 0.3 in 3 steps") << 0.3 << 3 << 0.0 << 0.1;
    QTest::newRow("tiny span") << 0.004 << 8 << 0.0 << 0.0005;
    QTest::newRow("150000 points in 6 steps") << 150000.0 << 6 << 1.0 << 50000.0;
    // One point: no marks between whole point numbers.
    QTest::newRow("points axis 0..1") << 1.0 << 6 << 1.0 << 1.0;
    // With nothing to divide, the step must still be a positive number, since a caller may divide
    // by it.
    QTest::newRow("no span") << 0.0 << 5 << 0.0 << 1.0;
}

void TestTrackModel::tickStep()
{
    QFETCH(double, span);
    QFETCH(int, maxSteps);
    QFETCH(double, smallest);
    QFETCH(double, expected);

    const double step = niceTickStep(span, maxSteps, smallest);
    QCOMPARE(step, expected);
    // The 1e-9 absorbs rounding in the division. A step equal to the smallest allowed one is
    // accepted whatever the count, because it may not be refined or judged by maxSteps alone.
    if (span > 0)
        QVERIFY(span / step <= maxSteps + 1e-9 || step == smallest);
}

void TestTrackModel::labelFormat_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("expected");

    QTest::newRow("5") << 5.0 << u"%.0f"_qs;
    QTest::newRow("20000") << 20000.0 << u"%.0f"_qs;
    QTest::newRow("0.5") << 0.5 << u"%.1f"_qs;
    QTest::newRow("0.2") << 0.2 << u"%.1f"_qs;
    // The label needs as many decimals as the step itself: with one decimal, marks at 0.25 and 0.5
    // would be printed as 0.2 or 0.3 and 0.5, away from their true places.
    QTest::newRow("0.25") << 0.25 << u"%.2f"_qs;
    QTest::newRow("0.0005") << 0.0005 << u"%.4f"_qs;
}

void TestTrackModel::labelFormat()
{
    QFETCH(double, step);
    QFETCH(QString, expected);

    QCOMPARE(labelFormatForStep(step), expected);
}

namespace {

// Builds n samples of the named shape. The fixed seed makes the random shapes repeat exactly from
// run to run, and a name that matches none of the first three gives the tightening curve.
std::vector<float> makeTrack(const QString& shape, int n, quint32 seed)
{
    QRandomGenerator random(seed);
    // A negative n would turn into a huge size when converted to std::size_t, so it is raised to 0
    // first.
    std::vector<float> values(std::size_t(std::max(n, 0)));
    float level = 0;
    for (int i = 0; i < n; ++i) {
        if (shape == u"walk") {
            // bounded(2.0) lies in [0, 2), so each step of the walk lies in [-1, 1).
            level += float(random.bounded(2.0) - 1.0);
            values[std::size_t(i)] = level;
        } else if (shape == u"spikes") {
            // Flat with single-sample spikes up and down, which thinning by stride would lose.
            values[std::size_t(i)] = random.bounded(50) == 0 ? float(random.bounded(200.0) - 100.0) : 1.0f;
        } else if (shape == u"flat") {
            values[std::size_t(i)] = 3.0f;
        } else { // tightening: rise, hold, release
            // t stays below 1 because i < n. The curve climbs to 30 at t = 0.7, holds until 0.8
            // and then falls: at t = 0.9 it is 30 * 0.1 / 0.2 = 15.
            const double t = double(i) / n;
            values[std::size_t(i)] = float(t < 0.7 ? 30 * t / 0.7 : t < 0.8 ? 30 : 30 * (1 - t) / 0.2);
        }
    }
    return values;
}

} // namespace

void TestTrackModel::reduction_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");

    QTest::newRow("random walk, 150000 on 520 columns") << u"walk"_qs << 150000 << 60.0 << 520.0;
    QTest::newRow("spikes, 20000 on a fractional plot") << u"spikes"_qs << 20000 << 57.4 << 511.3;
    QTest::newRow("tightening, 1500 on 520 columns") << u"tightening"_qs << 1500 << 60.0 << 520.0;
    QTest::newRow("flat, 5000") << u"flat"_qs << 5000 << 0.0 << 300.0;
    // 100 points on 520 columns lie 5.2 pixels apart, so this row also reaches the check that
    // nothing is thinned at the end of the test.
    QTest::newRow("fewer points than columns") << u"walk"_qs << 100 << 60.5 << 520.0;
    QTest::newRow("one point") << u"walk"_qs << 1 << 60.0 << 520.0;
    QTest::newRow("high-density screen") << u"spikes"_qs << 150000 << 120.0 << 1040.0;
}

void TestTrackModel::reduction()
{
    QFETCH(QString, shape);
    QFETCH(int, count);
    QFETCH(double, left);
    QFETCH(double, width);

    const std::vector<float> values = makeTrack(shape, count, 7);
    // Point numbers 0 to count are spread over the plot width. With 1500 points, left 60 and width
    // 520, point 750 lands at 60 + 750 * 520 / 1500 = 320. The lower limit of 1 keeps the divisor
    // in columnOf from being zero.
    const ColumnMapping mapping{0, double(std::max(count, 1)), left, width};
    const QList<QPointF> reduced = reduceToColumns(values, mapping);

    // The device-pixel column a point at x falls into.
    const auto columnOf = [&](double x) {
        return std::floor(left + (x - mapping.xMin) * width / (mapping.xMax - mapping.xMin));
    };
    // What a column must preserve for the drawn line to look the same: where the line enters and
    // leaves it, and how far it reaches up and down.
    struct Column
    {
        int first = 0, last = 0;
        float lowest = 0, highest = 0;
    };
    // Groups points by column. try_emplace inserts a summary only for a column not met before;
    // otherwise it returns the existing one, which the lines below then extend. The points must
    // come in ascending order, since the latest one seen is taken as last.
    const auto columns = [&](const QList<QPointF>& points) {
        std::map<double, Column> byColumn;
        for (const QPointF& p : points) {
            const int k = int(p.x());
            const auto [it, added] =
                byColumn.try_emplace(columnOf(p.x()), Column{k, k, float(p.y()), float(p.y())});
            Column& c = it->second;
            c.last = k;
            c.lowest = std::min(c.lowest, float(p.y()));
            c.highest = std::max(c.highest, float(p.y()));
        }
        return byColumn;
    };

    QList<QPointF> all;
    for (int k = 1; k <= count; ++k)
        all.append(QPointF(k, values[std::size_t(k - 1)]));

    // Every kept point is an original point, in the original order.
    int previous = 0;
    for (const QPointF& p : reduced) {
        const int k = int(p.x());
        QCOMPARE(p.x(), double(k));
        // As previous starts at 0, this also proves k is at least 1 before k - 1 is used as an
        // index below.
        QVERIFY2(k > previous, "points out of order or repeated");
        QCOMPARE(float(p.y()), values[std::size_t(k - 1)]);
        previous = k;
    }

    // Each column keeps its first and last point and reaches the same lowest and highest value.
    const auto expected = columns(all);
    const auto actual = columns(reduced);
    // The loop above showed that the kept points are original ones, so their columns are among the
    // expected ones. Equal counts therefore mean the same columns, and at() below finds each of
    // them.
    QCOMPARE(actual.size(), expected.size());
    for (const auto& [column, e] : expected) {
        const Column& a = actual.at(column);
        QCOMPARE(a.first, e.first);
        QCOMPARE(a.last, e.last);
        QCOMPARE(a.lowest, e.lowest);
        QCOMPARE(a.highest, e.highest);
    }
    // At most four points per column are needed: first, last, lowest and highest. For 150000
    // points on columns 60 to 580 that is no more than 4 * 521 = 2084.
    QVERIFY(reduced.size() <= 4 * qsizetype(expected.size()));
    // With at least four pixels between neighbours every point has a column to itself, so the
    // result must be the full list.
    if (count <= width / 4)
        QCOMPARE(reduced, all);
}

// A plot of zero width has no columns to sort points into; all 1000 points must then come back,
// numbered from 1.
void TestTrackModel::reductionWithoutMapping()
{
    const std::vector<float> values = makeTrack(u"walk"_qs, 1000, 3);
    const QList<QPointF> all = reduceToColumns(values, ColumnMapping{0, 1000, 0, 0});
    QCOMPARE(all.size(), 1000);
    QCOMPARE(all.front(), QPointF(1, values.front()));
    QCOMPARE(all.back(), QPointF(1000, values.back()));
}

void TestTrackModel::fileFilters_data()
{
    QTest::addColumn<QString>("barList");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("expected");

    // The selected entry, counted from 0, moves to the front. The pattern *.* becomes a bare *,
    // both in the filter and in the label.
    QTest::newRow("pictures, bitmaps preselected") << u"All files (*.*)|*.*|Bitmaps (*.bmp)|*.bmp"_qs << 1
                                                   << QStringList{u"Bitmaps (*.bmp)"_qs, u"All files (*)"_qs};
    QTest::newRow("tracks, all files preselected")
        << u"All files (*.*)|*.*|Track files (*.trk)|*.trk"_qs << 0
        << QStringList{u"All files (*)"_qs, u"Track files (*.trk)"_qs};
    // Labels without a pattern in brackets gain one, a label that has it is not given a second,
    // and semicolons between patterns become spaces. The entries not selected keep their order
    // behind the selected one.
    QTest::newRow("third of three") << u"A|*.a|B (*.b)|*.b|C|*.c;*.cc"_qs << 2
                                    << QStringList{u"C (*.c *.cc)"_qs, u"A (*.a)"_qs, u"B (*.b)"_qs};
}

void TestTrackModel::fileFilters()
{
    QFETCH(QString, barList);
    QFETCH(int, selected);
    QFETCH(QStringList, expected);

    QCOMPARE(qtFileFilters(barList, selected), expected);
}
