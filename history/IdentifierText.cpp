#include "history/IdentifierText.h"

#include <QStringList>

namespace {

constexpr int kTooltipLines = 16;

// The first `length` UTF-16 units, not cutting a character in two.
QString firstPart(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

QString shownIdentifier(const QString& stored, int length)
{
    const QString part = firstPart(stored, length);
    return part.size() < stored.size() ? visibleIdentifier(part) + u'…' : visibleIdentifier(part);
}

QString identifierTooltip(const QString& stored)
{
    const QString part = firstPart(stored, qsizetype(kIdentifierMaxLength) * kTooltipLines);
    const QString visible = visibleIdentifier(part);
    QStringList lines;
    for (qsizetype at = 0; at < visible.size();) {
        lines << firstPart(visible.mid(at), kIdentifierMaxLength);
        at += lines.last().size();
    }
    if (part.size() < stored.size())
        lines << QStringLiteral("… всего знаков: %1").arg(stored.toUcs4().size());
    return lines.join(u'\n');
}
