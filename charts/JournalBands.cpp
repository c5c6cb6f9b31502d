#include "charts/JournalBands.h"

#include "common/NumberText.h"

#include <QStringList>

namespace {

bool other(const JournalRow& row, double lo, double hi)
{
    return row.hasBand() && (row.lo != lo || row.hi != hi);
}

// Long journals of many batches name the first few; the rest are counted.
constexpr int kRunsNamed = 3;

} // namespace

QString otherBandRuns(const JournalRows& rows, double lo, double hi)
{
    QStringList runs;
    int more = 0;
    const int n = int(rows.size());
    for (int i = 0; i < n;) {
        if (!other(rows[i], lo, hi)) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < n && other(rows[last + 1], lo, hi) && rows[last + 1].lo == rows[i].lo &&
               rows[last + 1].hi == rows[i].hi)
            ++last;
        if (runs.size() < kRunsNamed) {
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

QString otherBandsNote(const JournalRows& rows, double lo, double hi)
{
    const QString runs = otherBandRuns(rows, lo, hi);
    if (runs.isEmpty())
        return {};
    return QStringLiteral("Партии с другими границами допуска (%1) оценены по своим границам; Cp и Cpk "
                          "рассчитаны по всем строкам и текущим границам.")
        .arg(runs);
}
