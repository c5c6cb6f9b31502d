/*
 * Feeds columns of numbers to analyse() and checks the result in three ways: against
 * referenceFigures() on the same rows, against the Cp and Cpk of a JournalModel holding the same
 * numbers, and against a second analysis of the column without its NaN rows. Comparison gathers
 * mismatches as text, and againstReference() looks at that text once, after the last figure.
 * Values enter the journal as text with 17 significant digits, enough for a finite double to come
 * back unchanged, so the journal tests can ask for equality and not for closeness.
 */
#include "tests/analysis/TestCapabilityAnalysis.h"

#include "analysis/AnalysisText.h"
#include "analysis/CapabilityAnalysis.h"
#include "common/NumberText.h"
#include "station/core/JournalModel.h"
#include "tests/analysis/AnalysisSamples.h"
#include "tests/analysis/ReferenceFigures.h"

#include <QJsonArray>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stands for "no figure" in the comparison: it agrees with a key the reference leaves out and
// fails against a key it has.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QList<double> listOf(const std::vector<double>& v)
{
    return QList<double>(v.begin(), v.end());
}

std::vector<double> vectorOf(const QList<double>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

// Thirty rows of noise, then a shift that stays above the centre for ten rows, then one wild row.
QList<double> shiftAndSpike()
{
    Samples s(7);
    std::vector<double> v = s.normal(30, 50, 0.5);
    // The absolute value only adds, so these ten rows are never below 51, while the mean of all 42
    // rows lies near 50.4: a run on one side, longer than nine.
    for (int i = 0; i < 10; ++i)
        v.push_back(51 + std::abs(s.normal(0, 0.2)));
    // The step from 56 back to 50 is a difference of 6 between neighbours, against noise of 0.5,
    // so the chart of ranges gets a wild point too.
    v.push_back(56);
    v.push_back(50);
    return listOf(v);
}

// Collects every figure that differs from the reference, so one failure shows them all.
class Comparison
{
public:
    explicit Comparison(const QJsonObject& reference) : m_reference(reference) {}

    // The allowed difference is absolute + relative * |expected|. With the defaults an expected 50
    // lets in about 5e-8, and an expected 0 still lets in 1e-12, where the relative part alone
    // would ask for an exact match.
    void figure(const char* key, double actual, double relative = 1e-9, double absolute = 1e-12)
    {
        // A key the reference lacks means the figure is undefined there, so the analysis must say
        // NaN. A plain lookup would read the missing key as 0 and compare with that.
        if (!m_reference.contains(QLatin1String(key))) {
            if (!std::isnan(actual))
                fault(key, QStringLiteral("%1, the reference has none").arg(actual, 0, 'g', 17));
            return;
        }
        const double expected = m_reference[QLatin1String(key)].toDouble();
        // Written as a negated <= because every comparison with NaN is false: a NaN where the
        // reference has a number is thus a fault.
        if (!(std::abs(actual - expected) <= absolute + relative * std::abs(expected)))
            fault(key, QStringLiteral("%1, reference %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17));
    }

    // A count the reference leaves out is one the analysis cannot judge and leaves at zero.
    void count(const char* key, int actual)
    {
        const int expected = m_reference[QLatin1String(key)].toInt(0);
        if (actual != expected)
            fault(key, QStringLiteral("%1, reference %2").arg(actual).arg(expected));
    }

    // A missing key reads as an empty array, so the actual list must be empty as well. Only the
    // first differing element is reported. For an expected 0 the relative share is 0, and the
    // added 1e-300 leaves the only room.
    void values(const char* key, const std::vector<double>& actual, double relative)
    {
        const QJsonArray expected = m_reference[QLatin1String(key)].toArray();
        if (qsizetype(actual.size()) != expected.size()) {
            fault(key, QStringLiteral("%1 values, reference %2").arg(actual.size()).arg(expected.size()));
            return;
        }
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const double e = expected[i].toDouble();
            if (!(std::abs(actual[std::size_t(i)] - e) <= relative * std::abs(e) + 1e-300))
                return fault(key, QStringLiteral("[%1] %2, reference %3")
                                      .arg(i)
                                      .arg(actual[std::size_t(i)], 0, 'g', 17)
                                      .arg(e, 0, 'g', 17));
        }
    }

    // Compares whole numbers exactly and in order; the histogram's counts go through here too. The
    // message gives lengths only, so two equal lengths in it mean that the contents differ.
    void indices(const char* key, const std::vector<int>& actual)
    {
        QList<int> expected;
        for (const QJsonValue& v : m_reference[QLatin1String(key)].toArray())
            expected << v.toInt();
        if (QList<int>(actual.begin(), actual.end()) != expected)
            fault(key, QStringLiteral("%1 marked, reference %2").arg(actual.size()).arg(expected.size()));
    }

    QString faults() const { return m_faults.join(u'\n'); }

private:
    void fault(const char* key, const QString& text) { m_faults << QStringLiteral("%1: %2").arg(key, text); }

    QJsonObject m_reference;
    QStringList m_faults;
};

} // namespace

void TestCapabilityAnalysis::againstReference_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<AnalysisWarnings>("warnings");
    // The rows are made to break the chart's rules: the reference must find marks to compare.
    QTest::addColumn<bool>("marked");

    // Between them the columns reach every piece of the p-value's approximation (A*² near 0.02, 0.33,
    // 0.41, 2.0, 8.1) and its cut-off past 13.
    using W = AnalysisWarning;
    // QTest wants each value streamed in to have exactly the column's type. That is why a single
    // flag is wrapped in AnalysisWarnings below, and why whole-number limits are written as 44.0.
    const AnalysisWarnings none;
    Samples s(20240611);
    QTest::newRow("symmetric") << listOf(s.normal(200, 50, 2)) << 44.0 << 56.0 << none << false;
    QTest::newRow("normal scores") << listOf(Samples::normalScores(50, 50, 2)) << 44.0 << 56.0 << none
                                   << false;
    QTest::newRow("skewed") << listOf(s.lognormal(300, 40, 0.6)) << 39.0 << 46.0 << none << false;
    // The upper limit is the near one: 2 away from the mean of 54, against 9 to the lower. With a
    // deviation of 1.5 the nominal Pp is 11 / 9 = 1.22, but Ppk only 2 / 4.5 = 0.44.
    QTest::newRow("off-centre") << listOf(s.normal(150, 54, 1.5)) << 45.0 << 56.0 << none << false;
    QTest::newRow("one-sided failure") << listOf(s.normal(60, 62, 1)) << 45.0 << 56.0 << none << false;
    QTest::newRow("n = 2") << QList<double>{49.5, 50.25} << 45.0 << 55.0 << (W::FewRows | W::NormalityTooFew)
                           << false;
    QTest::newRow("equal rows") << QList<double>(30, 50.1) << 45.0 << 55.0 << AnalysisWarnings(W::ZeroSpread)
                                << false;
    // The limits go to the analysis and to the reference in this same wrong order; besides the
    // warning, all figures are compared as usual.
    QTest::newRow("swapped limits") << listOf(s.normal(40, 50, 2)) << 56.0 << 44.0
                                    << AnalysisWarnings(W::LimitsSwapped) << false;
    QTest::newRow("run of nine, point beyond 3 sigma") << shiftAndSpike() << 45.0 << 55.0 << none << true;
    QTest::newRow("five rows") << listOf(s.normal(5, 50, 1)) << 45.0 << 55.0
                               << (W::FewRows | W::NormalityTooFew) << false;
    // One row raises TooFewRows alone, without the FewRows and NormalityTooFew expected of two and
    // of five rows.
    QTest::newRow("one row") << QList<double>{50} << 45.0 << 55.0 << AnalysisWarnings(W::TooFewRows) << false;
    // With 30 of 40 rows equal, both quartiles fall on 50 unless the other ten all lie on one
    // side. The interquartile range is then 0, and so is a Freedman-Diaconis bin width, which is
    // proportional to it.
    QList<double> mostlyEqual(30, 50);
    mostlyEqual << listOf(s.normal(10, 50, 1));
    QTest::newRow("mostly equal rows") << mostlyEqual << 45.0 << 55.0 << none << false;
    // A left-hand thread reads negative; a column around zero has both signs and zeros of both signs.
    QTest::newRow("negative torques") << listOf(s.normal(1500, -30, 1.5)) << -35.0 << -25.0 << none << false;
    QList<double> aroundZero = listOf(s.normal(1200, 0, 0.5));
    aroundZero[10] = 0.0;
    aroundZero[11] = -0.0;
    QTest::newRow("around zero") << aroundZero << -2.0 << 2.0 << none << false;
    QTest::newRow("large journal") << listOf(s.normal(20000, 50, 1)) << 46.0 << 54.0 << none << false;
    // One row a thousand deviations out: the normality test's logarithms are far beyond erfc's range.
    QList<double> outlier = listOf(s.normal(2000, 50, 0.01));
    // The steps into and out of this row are both about 10, so the ranges are marked as well as
    // the point, which the "marked" check accepts in place of a long run.
    outlier[1000] = 60;
    QTest::newRow("far outlier") << outlier << 49.9 << 50.1 << none << true;
}

