/*
 * Checks the Russian texts made from an analysis. Each test passes a small column of values and
 * two limits to analyse(), hands the result to figureRows(), warningTexts(), histogramNote() or
 * normalityText(), and compares the outcome with wording written out here, so a change of wording,
 * order or rounding shows up as a failure. Qt Test runs a function ending in _data first and then
 * repeats its partner for each row of that table. Tests that print fractions run once per
 * separator locale, with the expected numbers written with a point and converted by inLocale().
 */
#include "tests/analysis/TestAnalysisText.h"

#include "analysis/AnalysisText.h"
#include "common/NumberText.h"
#include "tests/analysis/AnalysisSamples.h"
#include "tests/support/LocaleScope.h"

#include <QTest>

namespace {

// Returns the text of the first row with this label, so callers depend on the label and not on the
// row's position.
QString valueOf(const QList<FigureRow>& rows, const QString& label)
{
    for (const FigureRow& r : rows)
        if (r.label == label)
            return r.value;
    // A missing row yields a text that names the label, so the failed comparison itself tells
    // which row was not found.
    return QStringLiteral("<no row %1>").arg(label);
}

} // namespace

void TestAnalysisText::labels()
{
    // Lists are compared whole, so this fixes the order and number of the rows as well as their
    // wording.
    QStringList labels;
    for (const FigureRow& r : figureRows(analyse({1, 2, 3}, 0, 4)))
        labels << r.label;
    const QStringList expected{"n",
                               "Среднее",
                               "СКО общее",
                               "СКО внутреннее",
                               "Мин.",
                               "Макс.",
                               "Размах",
                               "Ниже допуска",
                               "В допуске",
                               "Выше допуска",
                               "Cp",
                               "Cpk",
                               "Pp",
                               "Ppk",
                               "PPM ниже",
                               "PPM выше",
                               "PPM всего",
                               "Вне допуска (факт.)",
                               "A² (Андерсон–Дарлинг)",
                               "p-значение"};
    QCOMPARE(labels, expected);
}

void TestAnalysisText::figureTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const auto& [name, locale] : separatorLocales())
        QTest::newRow(name) << locale;
}

// Four rows worked by hand: mean 10, s = √(1/3), every moving range 1, so σ within = 1/1.128 and both
// within indices are 4 · 1.128 / 6 = 2 · 1.128 / 3 = 0.752; a tightening of 7 above limits of 12.
void TestAnalysisText::figureTexts()
{
    // The scope is a named object made before the rows, so it lasts until the function ends and
    // covers both sets of figures below.
    QFETCH(QLocale, locale);
    const LocaleScope scope(locale);
    const QList<FigureRow> rows = figureRows(analyse({9.5, 10.5, 9.5, 10.5}, 8, 12));
    // The three PPM rows are left out. The last two read "—" because four values are fewer than
    // the eight the normality test needs.
    const QList<std::pair<const char*, const char*>> expected{
        {"n", "4"},
        {"Среднее", "10"},
        {"СКО общее", "0.57735"},
        {"СКО внутреннее", "0.886525"},
        {"Мин.", "9.5"},
        {"Макс.", "10.5"},
        {"Размах", "1"},
        {"Ниже допуска", "0"},
        {"В допуске", "4"},
        {"Выше допуска", "0"},
        {"Cp", "0.752"},
        {"Cpk", "0.752"},
        {"Pp", "1.155"},
        {"Ppk", "1.155"},
        {"Вне допуска (факт.)", "0"},
        {"A² (Андерсон–Дарлинг)", "—"},
        {"p-значение", "—"},
    };
    for (const auto& [label, text] : expected)
        QCOMPARE(valueOf(rows, QString::fromUtf8(label)), inLocale(QString::fromUtf8(text), locale));

    // A wild row beyond the upper limit: counted, and the normal model cannot hold.
    Samples s(3);
    std::vector<double> column = s.normal(40, 10, 0.3);
    // Replaces one of the 40 values, so n stays 40. The limit of 12 lies more than six sigma (0.3)
    // above the mean of 10, so the value 19 is the one counted outside.
    column[20] = 19;
    const QList<FigureRow> wild = figureRows(analyse(column, 8, 12));
    QCOMPARE(valueOf(wild, "Выше допуска"), QStringLiteral("1"));
    QCOMPARE(valueOf(wild, "Вне допуска (факт.)"), QStringLiteral("1"));
    // A very small p-value is shown as a bound and not rounded to zero.
    QCOMPARE(valueOf(wild, "p-значение"), inLocale(QStringLiteral("< 0.0001"), locale));
}

