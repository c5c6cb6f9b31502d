/*
 * Checks the number functions of common/NumberText.h, which turn doubles into text, round them and
 * read text back as a real or a 32-bit integer. Each _data function fills a table, usually once
 * per locale from separatorLocales(), with the texts put through inLocale. The matching test
 * fetches one row, holds a LocaleScope while it calls the function, and compares the result. The
 * parsing tests go through both forms of each parser, the one that throws ConversionError and the
 * one that returns a bool.
 */
#include "tests/common/TestNumberText.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "tests/support/LocaleScope.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

// QCOMPARE on doubles is fuzzy; rounding must give the very double expected.
QString exact(double v)
{
    // 17 significant digits tell any two different doubles apart, so a failed comparison never
    // prints two equal-looking numbers.
    return QString::number(v, 'g', 17);
}

// Each argument appears twice in the expansion, so pass expressions without side effects. Since
// this is a plain ==, a NaN never passes and 0.0 equals -0.0.
#define QCOMPARE_EXACT(actual, expected)                                                                     \
    QVERIFY2((actual) == (expected), qPrintable(exact(actual) + u" != "_qs + exact(expected)))

constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

void TestNumberText::decimalSeparatorFollowsLocale()
{
    {
        // Each scope object has its own block, so the first is destroyed before the second is
        // built.
        LocaleScope scope(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(decimalSeparator(), QChar(u','));
    }
    {
        LocaleScope scope(QLocale::c());
        QCOMPARE(decimalSeparator(), QChar(u'.'));
    }
}

void TestNumberText::formatGeneral_data()
{
    // Rows must stream their values in this column order and with these exact types; QFETCH finds
    // them by these names.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("expected");

    struct Row
    {
        const char* name;
        double value;
        int precision;
        // Written with '.' and converted by inLocale when the row is added, so one table serves
        // every locale.
        const char* expected;
    };
    // Precision counts significant digits, and trailing zeros are dropped. Fixed notation holds
    // from exponent -5 up to precision - 1: at 15 digits 123456789012345 (exponent 14) stays
    // fixed, while 1234567890123456 (exponent 15) turns scientific. The exponent is taken after
    // rounding, so 999999999999999.9 becomes 1E15.
    const Row rows[] = {
        {"whole number", 20, 15, "20"},
        {"half", 12.5, 15, "12.5"},
        {"binary noise beyond 15 digits", 0.1 + 0.2, 15, "0.3"},
        {"third", 1.0 / 3, 15, "0.333333333333333"},
        {"two thirds round up", 2.0 / 3, 15, "0.666666666666667"},
        {"unit conversion", 100 * 0.10197162, 15, "10.197162"},
        {"no group separator", 1234567.25, 15, "1234567.25"},
        {"negative", -12.5, 15, "-12.5"},
        {"zero", 0.0, 15, "0"},
        {"negative zero", -0.0, 15, "0"},
        {"exponent -4 fixed", 0.0001, 15, "0.0001"},
        {"exponent -5 fixed", 0.0000123, 15, "0.0000123"},
        {"exponent -6 scientific", 0.00000123, 15, "1.23E-6"},
        {"small", 1.5e-7, 15, "1.5E-7"},
        {"negative small", -2.5e-10, 15, "-2.5E-10"},
        {"15 integer digits fixed", 123456789012345.0, 15, "123456789012345"},
        {"16 integer digits scientific", 1234567890123456.0, 15, "1.23456789012346E15"},
        {"rounding reaches the next exponent", 999999999999999.9, 15, "1E15"},
        {"large", 1e20, 15, "1E20"},
        // 15 digits would round it to 1.79769313486232E308, past every double.
        {"largest double", std::numeric_limits<double>::max(), 15, "1.7976931348623157E308"},
        {"largest negative double, 16 digits", -std::numeric_limits<double>::max(), 16,
         "-1.7976931348623157E308"},
        {"just below the largest double", 1.7976931348623e308, 15, "1.7976931348623E308"},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min(), 15, "4.94065645841247E-324"},
        {"precision 7 third", 1.0 / 3, 7, "0.3333333"},
        {"precision 7 seven digits fixed", 1234567.0, 7, "1234567"},
        {"precision 7 eight digits scientific", 12345678.0, 7, "1.234568E7"},
        {"precision 1", 0.26, 1, "0.3"},
        {"nan", std::numeric_limits<double>::quiet_NaN(), 15, "Nan"},
        {"infinity", inf, 15, "Inf"},
        {"negative infinity", -inf, 15, "-Inf"},
    };
    // The locale tag starts the row name, which keeps the names distinct when the same table is
    // repeated for the next locale.
    for (const auto& [tag, locale] : separatorLocales()) {
        for (const Row& r : rows)
            QTest::addRow("%s, %s", tag, r.name)
                << locale << r.value << r.precision << inLocale(QString::fromUtf8(r.expected), locale);
    }
}