void TestCapabilityAnalysis::againstReference()
{
    QFETCH(QList<double>, values);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(AnalysisWarnings, warnings);
    QFETCH(bool, marked);

    const CapabilityAnalysis a = analyse(vectorOf(values), lo, hi);
    const ReferenceFigures r = referenceFigures(vectorOf(values), lo, hi);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(a.warnings.toInt(), warnings.toInt());

    Comparison c(r.figures);
    c.count("n", a.n);
    c.figure("mean", a.mean);
    c.figure("sigmaOverall", a.sigmaOverall);
    // With an unusable spread the field itself is not compared: NaN goes in, which requires the
    // reference to leave the key out. The chart and normality figures below are treated the same
    // way.
    c.figure("sigmaWithin", a.spreadUsable() ? a.sigmaWithin : kNaN);
    c.figure("min", a.min);
    c.figure("max", a.max);
    c.figure("range", a.range);
    c.count("below", a.below);
    c.count("inside", a.inside);
    c.count("above", a.above);
    c.count("observedOut", a.outOfTolerance);
    // The names cross here: the reference's "cp" and "cpk" are the overall pair, held in pp and
    // ppk, while its "cpWithin" and "cpkWithin" match the fields of those names.
    c.figure("cp", a.pp);
    c.figure("cpk", a.ppk);
    c.figure("cpWithin", a.cpWithin);
    c.figure("cpkWithin", a.cpkWithin);
    // An absolute 1e-9 ppm is a probability of 1e-15; it keeps far tails, where the figure is
    // almost 0, from being judged by ratio alone.
    c.figure("ppmBelow", a.ppmBelow, 1e-9, 1e-9);
    c.figure("ppmAbove", a.ppmAbove, 1e-9, 1e-9);
    c.figure("ppmTotal", a.ppmTotal, 1e-9, 1e-9);

    const Histogram& h = a.histogram;
    const bool fd = h.rule == Histogram::Rule::FreedmanDiaconis;
    if (!h.isEmpty() && r.figures[QLatin1String("rule")].toString() != QLatin1String(fd ? "fd" : "sturges"))
        QFAIL("the histogram's rule differs from the reference's");
    // Much tighter than the other figures, about seven steps of a double near 50, because a row
    // lying on an edge changes its bin when the edge moves.
    c.values("edges", h.edges, 1e-15);
    c.indices("counts", h.counts);
    c.values("curveX", h.curveX, 1e-12);
    c.values("curveY", h.curveY, 1e-9);

    const ControlChart& chart = a.chart;
    c.figure("upper", chart.isEmpty() ? kNaN : chart.upper);
    c.figure("lower", chart.isEmpty() ? kNaN : chart.lower);
    c.figure("rangeCentre", chart.isEmpty() ? kNaN : chart.rangeCentre);
    c.figure("rangeUpper", chart.isEmpty() ? kNaN : chart.rangeUpper);
    c.indices("beyond", chart.beyondLimits);
    c.indices("rangesBeyond", chart.rangesBeyondLimit);
    c.indices("runs", chart.longRuns);

    const NormalityTest& t = a.normality;
    c.figure("a2", t.valid ? t.a2 : kNaN, 1e-9, 1e-8);
    c.figure("a2Adjusted", t.valid ? t.a2Adjusted : kNaN, 1e-9, 1e-8);
    c.figure("p", t.valid ? t.pValue : kNaN, 1e-9, 1e-9);
    QVERIFY2(c.faults().isEmpty(), qPrintable(c.faults()));

    // Two empty lists of marks would also agree, so these rows must show a point beyond the limits
    // and, besides it, a long run or a range beyond its limit.
    if (marked)
        QVERIFY(!chart.beyondLimits.empty() && (!chart.longRuns.empty() || !chart.rangesBeyondLimit.empty()));
}