void TestAnalysisText::undefinedFigures_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QStringList>("shown");
    // The column "shown" lists the labels that must carry a value; every other row must read "—".
    const QStringList described{"n", "Среднее", "Мин.", "Макс.", "Размах"};
    const QStringList counted{"Ниже допуска", "В допуске", "Выше допуска", "Вне допуска (факт.)"};
    QTest::newRow("one row") << QList<double>{50} << 45.0 << 55.0 << described + counted;
    // With equal rows both deviations are a defined zero and are shown, but the indices would
    // divide by that zero.
    QTest::newRow("equal rows") << QList<double>(10, 50) << 45.0 << 55.0
                                << described + counted + QStringList{"СКО общее", "СКО внутреннее"};
    QList<double> spread;
    for (int i = 0; i < 10; ++i)
        spread << 48 + i * 0.5;
    // Swapped limits take away the counts, indices and PPM. The deviations and the normality
    // figures depend on the values alone, and ten rows are enough for them.
    QTest::newRow("swapped limits") << spread << 55.0 << 45.0
                                    << described + QStringList{"СКО общее", "СКО внутреннее",
                                                               "A² (Андерсон–Дарлинг)", "p-значение"};
}

// Figures that cannot mean anything read "—" and nothing else does.
void TestAnalysisText::undefinedFigures()
{
    QFETCH(QList<double>, values);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QStringList, shown);
    // The two conditions must differ: a row reads "—" exactly when its label is not in the list.
    for (const FigureRow& r : figureRows(analyse(std::vector<double>(values.begin(), values.end()), lo, hi)))
        QVERIFY2((r.value == QStringLiteral("—")) != shown.contains(r.label),
                 qPrintable(r.label + ": " + r.value));
}

void TestAnalysisText::warnings_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QStringList>("texts");
    // The order within each expected list matters, as the lists are compared element by element.
    const QString tooFew = "Недостаточно данных: нужно не менее 2 измерений";
    const QString zero = "Разброс равен нулю";
    const QString swapped = "Границы допуска перепутаны";
    const QString unreliable = "Менее 25 измерений: оценки ненадёжны";
    const QString normality = "Проверка нормальности: нужно не менее 8 измерений";
    QList<double> many;
    for (int i = 0; i < 30; ++i)
        many << 50 + (i % 7) * 0.1;
    QTest::newRow("enough rows") << many << 45.0 << 55.0 << QStringList{};
    // With fewer than two rows this text replaces the notes on reliability and normality, while a
    // complaint about the limits still appears, as the next row shows.
    QTest::newRow("no rows") << QList<double>{} << 45.0 << 55.0 << QStringList{tooFew};
    QTest::newRow("one row, swapped") << QList<double>{50} << 55.0 << 45.0 << QStringList{tooFew, swapped};
    // Adding 0.1 three times and dividing by 3 gives 0.10000000000000002 in doubles, so this row
    // also requires that rounding is not taken for spread.
    QTest::newRow("three equal rows")
        << QList<double>(3, 0.1) << 0.0 << 1.0 << QStringList{zero, unreliable, normality};
    // The range would be 2e308, above the largest double of about 1.8e308, so it overflows
    // although both values are finite.
    QTest::newRow("values beyond doubles")
        << QList<double>{1e308, -1e308} << 45.0 << 55.0
        << QStringList{"Размах значений слишком велик для расчёта: проверьте значения", unreliable,
                       normality};
    // Ten rows lie between the two thresholds: enough for the normality test (8), too few for
    // reliable estimates (25).
    QTest::newRow("ten rows") << many.mid(0, 10) << 45.0 << 55.0 << QStringList{unreliable};
    // Comparisons with NaN are false, so a test for swapped limits alone would not notice this
    // one.
    QTest::newRow("limit not a number")
        << many << qQNaN() << 55.0 << QStringList{"Граница допуска не задана числом"};
    QTest::newRow("seven rows, swapped")
        << many.mid(0, 7) << 55.0 << 45.0 << QStringList{swapped, unreliable, normality};
}

