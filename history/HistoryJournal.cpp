#include "history/HistoryJournal.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "station/Measurement.h"

#include <algorithm>

namespace {

bool sameLimit(const QString& a, const QString& b)
{
    double x = 0;
    double y = 0;
    return a == b || (tryParseReal(a, x) && tryParseReal(b, y) && x == y);
}

} // namespace

JournalFileContents journalOfTightenings(QList<Tightening> rows)
{
    if (rows.isEmpty())
        throw ConversionError(QStringLiteral("Нет затяжек, чтобы открыть их как журнал"));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Tightening& a, const Tightening& b) { return a.moment < b.moment; });
    const Tightening& newest = rows.last();
    JournalFileContents j;
    j.edizmNm = newest.edizmNm;
    j.saved = newest.moment.toLocalTime();
    j.loBorder = newest.loBorder;
    j.hiBorder = newest.hiBorder;
    qint32 nominal = 0;
    for (const Tightening& t : rows) {
        if (t.edizmNm != j.edizmNm)
            throw ConversionError(QStringLiteral("Выбранные затяжки записаны в разных единицах измерения. "
                                                 "Как журнал открываются затяжки одной единицы."));
        if (!sameLimit(t.loBorder, j.loBorder) || !sameLimit(t.hiBorder, j.hiBorder))
            throw ConversionError(QStringLiteral("Выбранные затяжки записаны с разными допусками. "
                                                 "Как журнал открываются затяжки с одними допусками."));
        // Sensors of different ranges: the largest, so the report's scale holds every peak.
        nominal = std::max(nominal, t.nominal);
        // The peak as the operator saw it, unless this machine's number format does not read it.
        double v = 0;
        j.values << (tryParseReal(t.peakText, v) ? t.peakText : formatGeneral(t.peakValue));
    }
    j.nominalEdizm = j.edizmNm ? float(nominal) : float(static_cast<long double>(nominal) * kKgsmFactor);
    return j;
}
