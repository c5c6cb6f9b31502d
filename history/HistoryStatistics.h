#pragma once

#include "results/HistoryQuery.h"
#include "station/core/Capability.h"

#include <QString>
#include <QStringList>
#include <optional>

// The capability of the filtered set, computed as the station's journal computes it (-1 for an
// undefined index, as its panel has it); none when the summary says why there is none.
std::optional<Capability> capabilityOf(const HistorySummary& summary);

// "Всего: 12   ниже: 1   в допуске: 10   выше: 1   без оценки: 0"
QString countsText(const HistorySummary& summary);

// What keeps the set's Cp and Cpk from meaning anything, or from being relied on, as the analysis tab
// says it: `withheld` when there are to be no figures at all. The summary is the one made under `filter`:
// a filter on the verdict chooses the tightenings by their value, so the set is no random sample of the
// process (the rejected ones alone, or the accepted ones, give figures of a process that does not exist).
struct CapabilityNotes
{
    QString withheld;
    QStringList unreliable;
};
CapabilityNotes capabilityNotes(const HistorySummary& summary, const HistoryFilter& filter = HistoryFilter());

// "Cp = 1,234   Cpk = 1,100", "Cp = 1,234   Cpk = 1,100 (менее 25 измерений: оценки ненадёжны)",
// "Cp, Cpk: разные допуски" or "Cp, Cpk: разброс равен нулю".
QString capabilityText(const HistorySummary& summary, const HistoryFilter& filter = HistoryFilter());
