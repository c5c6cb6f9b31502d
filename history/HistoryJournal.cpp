/*
 * Makes one journal out of chosen tightenings, or throws when they cannot share one.
 * journalOfTightenings() sorts the rows by moment, sets aside those with values a journal file's
 * reader refuses, compares the rest with the newest one's unit and limits, and collects their
 * peaks as texts. leftOutText() words the rows set aside, for the exception thrown here and for a
 * caller that received them through `leftOut`.
 */
#include "history/HistoryJournal.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "history/HistoryTableModel.h"
#include "history/IdentifierText.h"
#include "station/core/Measurement.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

constexpr int kNamedRows = 10;

// A text that does not parse as a number matches only itself; two different texts match only when
// both parse to equal numbers.
bool sameLimit(const QString& a, const QString& b)
{
    double x = 0;
    double y = 0;
    return a == b || (tryParseReal(a, x) && tryParseReal(b, y) && x == y);
}

// Whether a journal file's reader takes `text` where it reads a number: one that is finite and within
// any torque, or (not `required`) no number at all.
bool readerTakes(const QString& text, bool required)
{
    try {
        // The number itself is dropped, only the exception counts. Asking the reader's own
        // function keeps this check in step with what a journal file accepts.
        JournalFileReader::number(text, required);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// The peak as the journal holds it: as the operator saw it, unless this machine's number format does not
// read it; nothing when that is no number a journal file holds.
std::optional<QString> journalValue(const Tightening& t)
{
    double v = 0;
    const QString text = tryParseReal(t.peakText, v) ? t.peakText : formatGeneral(t.peakValue);
    return readerTakes(text, true) ? std::optional<QString>(text) : std::nullopt;
}

} // namespace

QString leftOutText(const QList<Tightening>& leftOut)
{
    QStringList named;
    // With 13 rows left out, ten are named and the text ends in "и ещё 3".
    for (qsizetype i = 0; i < leftOut.size() && i < kNamedRows; ++i) {
        const Tightening& t = leftOut[i];
        named << QStringLiteral("%1, %2, пик %3")
                     .arg(HistoryTableModel::momentText(t.moment), shownIdentifier(t.stationName),
                          shownIdentifier(t.peakText.isEmpty() ? formatGeneral(t.peakValue) : t.peakText));
    }
    QString text = QStringLiteral("Затяжки с недопустимыми значениями (изменены вручную или повреждены в "
                                  "хранилище) не открыты, всего %1: ")
                       .arg(leftOut.size()) +
                   named.join(QStringLiteral("; "));
    if (leftOut.size() > kNamedRows)
        text += QStringLiteral("; и ещё %1").arg(leftOut.size() - kNamedRows);
    return text;
}

JournalFileContents journalOfTightenings(QList<Tightening> rows, QList<Tightening>* leftOut)
{
    // Stable, so tightenings of the same moment keep the order they came in. The choice of the
    // newest row below relies on this sort.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Tightening& a, const Tightening& b) { return a.moment < b.moment; });
    QList<Tightening> damaged;
    QStringList values;
    QList<Tightening> held;
    for (const Tightening& t : std::as_const(rows)) {
        const std::optional<QString> value = journalValue(t);
        // Limits are not required to be numbers, but the peak and the nominal are.
        if (!value || !readerTakes(t.loBorder, false) || !readerTakes(t.hiBorder, false) ||
            !readerTakes(QString::number(t.nominal), true)) {
            damaged << t;
            continue;
        }
        // `held` and `values` grow together, so values[i] is the peak of held[i].
        held << t;
        values << *value;
    }
    // Added before any throw below, so the caller has these rows even when no journal comes of the
    // rest.
    if (leftOut)
        *leftOut += damaged;
    if (held.isEmpty()) {
        const QString none = QStringLiteral("Нет затяжек, чтобы открыть их как журнал");
        throw ConversionError(damaged.isEmpty() ? none : none + QStringLiteral(". ") + leftOutText(damaged));
    }

    // There is a last row, as an empty list has thrown above.
    const Tightening& newest = held.last();
    JournalFileContents j;
    j.edizmNm = newest.edizmNm;
    j.saved = newest.moment.toLocalTime();
    j.loBorder = newest.loBorder;
    j.hiBorder = newest.hiBorder;
    qint32 nominal = 0;
    for (const Tightening& t : std::as_const(held)) {
        // Only held rows are compared: a damaged row in another unit does not make the others
        // fail.
        if (t.edizmNm != j.edizmNm)
            throw ConversionError(QStringLiteral("Выбранные затяжки записаны в разных единицах измерения. "
                                                 "Как журнал открываются затяжки одной единицы."));
        if (!sameLimit(t.loBorder, j.loBorder) || !sameLimit(t.hiBorder, j.hiBorder))
            throw ConversionError(QStringLiteral("Выбранные затяжки записаны с разными допусками. "
                                                 "Как журнал открываются затяжки с одними допусками."));
        // Sensors of different ranges: the largest, so the report's scale holds every peak.
        nominal = std::max(nominal, t.nominal);
    }
    j.values = std::move(values);
    // The nominal is in Нм, so a journal in кгсм gets it multiplied by the factor, in long double
    // and narrowed to float only at the end.
    j.nominalEdizm = j.edizmNm ? float(nominal) : float(static_cast<long double>(nominal) * kKgsmFactor);
    return j;
}