void TestNumberText::formatGeneral()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(QString, expected);
    // formatGeneral takes no locale argument, so the scope has to stay alive across both calls
    // below.
    LocaleScope scope(locale);
    // The :: is required: inside this member the plain name finds the test slot, which takes no
    // arguments.
    QCOMPARE(::formatGeneral(value, precision), expected);
    // Rows at 15 digits also run the one-argument call, which pins 15 as the default precision.
    if (precision == 15)
        QCOMPARE(::formatGeneral(value), expected);
}

void TestNumberText::formatFixed_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    struct Row
    {
        const char* name;
        double value;
        // Digits after the separator, kept even when they are zero. Places past the fifteenth
        // significant digit are filled with zeros: 1/3 at 20 decimals gives fifteen 3s and five
        // 0s.
        int decimals;
        // Halves go away from zero here, 2.5 to 3 and -2.5 to -3, unlike in roundTo, where they go
        // to the even neighbour. A result of zero carries no minus sign.
        const char* expected;
    };
    // Several values lie just below the decimal they are written as (2.675 is 2.67499999...), so
    // rounding the binary value would round them down; their 15-digit form is the decimal itself.
    const Row rows[] = {
        {"2.675 rounds up", 2.675, 2, "2.68"},
        {"1.005 rounds up", 1.005, 2, "1.01"},
        {"1.45 rounds up", 1.45, 1, "1.5"},
        {"no decimals", 19.61, 0, "20"},
        {"trailing zero kept", 2.039, 1, "2.0"},
        {"half away from zero", 2.5, 0, "3"},
        {"negative half away from zero", -2.5, 0, "-3"},
        {"half below one", 0.5, 0, "1"},
        {"negative half below one", -0.5, 0, "-1"},
        {"half of the last decimal", 0.005, 2, "0.01"},
        {"under half of the last decimal", 0.0049, 2, "0.00"},
        {"negative rounding to zero has no sign", -0.001, 2, "0.00"},
        {"negative zero", -0.0, 1, "0.0"},
        {"zero", 0.0, 0, "0"},
        {"tiny", 1e-20, 2, "0.00"},
        {"carry into a new digit", 9.995, 2, "10.00"},
        {"negative", -1234.5678, 3, "-1234.568"},
        {"no group separator", 1234567.5, 0, "1234568"},
        {"fifteenth digit decides", 123456789012.345, 2, "123456789012.35"},
        {"padding past 15 digits", 1.0 / 3, 20, "0.33333333333333300000"},
        {"padding", 0.1, 5, "0.10000"},
        {"large", 1e15, 2, "1000000000000000.00"},
        {"nan", std::numeric_limits<double>::quiet_NaN(), 2, "Nan"},
    };
    for (const auto& [tag, locale] : separatorLocales()) {
        for (const Row& r : rows)
            QTest::addRow("%s, %s", tag, r.name)
                << locale << r.value << r.decimals << inLocale(QString::fromUtf8(r.expected), locale);
    }
}

void TestNumberText::formatFixed()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    LocaleScope scope(locale);
    QCOMPARE(::formatFixed(value, decimals), expected);
}

