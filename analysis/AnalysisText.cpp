/*
 * Puts a finished analysis into words and formatted numbers: the table of figures, the warnings,
 * and the notes on the histogram and the normality test. Small formatters choose between a number
 * and a dash, so the table can take raw fields, NaN included. Figures are judged by their own
 * finiteness, counts by whether the band could be judged, and warnings by the flags that analyse()
 * set. No function here changes the analysis or depends on another having been called first.
 */
#include "analysis/AnalysisText.h"

#include "common/NumberText.h"

#include <cmath>

namespace {

const QString kNone = QStringLiteral("—");

// Measured values and their spread: as many digits as a torque reading carries, no trailing zeros.
// A range past the largest double is no figure either.
QString measure(double v)
{
    return std::isfinite(v) ? formatGeneral(v, 6) : kNone;
}

// Capability indices with the three decimals the station's panel shows.
QString index(double v)
{
    return std::isfinite(v) ? formatFixed(v, 3) : kNone;
}

QString ppm(double v)
{
    return std::isfinite(v) ? formatFixed(v, 1) : kNone;
}

// An int has no NaN to mark it as missing, so the caller says whether the count was made; a bare 0
// would read as "none found".
QString count(int v, bool known)
{
    return known ? QString::number(v) : kNone;
}

QString pValue(const NormalityTest& t)
{
    // An invalid test keeps pValue at 0, which would otherwise print as "< 0.0001", a strong
    // rejection.
    if (!t.valid)
        return kNone;
    constexpr double smallest = 0.0001;
    // Four decimals would show 0.00003 as 0.0000. The exact 0 returned for a statistic above 13
    // takes this branch too.
    if (t.pValue < smallest)
        return QStringLiteral("< ") + formatFixed(smallest, 4);
    return formatFixed(t.pValue, 4);
}

} // namespace

QList<FigureRow> figureRows(const CapabilityAnalysis& a)
{
    // One value is enough: analyse() counts against the band before it returns for n < 2. With no
    // values or unusable limits the counts are still their initial zeros.
    const bool judged = a.limitsUsable() && a.n > 0;
    const NormalityTest& t = a.normality;
    // The PDF splits this list in the middle. With 20 rows the left column ends at the count above
    // tolerance and the right one starts at Cp, so an added row moves the split.
    return {
        {QStringLiteral("n"), QString::number(a.n)},
        {QStringLiteral("Среднее"), measure(a.mean)},
        {QStringLiteral("СКО общее"), measure(a.sigmaOverall)},
        {QStringLiteral("СКО внутреннее"), measure(a.sigmaWithin)},
        {QStringLiteral("Мин."), measure(a.min)},
        {QStringLiteral("Макс."), measure(a.max)},
        {QStringLiteral("Размах"), measure(a.range)},
        {QStringLiteral("Ниже допуска"), count(a.below, judged)},
        {QStringLiteral("В допуске"), count(a.inside, judged)},
        {QStringLiteral("Выше допуска"), count(a.above, judged)},
        {QStringLiteral("Cp"), index(a.cpWithin)},
        {QStringLiteral("Cpk"), index(a.cpkWithin)},
        {QStringLiteral("Pp"), index(a.pp)},
        {QStringLiteral("Ppk"), index(a.ppk)},
        {QStringLiteral("PPM ниже"), ppm(a.ppmBelow)},
        {QStringLiteral("PPM выше"), ppm(a.ppmAbove)},
        {QStringLiteral("PPM всего"), ppm(a.ppmTotal)},
        {QStringLiteral("Вне допуска (факт.)"), count(a.outOfTolerance, judged)},
        {QStringLiteral("A² (Андерсон–Дарлинг)"), t.valid ? formatFixed(t.a2, 3) : kNone},
        {QStringLiteral("p-значение"), pValue(t)},
    };
}

QStringList warningTexts(const CapabilityAnalysis& a)
{
    QStringList texts;
    const AnalysisWarnings w = a.warnings;
    // The order of these tests is the order shown. Several can hold at once: five differing values
    // give both FewRows and NormalityTooFew.
    if (w.testFlag(AnalysisWarning::TooFewRows))
        texts << QStringLiteral("Недостаточно данных: нужно не менее 2 измерений");
    // A limit box that does not read is a different mistake from limits entered the wrong way round.
    if (w.testFlag(AnalysisWarning::LimitsSwapped))
        texts << (std::isnan(a.lo) || std::isnan(a.hi) ? QStringLiteral("Граница допуска не задана числом")
                                                       : QStringLiteral("Границы допуска перепутаны"));
    if (w.testFlag(AnalysisWarning::ZeroSpread))
        texts << QStringLiteral("Разброс равен нулю");
    if (w.testFlag(AnalysisWarning::SpreadTooLarge))
        texts << QStringLiteral("Размах значений слишком велик для расчёта: проверьте значения");
    // The 25 here and the 8 below are written into the text, so a change to kReliableCount or
    // NormalityTest::kMinCount must be repeated by hand.
    if (w.testFlag(AnalysisWarning::FewRows))
        texts << QStringLiteral("Менее 25 измерений: оценки ненадёжны");
    if (w.testFlag(AnalysisWarning::NormalityTooFew))
        texts << QStringLiteral("Проверка нормальности: нужно не менее 8 измерений");
    return texts;
}

QString indexNames()
{
    return QStringLiteral("Cp, Cpk — по СКО внутреннему; Pp, Ppk — по СКО общему (на панели станции и в "
                          "архиве они названы Cp, Cpk)");
}

QString histogramNote(const Histogram& h)
{
    // An empty histogram still carries the default rule, which would be reported as if it had been
    // applied.
    if (h.isEmpty())
        return {};
    const QString rule = h.rule == Histogram::Rule::FreedmanDiaconis
                             ? QStringLiteral("правило Фридмана–Диакониса")
                             : QStringLiteral("правило Стёрджеса (межквартильный размах равен нулю)");
    return QStringLiteral("Интервалов: %1 (%2, от %3 до %4); ширина интервала %5")
        .arg(h.counts.size())
        .arg(rule)
        .arg(Histogram::kMinBins)
        .arg(Histogram::kMaxBins)
        .arg(formatGeneral(h.binWidth, 6));
}

QString normalityText(const NormalityTest& t)
{
    if (!t.valid)
        return {};
    // The usual significance level of the test: below it the normal model's tails, and with them the
    // expected parts per million, are not to be relied on.
    constexpr double alpha = 0.05;
    // Comes back either as a bare number or already with its own "<", so the "=" is added only to
    // the first: "p = 0.0312" but "p < 0.0001".
    const QString p = pValue(t);
    const QString head = QStringLiteral("Нормальность (Андерсон–Дарлинг): p ") +
                         (p.startsWith(u'<') ? p : QStringLiteral("= ") + p);
    // Compares the unrounded p: 0.04998 counts as below 0.05 although it prints as 0.0500.
    if (t.pValue < alpha)
        return head + QStringLiteral(" < %1: распределение отличается от нормального, оценки PPM ненадёжны")
                          .arg(formatFixed(alpha, 2));
    return head + QStringLiteral(" ≥ %1: нормальная модель не отвергается, оценки PPM применимы")
                      .arg(formatFixed(alpha, 2));
}
