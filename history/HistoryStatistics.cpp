/*
 * Words the summary of a filtered set: the counts by verdict, and Cp and Cpk or the reason they
 * are held back. The indices are computed by the station's capabilityOf() from a Spread; the code
 * here decides whether they are shown. capabilityNotes() takes that decision and capabilityText()
 * formats by it, so both need the filter the summary was made under.
 */
#include "history/HistoryStatistics.h"

#include "common/NumberText.h"

#include <cmath>

namespace {

// Below this many tightenings the figures are shown but not to be relied on, as on the analysis tab.
constexpr qint64 kReliableCount = 25;

Spread spreadOf(const HistorySummary& summary)
{
    return Spread{summary.n, summary.sum, summary.squaredDeviations, summary.min, summary.max};
}

// A filter that leaves out tightenings by how their peak was judged. Leaving out only those judged
// against no band chooses nothing by the measured value.
bool choosesByVerdict(const HistoryFilter& filter)
{
    using V = Tightening::Verdict;
    // Unticking only the unjudged gives false; unticking any of the other three gives true.
    return !filter.shows(V::Below) || !filter.shows(V::InBand) || !filter.shows(V::Above);
}

} // namespace

std::optional<Capability> capabilityOf(const HistorySummary& summary)
{
    if (!summary.whyNoCapability.isEmpty())
        return std::nullopt;
    return capabilityOf(spreadOf(summary), summary.lo, summary.hi);
}

QString countsText(const HistorySummary& summary)
{
    // The index into `counts` is the verdict's number: 0 below, 1 in band, 2 above, 3 unjudged.
    return QStringLiteral("Всего: %1   ниже: %2   в допуске: %3   выше: %4   без оценки: %5")
        .arg(summary.total())
        .arg(summary.counts[0])
        .arg(summary.counts[1])
        .arg(summary.counts[2])
        .arg(summary.counts[3]);
}

CapabilityNotes capabilityNotes(const HistorySummary& summary, const HistoryFilter& filter)
{
    CapabilityNotes notes;
    const std::optional<Capability> c = capabilityOf(summary);
    // The first reason that holds is the one given, so the order matters. A missing result comes
    // first, which lets the last test read c->defined. Fewer than two measurements come before
    // equal extremes, as a single one would otherwise be reported as zero spread. The difference
    // is tested for being finite because two finite extremes, such as -1e308 and 1e308, can
    // overflow it.
    if (!c)
        notes.withheld = summary.whyNoCapability;
    else if (summary.n < 2)
        notes.withheld = QStringLiteral("нужно не менее 2 измерений");
    else if (choosesByVerdict(filter))
        notes.withheld = QStringLiteral("отбор по оценке делает выборку неслучайной");
    else if (summary.max == summary.min)
        notes.withheld = QStringLiteral("разброс равен нулю");
    else if (!std::isfinite(summary.max - summary.min) || !std::isfinite(summary.sum) ||
             !std::isfinite(summary.squaredDeviations))
        notes.withheld = QStringLiteral("размах значений слишком велик для расчёта");
    else if (!c->defined)
        notes.withheld = QStringLiteral("допуски слишком велики для расчёта");
    // Added whether or not the figures are withheld; capabilityText() shows it only beside
    // figures.
    if (summary.n < kReliableCount)
        notes.unreliable << QStringLiteral("менее 25 измерений: оценки ненадёжны");
    return notes;
}

QString capabilityText(const HistorySummary& summary, const HistoryFilter& filter)
{
    const CapabilityNotes notes = capabilityNotes(summary, filter);
    if (!notes.withheld.isEmpty())
        return QStringLiteral("Cp, Cpk: ") + notes.withheld;
    // Holds a value here: without one, capabilityNotes() would have given a reason and the text
    // would have been returned above.
    const std::optional<Capability> c = capabilityOf(summary);
    QString text = QStringLiteral("Cp = %1   Cpk = %2").arg(formatFixed(c->Cp, 3), formatFixed(c->Cpk, 3));
    if (!notes.unreliable.isEmpty())
        text += QStringLiteral(" (%1)").arg(notes.unreliable.join(QStringLiteral("; ")));
    return text;
}