void TestNumberText::formatFixedFloat_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    struct Row
    {
        const char* name;
        // Must stay a float, so that the literal is rounded to 32 bits first. As a double, 2.675
        // would give 2.68, as in the formatFixed table.
        float value;
        int decimals;
        const char* expected;
    };
    // Readouts and gauges show 32-bit floats. The text rounds the value the float holds, not the
    // shortest decimal that reads back as that float: 2.675f is 2.67499995..., so it shows 2.67.
    const Row rows[] = {
        {"2.675f holds 2.67499995", 2.675f, 2, "2.67"},
        {"1.005f holds 1.00499999", 1.005f, 2, "1.00"},
        {"0.45f holds 0.449999988", 0.45f, 1, "0.4"},
        {"0.55f holds 0.550000012", 0.55f, 1, "0.6"},
        {"exact half of the last decimal", 0.125f, 2, "0.13"},
        {"negative exact half", -0.125f, 2, "-0.13"},
        {"half to a whole number", 2.5f, 0, "3"},
        {"negative half to a whole number", -2.5f, 0, "-3"},
        {"largest half a float holds", 8388607.5f, 0, "8388608"},
        {"negative zero", -0.0f, 2, "0.00"},
        {"negative rounding to zero", -0.004f, 2, "0.00"},
        {"123456789f holds 123456792", 123456789.0f, 1, "123456792.0"},
        {"1e15f holds 999999986991104", 1e15f, 2, "999999986991104.00"},
        {"largest whole float below 2^24", 16777215.0f, 2, "16777215.00"},
    };
    for (const auto& [tag, locale] : separatorLocales()) {
        for (const Row& r : rows)
            QTest::addRow("%s, %s", tag, r.name)
                << locale << r.value << r.decimals << inLocale(QString::fromUtf8(r.expected), locale);
    }
}

void TestNumberText::formatFixedFloat()
{
    QFETCH(QLocale, locale);
    QFETCH(float, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    LocaleScope scope(locale);
    // Widening to double keeps the float's exact value, so 2.675f arrives as 2.67499995231628 to
    // 15 digits and rounds down to 2.67.
    QCOMPARE(::formatFixed(double(value), decimals), expected);
}

void TestNumberText::formatPattern_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    struct Row
    {
        // The zeros after the '.' set the number of decimals: "0.000" turns 12.5 into 12.500, and
        // "0" leaves none.
        const char* pattern;
        double value;
        const char* expected;
    };
    // Rounding agrees with formatFixed: 2.675 goes up to 2.68, and -0.04 at one decimal loses its
    // sign.
    const Row rows[] = {
        {"0", 19.61, "20"},        {"0.0", -0.04, "0.0"},           {"0.00", 2.675, "2.68"},
        {"0.000", 12.5, "12.500"}, {"0.0000000", -1, "-1.0000000"},
    };
    for (const auto& [tag, locale] : separatorLocales()) {
        for (const Row& r : rows)
            QTest::addRow("%s, \"%s\" %g", tag, r.pattern, r.value)
                << locale << QString::fromLatin1(r.pattern) << r.value
                << inLocale(QString::fromLatin1(r.expected), locale);
    }
}

void TestNumberText::formatPattern()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    LocaleScope scope(locale);
    // The pattern is always written with '.'; the text carries the locale's separator.
    QCOMPARE(::formatPattern(value, pattern), expected);
}

void TestNumberText::roundTo_data()
{
    // There is no locale column, because roundTo takes and returns a number and no text is
    // involved.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    // 0.125 / 0.01, 1.25 / 0.1 and 6.25 / 0.1 are not exactly 12.5, 12.5 and 62.5, but each quotient
    // is nearer to that tie than to any other double, so the tie goes to the even neighbour.
    QTest::newRow("exact binary tie to even") << 0.125 << 2 << 0.12;
    // 37.5 hundredths lie between 37 and 38, and the even one is 38.
    QTest::newRow("tie up to even") << 0.375 << 2 << 0.38;
    QTest::newRow("1.25 to tenths") << 1.25 << 1 << 1.2;
    QTest::newRow("6.25 to tenths") << 6.25 << 1 << 6.2;
    QTest::newRow("2.5 to even 2") << 2.5 << 0 << 2.0;
    QTest::newRow("3.5 to even 4") << 3.5 << 0 << 4.0;
    QTest::newRow("-2.5 to even -2") << -2.5 << 0 << -2.0;
    QTest::newRow("-3.5 to even -4") << -3.5 << 0 << -4.0;
    // The same value gives "1" in formatFixed, which sends halves away from zero, so the two
    // functions cannot stand in for each other.
    QTest::newRow("half to even 0") << 0.5 << 0 << 0.0;
    // The double 0.545 lies above 0.545, yet 0.545 / 0.01 is exactly 54.5: a tie, to 54.
    QTest::newRow("quotient lands on a tie") << 0.545 << 2 << 0.54;
    // The double 0.235 lies below 0.235 and 0.235 / 0.01 is 23.499999999999996.
    QTest::newRow("quotient just under a tie") << 0.235 << 2 << 0.23;
    // 35 × 0.01 would be 0.35000000000000003; the result is the double written 0.35.
    QTest::newRow("result is the nearest double") << 0.35 << 2 << 0.35;
    QTest::newRow("ordinary") << 1234.5678 << 2 << 1234.57;
    // The sum is 0.30000000000000004, and rounding has to return the very double written 0.3.
    QTest::newRow("binary noise removed") << 0.1 + 0.2 << 6 << 0.3;
    // Passes for either sign of zero, since == treats them as equal.
    QTest::newRow("negative to zero") << -0.004 << 2 << 0.0;
    // Negative decimals round left of the separator. With -2 the step is 100: 1234.5678 is 12.3
    // steps, so 1200; 1250 is 12.5 steps and goes to 12, 1350 is 13.5 and goes to 14.
    QTest::newRow("hundreds") << 1234.5678 << -2 << 1200.0;
    QTest::newRow("hundreds tie down to even") << 1250.0 << -2 << 1200.0;
    QTest::newRow("hundreds tie up to even") << 1350.0 << -2 << 1400.0;
    // 1e307 / 0.01 would be 1e309, past the largest double, so the value has to come back
    // unchanged instead of as infinity.
    QTest::newRow("too large for the step") << 1e307 << 2 << 1e307;
}

