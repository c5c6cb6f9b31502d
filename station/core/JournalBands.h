#pragma once

#include "common/NumberText.h"
#include "station/core/JournalRows.h"

#include <QString>
#include <QStringList>

// A journal whose limits changed for a new batch holds rows of several bands. These say so in words for
// the report, the station's panel, the export and the analysis: each row keeps the verdict of its own
// band, while Cp and Cpk are figures of all rows against the journal's limits.

namespace journal_bands {

inline bool other(const JournalRow& row, double lo, double hi)
{
    return row.hasBand() && (row.lo != lo || row.hi != hi);
}

// Long journals of many batches name the first few; the rest are counted.
constexpr int kRunsNamed = 3;

} // namespace journal_bands

// The rows recorded under a band other than [lo, hi], by runs of consecutive rows:
// "строки 1–27: 20 – 40; строка 30: 22 – 38". Empty when there are none.
inline QString otherBandRuns(const JournalRows& rows, double lo, double hi)
{
    QStringList runs;
    int more = 0;
    const int n = int(rows.size());
    for (int i = 0; i < n;) {
        if (!journal_bands::other(rows[i], lo, hi)) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < n && journal_bands::other(rows[last + 1], lo, hi) &&
               rows[last + 1].lo == rows[i].lo && rows[last + 1].hi == rows[i].hi)
            ++last;
        if (runs.size() < journal_bands::kRunsNamed) {
            const QString which = last == i ? QStringLiteral("строка %1").arg(rows[i].key)
                                            : QStringLiteral("строки %1–%2").arg(rows[i].key, rows[last].key);
            runs << QStringLiteral("%1: %2 – %3")
                        .arg(which, formatGeneral(rows[i].lo), formatGeneral(rows[i].hi));
        } else {
            ++more;
        }
        i = last + 1;
    }
    if (more > 0)
        runs << QStringLiteral("и ещё партий: %1").arg(more);
    return runs.join(QStringLiteral("; "));
}

// One sentence naming those runs; empty when every row was recorded under [lo, hi] or under none.
inline QString otherBandsNote(const JournalRows& rows, double lo, double hi)
{
    const QString runs = otherBandRuns(rows, lo, hi);
    if (runs.isEmpty())
        return {};
    return QStringLiteral("Партии с другими границами допуска (%1) оценены по своим границам; Cp и Cpk "
                          "рассчитаны по всем строкам и текущим границам.")
        .arg(runs);
}
