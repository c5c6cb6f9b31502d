#pragma once

#include "charts/Capability.h"
#include "results/HistoryQuery.h"

#include <QString>
#include <optional>

// The capability of the filtered set, computed as the station's journal computes it; none when the
// summary says why there is none.
std::optional<Capability> capabilityOf(const HistorySummary& summary);

// "Всего: 12   ниже: 1   в допуске: 10   выше: 1   без оценки: 0"
QString countsText(const HistorySummary& summary);
// "Cp = 1,234   Cpk = 1,100", or "Cp, Cpk: разные допуски".
QString capabilityText(const HistorySummary& summary);