void TestCapabilityAnalysis::overallAsStation_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    Samples s(99);
    QTest::newRow("symmetric") << listOf(s.normal(500, 20, 0.7)) << 18.0 << 22.0;
    QTest::newRow("skewed") << listOf(s.lognormal(300, 10, 0.8)) << 10.5 << 16.0;
    QTest::newRow("one-sided failure") << listOf(s.normal(60, 30, 1)) << 10.0 << 25.0;
    QTest::newRow("n = 2") << QList<double>{12.5, 12.75} << 12.0 << 13.0;
}

// The overall figures are the station's, bit for bit: the journal holds the same numbers and computes
// its Cp and Cpk in its own way.
void TestCapabilityAnalysis::overallAsStation()
{
    QFETCH(QList<double>, values);
    QFETCH(double, lo);
    QFETCH(double, hi);
    JournalModel journal;
    for (const double v : values)
        journal.append(formatGeneral(v, 17));
    // Reads back what the journal made of the text. The analysis below gets these values, so both
    // sides compute from the same doubles.
    std::vector<double> kept;
    for (int i = 0; i < journal.size(); ++i)
        kept.push_back(journal.entry(i).value);
    QCOMPARE(kept, vectorOf(values));

    const Capability station = journal.capability(lo, hi);
    const CapabilityAnalysis a = analyse(kept, lo, hi);
    // Compared with == because QCOMPARE on two doubles accepts a small relative difference; the
    // message shows how far apart they are.
    QVERIFY2(a.pp == station.Cp, qPrintable(QString::number(a.pp - station.Cp)));
    QVERIFY2(a.ppk == station.Cpk, qPrintable(QString::number(a.ppk - station.Cpk)));
    QVERIFY(a.mean == station.Mean && a.sigmaOverall == station.Sigma);
}

