/*
 * Judges the first character alone: "=A1" becomes "'=A1", "A1=" stays.
 */
#include "station/export/FormulaSafeText.h"

QString formulaSafeText(const QString& text)
{
    if (text.isEmpty() || !QStringView(u"=+-@\t\r").contains(text.front()))
        return text;
    return u'\'' + text;
}