void TestNumberText::roundTo()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE_EXACT(::roundTo(value, decimals), expected);
}

void TestNumberText::parseReal_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    struct Row
    {
        const char* text;
        double expected;
    };
    // Outer blanks, a leading plus, leading zeros and a missing digit on one side of the separator
    // are accepted. Underflow is not an error: 1E-400 reads as 0, whereas 1E400 is among the
    // rejected texts.
    const Row rows[] = {
        {"12.5", 12.5},
        {"20", 20},
        {"  12.5\t", 12.5},
        {"-0.5", -0.5},
        {"+7", 7},
        {"00012", 12},
        {".5", 0.5},
        {"5.", 5},
        {"0.1", 0.1},
        {"1E20", 1e20},
        {"1.5e-7", 1.5e-7},
        {"1.5E+3", 1500},
        {"1.7976931348623157E308", std::numeric_limits<double>::max()},
        {"1E-400", 0},
    };
    for (const auto& [tag, locale] : separatorLocales()) {
        for (const Row& r : rows) {
            // Converted before the row is named, so the name shows the text that is really parsed.
            const QString text = inLocale(QString::fromLatin1(r.text), locale);
            QTest::addRow("%s, \"%s\"", tag, qPrintable(text)) << locale << text << r.expected;
        }
    }
}

void TestNumberText::parseReal()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    LocaleScope scope(locale);
    QCOMPARE_EXACT(::parseReal(text), expected);
    // No row expects -1, so a call that returns true without storing its result fails the
    // comparison.
    double value = -1;
    QVERIFY(tryParseReal(text, value));
    QCOMPARE_EXACT(value, expected);
}

void TestNumberText::parseRealRejects_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    // Covers blank text, doubled or detached signs, an exponent lacking digits or a mantissa,
    // overflow in both directions, and digits outside ASCII.
    const char* rows[] = {
        "",    "   ", "12a",   "1.2.3",  "--1",
        "+-1", "- 1", "1E",    "1E+",    "E5",
        ".",   "-",   "1 000", "1E400",  "-1E400",
        "Nan", "Inf", "0x10",  "1.5 E3", "\xef\xbc\x91\xef\xbc\x92", // full-width 12
    };
    for (const auto& [tag, locale] : separatorLocales()) {
        for (const char* r : rows) {
            const QString text = inLocale(QString::fromUtf8(r), locale);
            QTest::addRow("%s, \"%s\"", tag, qPrintable(text)) << locale << text;
        }
        // The separator the locale does not use must be refused, not taken as a decimal or
        // grouping mark.
        const QString other = locale.decimalPoint() == u","_qs ? QStringLiteral(".") : QStringLiteral(",");
        QTest::addRow("%s, the other separator", tag) << locale << u"12"_qs + other + u"5"_qs;
        // The mark is asked of the locale because it varies; for the C locale the text is 1,000.
        QTest::addRow("%s, group separator", tag) << locale << u"1"_qs + locale.groupSeparator() + u"000"_qs;
    }
}

