#include "common/NumberText.h"

#include "common/Errors.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The largest precision that can still carry information for a double.
constexpr int maxPrecision = 17;

// A finite, non-zero value as `digits` significant decimal digits d0 d1 ... with the decimal exponent
// of d0: value = ±d0.d1d2... × 10^exponent. The C library rounds the exact binary value correctly; the
// point it prints follows the C locale in force, so only the digits are taken.
struct DecimalDigits
{
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

DecimalDigits decimalDigits(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    DecimalDigits result;
    const char* p = buffer;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            result.digits.push_back(*p);
    }
    result.exponent = std::atoi(p + 1);
    return result;
}

// Whether digits rounded from a finite double name a number too large for a double. Only texts with
// the largest double's exponent can.
bool beyondRange(const DecimalDigits& d)
{
    if (d.exponent < std::numeric_limits<double>::max_exponent10)
        return false;
    const std::string plain =
        d.digits.substr(0, 1) + '.' + d.digits.substr(1) + 'e' + std::to_string(d.exponent);
    double parsed = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    return result.ec == std::errc::result_out_of_range;
}

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
}

QString latin1(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Checks the shape [sign] digits [separator digits] [E [sign] digits] with at least one mantissa digit,
// and gives the same text with '.' as separator for the locale-independent converter.
bool realShape(const QString& text, QChar separator, std::string& plain)
{
    plain.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            plain.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < n && isDigit(text[i]); ++i, ++mantissaDigits)
        plain.push_back(char(text[i].unicode()));
    if (i < n && text[i] == separator) {
        plain.push_back('.');
        for (++i; i < n && isDigit(text[i]); ++i, ++mantissaDigits)
            plain.push_back(char(text[i].unicode()));
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        plain.push_back('e');
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            plain.push_back(char(text[i++].unicode()));
        int exponentDigits = 0;
        for (; i < n && isDigit(text[i]); ++i, ++exponentDigits)
            plain.push_back(char(text[i].unicode()));
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

// Whether a well-formed plain number that the converter found out of range is too large, rather than
// too small to be told from zero: the decimal exponent of its first non-zero digit decides.
bool overflows(const std::string& plain)
{
    long long integerDigits = 0;
    long long firstNonZero = -1; // index among the mantissa's digits
    long long index = 0;
    bool beforePoint = true;
    std::size_t i = 0;
    for (; i < plain.size() && plain[i] != 'e'; ++i) {
        const char c = plain[i];
        if (c == '.')
            beforePoint = false;
        if (c < '0' || c > '9')
            continue;
        if (beforePoint)
            ++integerDigits;
        if (c != '0' && firstNonZero < 0)
            firstNonZero = index;
        ++index;
    }
    if (firstNonZero < 0)
        return false;
    long long exponent = 0;
    if (i < plain.size()) {
        // Only the sign and rough size of a long exponent matter.
        const bool negative = i + 1 < plain.size() && plain[i + 1] == '-';
        for (++i; i < plain.size(); ++i) {
            if (plain[i] >= '0' && plain[i] <= '9')
                exponent = std::min<long long>(exponent * 10 + (plain[i] - '0'), 1'000'000'000LL);
        }
        if (negative)
            exponent = -exponent;
    }
    return integerDigits - 1 - firstNonZero + exponent > 0;
}

ConversionError notAReal(const QString& text)
{
    return ConversionError(QStringLiteral("\"%1\" не является правильным числом").arg(text));
}

ConversionError notAnInteger(const QString& text)
{
    return ConversionError(QStringLiteral("\"%1\" не является правильным целым числом").arg(text));
}

// 10 to the power n (n >= 0), exact for n <= 22.
double powerOfTen(int n)
{
    double result = 1.0;
    for (int i = 0; i < n; ++i)
        result *= 10.0;
    return result;
}

} // namespace

QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

QString formatGeneral(double value, int precision)
{
    if (!std::isfinite(value))
        return specialText(value);
    if (value == 0)
        return QStringLiteral("0"); // also for -0, which the operator has no use for
    precision = std::clamp(precision, 1, maxPrecision);

    DecimalDigits d = decimalDigits(value, precision);
    // Rounded to fewer digits, the largest doubles step past the largest double
    // (1.7976931348623157E308 -> 1.79769313486232E308), a text that no longer reads as a number. They
    // are written with 17 digits, which always stay in range and read back as the value itself.
    if (precision < maxPrecision && beyondRange(d)) {
        precision = maxPrecision;
        d = decimalDigits(value, precision);
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();

    const QChar separator = decimalSeparator();
    QString text;
    if (d.negative)
        text += u'-';
    const int count = int(d.digits.size());
    if (d.exponent < -5 || d.exponent >= precision) {
        text += QLatin1Char(d.digits[0]);
        if (count > 1) {
            text += separator;
            text += latin1(d.digits.substr(1));
        }
        text += u'E';
        text += QString::number(d.exponent);
    } else if (d.exponent < 0) {
        text += u'0';
        text += separator;
        text += QString(-d.exponent - 1, u'0');
        text += latin1(d.digits);
    } else {
        const int integerDigits = d.exponent + 1;
        if (count <= integerDigits) {
            text += latin1(d.digits);
            text += QString(integerDigits - count, u'0');
        } else {
            text += latin1(d.digits.substr(0, std::size_t(integerDigits)));
            text += separator;
            text += latin1(d.digits.substr(std::size_t(integerDigits)));
        }
    }
    return text;
}

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return specialText(value);
    decimals = std::max(decimals, 0);

    // |value| × 10^decimals rounded, as decimal digits of a whole number.
    std::string scaled;
    bool negative = false;
    if (value != 0) {
        const DecimalDigits d = decimalDigits(value, 15);
        negative = d.negative;
        const long long keep = (long long)d.exponent + decimals + 1; // digits at or above the last decimal
        if (keep >= 0) {
            const std::size_t kept = std::size_t(keep);
            scaled = d.digits.substr(0, std::min(kept, d.digits.size()));
            if (kept > d.digits.size())
                scaled.append(kept - d.digits.size(), '0');
            if (kept < d.digits.size() && d.digits[kept] >= '5') {
                // Half away from zero: carry into the kept digits.
                std::size_t i = scaled.size();
                while (i > 0 && scaled[i - 1] == '9')
                    scaled[--i] = '0';
                if (i == 0)
                    scaled.insert(scaled.begin(), '1');
                else
                    ++scaled[i - 1];
            }
        }
    }
    const std::size_t first = scaled.find_first_not_of('0');
    if (first == std::string::npos) {
        scaled.clear();
        negative = false; // a result of zero carries no sign
    } else {
        scaled.erase(0, first);
    }
    if (scaled.size() < std::size_t(decimals) + 1)
        scaled.insert(0, std::size_t(decimals) + 1 - scaled.size(), '0');

    QString text;
    if (negative)
        text += u'-';
    const std::size_t integerDigits = scaled.size() - std::size_t(decimals);
    text += latin1(scaled.substr(0, integerDigits));
    if (decimals > 0) {
        text += decimalSeparator();
        text += latin1(scaled.substr(integerDigits));
    }
    return text;
}

QString formatPattern(double value, const QString& pattern)
{
    int decimals = 0;
    const qsizetype point = pattern.indexOf(u'.');
    if (point >= 0)
        decimals = int(pattern.mid(point + 1).count(u'0'));
    return formatFixed(value, decimals);
}

double roundTo(double value, int decimals)
{
    // The range of the rounding step the rest of the program could mean; beyond it 10^n is inexact.
    decimals = std::clamp(decimals, -22, 22);
    const double power = powerOfTen(std::abs(decimals));
    // The step 10^-decimals, made as 1 / 10^decimals for decimals > 0. Dividing by it (rather than
    // multiplying by 10^decimals) decides which values fall on a tie: 0.545 / 0.01 is exactly 54.5.
    const double step = decimals >= 0 ? 1.0 / power : power;
    const double whole = std::nearbyint(value / step);
    if (!std::isfinite(whole))
        return value; // too large to have anything to round at this step
    // Multiplying back by the inexact step would give 12 × 0.1 = 1.2000000000000002; dividing by the
    // exact power gives the double nearest to the decimal result.
    return decimals >= 0 ? whole / power : whole * power;
}

bool tryParseReal(const QString& text, double& value)
{
    std::string plain;
    if (!realShape(text.trimmed(), decimalSeparator(), plain))
        return false;
    double result = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (error == std::errc::result_out_of_range) {
        if (overflows(plain))
            return false;
        result = plain[0] == '-' ? -0.0 : 0.0; // too small to be told from zero
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        return false;
    }
    value = result;
    return true;
}

double parseReal(const QString& text)
{
    double value = 0;
    if (!tryParseReal(text, value))
        throw notAReal(text);
    return value;
}

bool tryParseInteger(const QString& text, qint32& value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return false;
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<qint32>::min()) : qint64(std::numeric_limits<qint32>::max());
    qint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        if (!isDigit(t[i]))
            return false;
        magnitude = magnitude * 10 + (t[i].unicode() - u'0');
        if (magnitude > limit)
            return false;
    }
    value = qint32(negative ? -magnitude : magnitude);
    return true;
}

qint32 parseInteger(const QString& text)
{
    qint32 value = 0;
    if (!tryParseInteger(text, value))
        throw notAnInteger(text);
    return value;
}
