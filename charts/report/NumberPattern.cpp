/*
 * Formats a number by a pattern of '0' and '#' places. shapeOf() checks the pattern and reduces it
 * to three digit counts; formatNumberPattern() has formatFixed round the value to the largest
 * decimal count, then trims or pads the digits to the smallest counts. A value that is not finite,
 * or a pattern that does not parse, falls back to formatGeneral.
 */
#include "charts/report/NumberPattern.h"

#include "common/NumberText.h"

#include <cmath>

namespace zetra::report {

namespace {

constexpr int kMaxDecimals = 15;

struct PatternShape
{
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool shapeOf(const QString& pattern, PatternShape& shape)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QString integer = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    if (fraction.contains(u'.') || (integer.isEmpty() && fraction.isEmpty()))
        return false;
    for (const QString& part : {integer, fraction})
        for (QChar c : part)
            if (c != u'0' && c != u'#')
                return false;
    if (fraction.size() > kMaxDecimals)
        return false;
    // For "#0#.0#" the leftmost '0' is at index 1 of three places, so two integer digits are
    // required; the decimals get a minimum of 1 and a maximum of 2.
    const qsizetype firstZero = integer.indexOf(u'0');
    shape.minInteger = firstZero < 0 ? 0 : int(integer.size() - firstZero);
    shape.minDecimals = int(fraction.lastIndexOf(u'0') + 1);
    shape.maxDecimals = int(fraction.size());
    return true;
}

} // namespace

bool isNumberPattern(const QString& pattern)
{
    PatternShape shape;
    return shapeOf(pattern, shape);
}

QString formatNumberPattern(double value, const QString& pattern, QChar separator)
{
    if (!std::isfinite(value))
        return formatGeneral(value);
    PatternShape shape;
    if (!shapeOf(pattern, shape))
        return formatGeneral(value);

    // formatFixed rounds and drops the sign of a result of zero; its separator is the user's.
    QString text = formatFixed(value, shape.maxDecimals);
    // The sign is set aside so that padding zeros land between it and the digits: -5 under "000"
    // gives "-005".
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    // With no decimals there is no separator to look for, and the whole text is the integer part.
    const qsizetype point = shape.maxDecimals > 0 ? text.lastIndexOf(decimalSeparator()) : -1;
    QString integer = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);

    while (fraction.size() > shape.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integer == QLatin1String("0") && shape.minInteger == 0)
        integer.clear();
    if (integer.size() < shape.minInteger)
        integer.prepend(QString(shape.minInteger - integer.size(), u'0'));
    if (integer.isEmpty() && fraction.isEmpty())
        integer = QStringLiteral("0");

    QString out;
    if (negative)
        out += u'-';
    out += integer;
    if (!fraction.isEmpty()) {
        out += separator;
        out += fraction;
    }
    return out;
}

} // namespace zetra::report