void TestAnalysisText::warnings()
{
    QFETCH(QList<double>, values);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QStringList, texts);
    QCOMPARE(warningTexts(analyse(std::vector<double>(values.begin(), values.end()), lo, hi)), texts);
}

void TestAnalysisText::histogramNote_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const auto& [name, locale] : separatorLocales())
        QTest::newRow(name) << locale;
}

void TestAnalysisText::histogramNote()
{
    QFETCH(QLocale, locale);
    const LocaleScope scope(locale);
    // 0, 0.5, ..., 49.5: IQR 24.75, width 49.5 · 100^(-1/3) = 10.66, so ⌈49.5 / 10.66⌉ = 5 bins of 9.9.
    std::vector<double> even;
    for (int i = 0; i < 100; ++i)
        even.push_back(i * 0.5);
    // The leading :: is needed because inside the class the plain name means the test method,
    // which hides the function under test.
    QCOMPARE(::histogramNote(analyse(even, 0, 50).histogram),
             inLocale(QStringLiteral(
                          "Интервалов: 5 (правило Фридмана–Диакониса, от 5 до 50); ширина интервала 9.9"),
                      locale));
    // Twenty rows of 1 among 30 leave no interquartile range: ⌈log2 30⌉ + 1 = 6 bins over 0..2.5.
    std::vector<double> tied(20, 1.0);
    // Gives 0 to 0.75 and 1.25 to 2.5, skipping 1. Four values lie below the twenty ones and six
    // above, so both quartiles fall on 1.
    for (int i = 0; i < 10; ++i)
        tied.push_back(i * 0.25 + (i >= 4 ? 0.25 : 0));
    QCOMPARE(::histogramNote(analyse(tied, 0, 3).histogram),
             inLocale(QStringLiteral("Интервалов: 6 (правило Стёрджеса (межквартильный размах равен нулю), "
                                     "от 5 до 50); ширина интервала 0.416667"),
                      locale));
    // Equal values have no range to divide into bins, so the note is empty.
    QVERIFY(::histogramNote(analyse({1, 1, 1}, 0, 3).histogram).isEmpty());
}

void TestAnalysisText::normalityText_data()
{
    // Called as a plain function, it fills the table of the test being prepared, giving this test
    // the same locale rows.
    histogramNote_data();
}

void TestAnalysisText::normalityText()
{
    QFETCH(QLocale, locale);
    const LocaleScope scope(locale);
    const NormalityTest normal = analyse(Samples(7).normal(100, 50, 1), 45, 55).normality;
    // Makes sure the sample really leads to the "not rejected" wording; on failure QVERIFY leaves
    // the function before the texts are compared.
    QVERIFY(normal.valid && normal.pValue >= 0.05);
    // The p-value is taken from the result, so only its four-decimal format and the sentence are
    // fixed here.
    QCOMPARE(::normalityText(normal),
             QStringLiteral("Нормальность (Андерсон–Дарлинг): p = %1 ≥ %2: нормальная модель не "
                            "отвергается, оценки PPM применимы")
                 .arg(formatFixed(normal.pValue, 4), inLocale("0.05", locale)));
    QCOMPARE(::normalityText(analyse(Samples(7).lognormal(200, 40, 1), 0, 100).normality),
             inLocale(QStringLiteral("Нормальность (Андерсон–Дарлинг): p < 0.0001 < 0.05: распределение "
                                     "отличается от нормального, оценки PPM ненадёжны"),
                      locale));
    // Seven rows are one short of the eight required, so there is no sentence; warningTexts()
    // reports the shortage instead.
    QVERIFY(::normalityText(analyse({1, 2, 3, 4, 5, 6, 7}, 0, 10).normality).isEmpty());
}