void TestCapabilityAnalysis::noCapabilityAsStation_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("warning");
    const QString zero = QStringLiteral("Разброс равен нулю");
    const QString tooLarge = QStringLiteral("Размах значений слишком велик для расчёта: проверьте значения");
    // The mean of these misses them by a unit in the last place: the squares sum to 1e-27, not 0.
    QTest::newRow("thirty equal rows of 30.10") << QList<double>(30, 30.1) << zero;
    // Added one after another, three times 0.1 gives 0.30000000000000004 and a mean one step above
    // 0.1, so the squares sum to about 6e-34. A spread tested only against exact 0 would let this
    // through.
    QTest::newRow("three equal rows of 0.1") << QList<double>(3, 0.1) << zero;
    // Rows a hand or a damaged store put there: the range, or the squares, or the sum is no number.
    QTest::newRow("range beyond doubles") << QList<double>{1e308, -1e308} << tooLarge;
    // The running sum goes 1e308, 0, 1e308, 0 and never overflows, and the mean is 0; it is the
    // range of 2e308 that no double holds.
    QList<double> alternating;
    for (int i = 0; i < 30; ++i)
        alternating << (i % 2 ? -1e308 : 1e308);
    QTest::newRow("thirty rows of 1e308 and -1e308") << alternating << tooLarge;
    // Range 2e300 and sum 0 are both fine, but 1e300 squared is not.
    QTest::newRow("squares beyond doubles") << QList<double>{1e300, -1e300, 0} << tooLarge;
    // The range is only 1e307, yet the first two rows already add up to 3.4e308.
    QTest::newRow("sum beyond doubles") << QList<double>{1.7e308, 1.7e308, 1.6e308} << tooLarge;
}

