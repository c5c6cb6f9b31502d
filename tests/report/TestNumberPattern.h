/*
 * Checks number formatting by pattern through two data-driven tests and one direct case. Qt Test
 * runs each test slot once per row of the slot with the same name plus "_data", so a new case is a
 * new row and needs no new code. The formatting rows run under several locales with a comma passed
 * as separator, and the direct case passes a point under a comma locale. Pattern validity is
 * tested apart, so no malformed pattern is ever handed to the formatter here.
 */
#pragma once

#include "charts/report/NumberPattern.h"
#include "tests/support/LocaleScope.h"

#include <QTest>
#include <limits>

// Report number patterns: digits that are always written ('0'), digits written only when they carry
// one ('#'), and the field's own decimal separator whatever the user's locale.
class TestNumberPattern : public QObject
{
    Q_OBJECT

private slots:
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // Seven fixed decimals: the capability indices.
        QTest::newRow("two thirds") << 2.0 / 3 << "0.0000000"
                                    << "0,6666667";
        QTest::newRow("minus one") << -1.0 << "0.0000000"
                                   << "-1,0000000";
        QTest::newRow("zero, fixed") << 0.0 << "0.0000000"
                                     << "0,0000000";
        QTest::newRow("large, fixed") << 12345.678 << "0.0000000"
                                      << "12345,6780000";
        // The value is 0.4 of the last place, so every digit rounds to 0, and the sign has to be
        // decided after rounding.
        QTest::newRow("tiny negative rounds to an unsigned zero") << -0.00000004 << "0.0000000"
                                                                  << "0,0000000";
        // At most two decimals, no trailing zeros, no integer digit required: the limits.
        QTest::newRow("whole") << 16.0 << "###.##"
                               << "16";
        QTest::newRow("one decimal") << 12.5 << "###.##"
                                     << "12,5";
        QTest::newRow("single digit") << 8.0 << "###.##"
                                      << "8";
        QTest::newRow("no integer digit") << 0.25 << "###.##"
                                          << ",25";
        // The sign stays because non-zero digits survive, even with nothing between it and the
        // separator.
        QTest::newRow("negative without integer digit") << -0.25 << "###.##"
                                                        << "-,25";
        QTest::newRow("half rounds away from zero") << 12.345 << "###.##"
                                                    << "12,35";
        // The nearest double to 2.675 lies slightly below it, so rounding the exact binary value
        // would give 2,67. The expected text needs rounding on the decimal digits.
        QTest::newRow("binary 2.675 is still the decimal tie") << 2.675 << "###.##"
                                                               << "2,68";
        QTest::newRow("rounds down") << 12.344 << "###.##"
                                     << "12,34";
        // Rounding gives 100.00; both optional decimals are then zero and vanish together with the
        // separator.
        QTest::newRow("carry into the integer") << 99.999 << "###.##"
                                                << "100";
        QTest::newRow("more integer digits than places") << 1234.5 << "###.##"
                                                         << "1234,5";
        QTest::newRow("negative") << -3.5 << "###.##"
                                  << "-3,5";
        // No place in this pattern requires a digit, yet the result must not be empty; 0.25 above
        // still gets no leading zero.
        QTest::newRow("zero still shows a digit") << 0.0 << "###.##"
                                                  << "0";
        QTest::newRow("rounds to zero") << 0.004 << "###.##"
                                        << "0";
        QTest::newRow("negative rounds to zero") << -0.004 << "###.##"
                                                 << "0";
        // Mixed places.
        QTest::newRow("one integer digit required") << 0.25 << "#0.0#"
                                                    << "0,25";
        QTest::newRow("one decimal required") << 3.0 << "#0.0#"
                                              << "3,0";
        QTest::newRow("two integer digits required") << 5.0 << "00.#"
                                                     << "05";
        // Half-to-even rounding would give 2 here.
        QTest::newRow("no decimals") << 2.5 << "0"
                                     << "3";
        // The pattern has no effect on this value, and the capitalisation is part of the expected
        // text.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "###.##"
                                      << "Nan";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The field's separator, not the user's: the same text under both locales.
        for (const auto& [name, locale] : separatorLocales()) {
            const LocaleScope scope(locale);
            // A mismatch leaves the function at once, so the remaining locales are not tried for
            // that row.
            QCOMPARE(zetra::report::formatNumberPattern(value, pattern, u','), expected);
        }
    }

    void otherSeparator()
    {
        // Russian writes a decimal comma, so a point in the result can only come from the
        // argument.
        const LocaleScope scope(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(zetra::report::formatNumberPattern(12.5, QStringLiteral("0.00"), u'.'),
                 QStringLiteral("12.50"));
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("valid");
        QTest::newRow("fixed") << "0.0000000" << true;
        QTest::newRow("optional") << "###.##" << true;
        QTest::newRow("integer only") << "0" << true;
        // The integer part may be missing, but at least one digit place must exist, which is why a
        // lone point fails below.
        QTest::newRow("decimals only") << ".##" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("point alone") << "." << false;
        QTest::newRow("two points") << "0.0.0" << false;
        // A pattern marks its decimals with a point even when the output uses a comma.
        QTest::newRow("comma") << "0,00" << false;
        QTest::newRow("letters") << "#.#a" << false;
        // Seven decimals pass above, so the limit lies between that and this row's count.
        QTest::newRow("too many decimals") << "0.0000000000000000" << false;
    }
    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, valid);
        QCOMPARE(zetra::report::isNumberPattern(pattern), valid);
    }
};
