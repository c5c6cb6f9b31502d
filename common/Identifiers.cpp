/*
 * One character test drives both functions, so a character that the check refuses is also one that
 * the display form masks.
 */
#include "common/Identifiers.h"

#include <QList>

namespace {

// Controls, line and paragraph separators, and format characters (the bidirectional overrides and
// isolates, zero-width joiners, the byte-order mark).
bool hidesOrReorders(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

QString codePoint(char32_t c)
{
    // Pads to at least four hex digits, so a tab reads U+0009 while 0xE0001 keeps all five.
    return QStringLiteral("U+") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString identifierProblem(const QString& what, const QString& text, int maxLength)
{
    // Counts code points, not UTF-16 units, so a surrogate pair uses one place of the limit.
    const QList<uint> points = text.toUcs4();
    if (points.size() > maxLength)
        return QStringLiteral("%1: не более %2 символов (введено %3)")
            .arg(what)
            .arg(maxLength)
            .arg(points.size());
    for (const uint c : points)
        if (hidesOrReorders(char32_t(c)))
            return QStringLiteral("%1 содержит недопустимый управляющий символ %2").arg(what, codePoint(c));
    return {};
}

QString visibleIdentifier(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One mark replaces one code point, so their count stays the same; overlong text is not cut.
    for (const uint c : text.toUcs4())
        if (hidesOrReorders(char32_t(c)))
            out.append(QChar::ReplacementCharacter);
        else
            out.append(QChar::fromUcs4(char32_t(c)));
    return out;
}
