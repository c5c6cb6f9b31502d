#pragma once

#include <QChar>
#include <QString>

namespace zetra::report {

// Number patterns of report fields, as the Pascal FormatFloat reads them: '0' is a digit that is
// always written, '#' a digit written only when it carries one, '.' the place of the decimal
// separator. Integer digits left of the leftmost '0' are optional; the integer part is always written
// whole. Decimals up to the last '0' are always written, '#' decimals after it only when they are not
// trailing zeros. The value is rounded half away from zero to the most decimals the pattern allows.
//
//   "0.0000000": 2/3 -> "0,6666667", -1 -> "-1,0000000"
//   "###.##":    16 -> "16", 12.5 -> "12,5", 0.25 -> ",25" (no integer digit is required)
//
// One departure: where the pattern would write no digit at all (zero under "###.##") the result is
// "0", because a limit of zero must not print as an empty field.
//
// The separator is the one the pattern's field asks for, not the user's. NaN and infinities are
// written as formatGeneral writes them.
QString formatNumberPattern(double value, const QString& pattern, QChar separator);

// Whether a text is a pattern formatNumberPattern understands: '0' and '#' with at most one '.',
// at least one digit place, at most 15 decimals.
bool isNumberPattern(const QString& pattern);

} // namespace zetra::report
