/*
 * Tests a proposed sheet name against one rule after another and returns the message for the first
 * rule it breaks.
 */
#include "station/export/SheetName.h"

namespace {

// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// takes two.
constexpr qsizetype MaxSheetName = 31;

} // namespace

QString sheetNameProblem(const QString& name, const QStringList& otherSheets)
{
    if (name.isEmpty())
        return QStringLiteral("имя листа не может быть пустым");
    if (name.size() > MaxSheetName)
        return QStringLiteral("имя листа длиннее %1 знаков").arg(MaxSheetName);
    for (const QChar c : name) {
        if (QStringView(u"\\/?*:[]").contains(c))
            return QStringLiteral("имя листа не может содержать знак «%1»").arg(c);
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("имя листа не может содержать управляющие знаки");
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("имя листа не может начинаться или кончаться апострофом");
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("имя листа «History» зарезервировано");
    // The caller leaves the sheet's own present name out of this list; otherwise a rename that
    // changes just its letter case would be refused.
    for (const QString& other : otherSheets)
        if (name.compare(other, Qt::CaseInsensitive) == 0)
            return QStringLiteral("лист с именем «%1» уже есть в книге").arg(other);
    return {};
}