void TestNumberText::parseRealRejects()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    LocaleScope scope(locale);
    try {
        ::parseReal(text);
        // Reached only when nothing was thrown; QFAIL then ends the test function, so the checks
        // below are skipped.
        QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
        // The message quotes the input untrimmed: for three blanks, the quotes enclose three
        // blanks.
        QCOMPARE(e.text(), u'"' + text + u"\" не является правильным числом"_qs);
    }
    double value = -1;
    QVERIFY(!tryParseReal(text, value));
    // A failed parse must leave the caller's variable as it was, here the -1 set above.
    QCOMPARE(value, -1.0);
}

void TestNumberText::generalTextParsesBack_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");

    // Values of at most 15 significant digits come back as the same double; so do the ends of the
    // range, which a settings file or an edit box may hold.
    const double most = std::numeric_limits<double>::max();
    // The two neighbours below the largest double matter because at 15 digits they too would round
    // to 1.79769313486232E308, which is out of range when read back.
    const double values[] = {12.5,
                             -0.001,
                             1e20,
                             1.5e-7,
                             123456.789,
                             0.1,
                             1e-5,
                             -987654321012345.0,
                             most,
                             -most,
                             std::nextafter(most, 0.0),
                             std::nextafter(std::nextafter(most, 0.0), 0.0),
                             std::numeric_limits<double>::denorm_min()};
    for (const auto& [tag, locale] : separatorLocales()) {
        // 17 digits in the name keep the largest double and its neighbours apart; 15 would give
        // them the same name.
        for (double v : values)
            QTest::addRow("%s, %.17g", tag, v) << locale << v;
    }
}

void TestNumberText::generalTextParsesBack()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    LocaleScope scope(locale);
    // Both calls run under one scope, so the separator written is the one expected on reading.
    QCOMPARE_EXACT(::parseReal(::formatGeneral(value)), value);
}

void TestNumberText::parseInteger_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");

    struct Row
    {
        const char* text;
        qint32 expected;
    };
    // Both ends of the 32-bit range must be accepted, and outer blanks, a plus and leading zeros
    // are allowed as in parseReal.
    const Row rows[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {" +7\t", 7},
        {"007", 7},
        {"2147483647", std::numeric_limits<qint32>::max()},
        {"-2147483648", std::numeric_limits<qint32>::min()},
    };
    for (const auto& [tag, locale] : separatorLocales()) {
        // The texts contain no separator, so they skip inLocale.
        for (const Row& r : rows)
            QTest::addRow("%s, \"%s\"", tag, r.text) << locale << QString::fromLatin1(r.text) << r.expected;
    }
}

void TestNumberText::parseInteger()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    LocaleScope scope(locale);
    QCOMPARE(::parseInteger(text), expected);
    // -1 is no row's expected value, so a result that was never stored shows up.
    qint32 value = -1;
    QVERIFY(tryParseInteger(text, value));
    QCOMPARE(value, expected);
}

void TestNumberText::parseIntegerRejects_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    // 2147483648 and -2147483649 are one step outside the range, and the twenty nines overflow 64
    // bits as well. 1.0 and 1E3 are whole in value but still refused, as are the hexadecimal
    // forms.
    const char* rows[] = {
        "",    " ",   "+",   "-",    "2147483648", "-2147483649", "99999999999999999999",
        "1.0", "1E3", "12a", "0x1F", "$1F",        "1 000",       "- 5",
    };
    for (const auto& [tag, locale] : separatorLocales()) {
        for (const char* r : rows) {
            // Turns 1.0 into the locale's own spelling, so it is refused for being a fraction and
            // not merely for a foreign separator.
            const QString text = inLocale(QString::fromLatin1(r), locale);
            QTest::addRow("%s, \"%s\"", tag, qPrintable(text)) << locale << text;
        }
        QTest::addRow("%s, group separator", tag) << locale << u"1"_qs + locale.groupSeparator() + u"000"_qs;
    }
}

void TestNumberText::parseIntegerRejects()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    LocaleScope scope(locale);
    try {
        ::parseInteger(text);
        QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
        // The wording differs from parseReal's by one word, so this also tells the two errors
        // apart.
        QCOMPARE(e.text(), u'"' + text + u"\" не является правильным целым числом"_qs);
    }
    qint32 value = -1;
    QVERIFY(!tryParseInteger(text, value));
    // As with reals, failure leaves the variable untouched.
    QCOMPARE(value, -1);
}
