#include "history/HistoryStatistics.h"

#include "common/NumberText.h"

std::optional<Capability> capabilityOf(const HistorySummary& summary)
{
    if (!summary.whyNoCapability.isEmpty())
        return std::nullopt;
    return capabilityOf(summary.sum, summary.squaredDeviations, int(summary.n), summary.lo, summary.hi);
}

QString countsText(const HistorySummary& summary)
{
    return QStringLiteral("Всего: %1   ниже: %2   в допуске: %3   выше: %4   без оценки: %5")
        .arg(summary.total())
        .arg(summary.counts[0])
        .arg(summary.counts[1])
        .arg(summary.counts[2])
        .arg(summary.counts[3]);
}

QString capabilityText(const HistorySummary& summary)
{
    const std::optional<Capability> c = capabilityOf(summary);
    if (!c)
        return QStringLiteral("Cp, Cpk: ") + summary.whyNoCapability;
    return QStringLiteral("Cp = %1   Cpk = %2").arg(formatFixed(c->Cp, 3), formatFixed(c->Cpk, 3));
}