// Where the spread cannot give a capability, the station's Cp and Cpk are undefined (-1) and the
// analysis shows no index and no chart, but says why: one rule for the panel, the archive and the tab.
void TestCapabilityAnalysis::noCapabilityAsStation()
{
    QFETCH(QList<double>, values);
    QFETCH(QString, warning);
    JournalModel journal;
    for (const double v : values)
        journal.append(formatGeneral(v, 17));
    const Capability station = journal.capability(45, 55);
    QCOMPARE(station.Cp, -1.0);
    QCOMPARE(station.Cpk, -1.0);

    const CapabilityAnalysis a = analyse(vectorOf(values), 45, 55);
    QVERIFY2(warningTexts(a).contains(warning), qPrintable(warningTexts(a).join(u'|')));
    QVERIFY(!a.spreadUsable());
    for (const double figure : {a.pp, a.ppk, a.cpWithin, a.cpkWithin, a.ppmTotal})
        QVERIFY(std::isnan(figure));
    QVERIFY(a.histogram.isEmpty() && a.chart.isEmpty() && !a.normality.valid);
    // The extremes need no arithmetic, so they are still given when their difference overflows.
    QCOMPARE(a.min, *std::min_element(values.begin(), values.end()));
    QCOMPARE(a.max, *std::max_element(values.begin(), values.end()));
    for (const FigureRow& row : figureRows(a))
        QVERIFY2(!row.value.contains(QLatin1String("Inf")) && !row.value.contains(QLatin1String("Nan")),
                 qPrintable(row.label + ": " + row.value));
}

// Rows without a number are counted and left out; every figure and chart point stays with its row.
void TestCapabilityAnalysis::rowsWithoutNumbers()
{
    Samples s(5);
    std::vector<double> values = s.normal(12, 50, 1);
    values.insert(values.begin() + 3, kNaN);
    // This index counts the NaN inserted just before. With the one appended at the end, the 15
    // rows have NaN at 3, 9 and 14.
    values.insert(values.begin() + 9, kNaN);
    values.push_back(kNaN);
    std::vector<double> numbers;
    for (const double v : values)
        if (!std::isnan(v))
            numbers.push_back(v);

    const CapabilityAnalysis a = analyse(values, 45, 55);
    const CapabilityAnalysis b = analyse(numbers, 45, 55);
    QCOMPARE(a.skipped, 3);
    QCOMPARE(a.n, 12);
    QCOMPARE(a.values, numbers);
    QCOMPARE(a.rows, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13}));
    // The number at index 3 comes from row 4, as row 3 holds a NaN. A column without gaps keeps no
    // list of rows, and rowOf() gives the index back.
    QCOMPARE(a.rowOf(3), 4);
    QVERIFY(b.rows.empty());
    QCOMPARE(b.rowOf(3), 3);
    QVERIFY(a.mean == b.mean && a.sigmaWithin == b.sigmaWithin && a.normality.a2 == b.normality.a2);
    // Twelve numbers are few, but enough for the normality test; the skipped rows raise no flag
    // and show only in the count.
    QCOMPARE(a.warnings.toInt(), AnalysisWarnings(AnalysisWarning::FewRows).toInt());
}
