#pragma once

#include <QChar>
#include <QString>

// Number texts shown to and read from the operator. Every function uses the decimal separator of the
// user's regional format (QLocale(), which tests switch with QLocale::setDefault), never a group
// separator, and '-' for negatives.

// The decimal separator in force.
QChar decimalSeparator();

// General format: the shortest decimal text that carries the value rounded to `precision`
// significant digits (15 unless told): 20 -> "20", 12.5 -> "12,5" under a comma locale,
// 0.1 + 0.2 -> "0.3". Values whose decimal exponent is below -5 or at least `precision` are written
// in scientific form ("1E20", "1.5E-7"). Negative zero is "0". NaN and infinities give "Nan", "Inf",
// "-Inf". `precision` is held to 1..17, the most a double can carry.
// The text of every finite double reads back with parseReal, to a value whose text is the same: the
// largest doubles, which `precision` digits would round past the largest double, are written with 17
// digits, which give the value itself (1.7976931348623157E308).
QString formatGeneral(double value, int precision = 15);

// Fixed-decimals format, the pattern "0", "0.0", "0.00", ...: at least one integer digit and exactly
// `decimals` decimals. Rounds half away from zero on the value's 15-significant-digit decimal form,
// so 2.675 gives "2.68" and 2.039 with one decimal gives "2.0". A 32-bit float is rounded as the value
// it holds: 2.675f is 2.67499995... and gives "2.67". A value that rounds to zero has no minus sign.
// Negative `decimals` count as none; NaN and infinities are written as formatGeneral does.
QString formatFixed(double value, int decimals);

// A fixed-decimals pattern ("0", "0.00") applied to a value: the count of '0' after the '.' in the
// pattern is the number of decimals.
QString formatPattern(double value, const QString& pattern);

// Rounds to `decimals` decimals: divides by 10 to the power -decimals (made as 1 / 10^decimals, so
// 0.545 / 0.01 is exactly the tie 54.5), rounds to the nearest whole number with ties to the even
// neighbour, and scales back exactly, giving the double nearest to the decimal result:
// roundTo(1.25, 1) == 1.2, where 12 × 0.1 would be 1.2000000000000002. `decimals` is held to -22..22;
// a value too large for the step comes back unchanged.
double roundTo(double value, int decimals);

// Parses a real written with the locale's decimal separator: optional blanks around, optional sign,
// digits with at most one separator, optional exponent (E or e). A value too small for a double reads
// as zero. Throws ConversionError otherwise, also for a value too large for a double.
double parseReal(const QString& text);
bool tryParseReal(const QString& text, double& value);

// Parses a signed 32-bit decimal integer (optional blanks around, optional sign). Throws
// ConversionError for any other text or a value out of range.
qint32 parseInteger(const QString& text);
bool tryParseInteger(const QString& text, qint32& value);
