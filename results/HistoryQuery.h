#pragma once

#include "results/LimitsCorrection.h"
#include "results/Tightening.h"
#include "results/WrenchCheckRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// Which stored tightenings the archive shows.
struct HistoryFilter
{
    // Recorded at or after `from` and before `to`; an invalid moment leaves that side open.
    QDateTime from;
    QDateTime to;
    // Empty: every station, every sensor.
    QString stationName;
    QString sensorSerial;
    // One bit per verdict shown: 1 << int(Tightening::Verdict).
    unsigned verdicts = kAllVerdicts;
    // Only the rows stored up to this one, by the store's row number (HistoryQuery::newestRow()): the
    // set as it was when listed, however many were stored since. 0: every row.
    qint64 listedUpTo = 0;
    // Only the rows stored after this one; 0: every row.
    qint64 storedAfter = 0;

    static constexpr unsigned kAllVerdicts = 0xF;
    bool shows(Tightening::Verdict v) const { return (verdicts >> int(v)) & 1U; }
    void show(Tightening::Verdict v, bool on)
    {
        verdicts = on ? verdicts | (1U << int(v)) : verdicts & ~(1U << int(v));
    }
};

// A tightening as a list of them holds it: without its trace, with the key that orders it.
struct HistoryRow
{
    qint64 rowId = 0;
    Tightening tightening;
};

// What the filtered set holds as a whole: the count per verdict and, when every row was judged in one
// unit against one pair of limits, the spread of the peaks for the capability figures.
struct HistorySummary
{
    std::array<qint64, 4> counts{};
    qint64 total() const { return counts[0] + counts[1] + counts[2] + counts[3]; }

    // Empty when the spread below is the whole set's; else why there is none ("разные допуски").
    QString whyNoCapability;
    bool edizmNm = true;
    double lo = 0;
    double hi = 0;
    qint64 n = 0;
    double sum = 0;
    // The squared deviations from the mean, summed in a second pass.
    double squaredDeviations = 0;
    // The smallest and largest peak: equal peaks are told by these, not by a rounding residue.
    double min = 0;
    double max = 0;
};

// The archive's read-only view of a results store: a connection of its own, so the writer on its thread
// is never blocked. The file is opened when first asked and it holds a store; until then (no file yet, a
// store not made yet) the archive is empty, which is not an error. A query that fails throws StoreError.
// Use on the thread that made it.
class HistoryQuery
{
public:
    static constexpr int kPageSize = 200;

    explicit HistoryQuery(const QString& fileName);
    ~HistoryQuery();
    HistoryQuery(const HistoryQuery&) = delete;
    HistoryQuery& operator=(const HistoryQuery&) = delete;

    const QString& fileName() const { return m_fileName; }
    // Opens the store when there is one; false while there is none.
    bool isAvailable();

    // The station names and sensor serials recorded in the filter's period, sorted.
    QStringList stations(const HistoryFilter& period);
    QStringList sensors(const HistoryFilter& period);

    // The filtered rows newest first: the first `size`, or those after `after` (a row of a previous page).
    QList<HistoryRow> page(const HistoryFilter& filter, const std::optional<HistoryRow>& after = std::nullopt,
                           int size = kPageSize);
    HistorySummary summary(const HistoryFilter& filter);
    qint64 count(const HistoryFilter& filter);
    // The row number of the tightening stored last, 0 when none is: rows are numbered as they are
    // stored, never again.
    qint64 newestRow();
    // Every filtered row oldest first, one at a time, without traces: each is read from the store as it
    // is visited and nothing is kept, so memory stays the same however many there are. Only the newest
    // `newest` of them when that is above 0. What `visit` throws ends the reading and passes through.
    void forEachRow(const HistoryFilter& filter, const std::function<void(const Tightening&)>& visit,
                    qint64 newest = 0);
    // One tightening with its trace.
    std::optional<Tightening> tightening(const QUuid& id);
    // The corrections of that tightening's limits, oldest first; none in a store of an older schema.
    QList<StoredLimitsCorrection> limitCorrections(const QUuid& id);

    // Wrench checks of the tools whose serial number contains `serial` (every check when empty), by
    // serial number and newest first within one; with their readings, without certificates.
    QList<WrenchCheckRecord> checks(const QString& serial = QString());
    // The newest check of exactly this serial number, with its readings, without its certificate.
    std::optional<WrenchCheckRecord> lastCheck(const QString& serial);
    // The certificate PDF stored with a check; empty when there is none.
    QByteArray certificate(const QUuid& checkId);

private:
    QString m_fileName;
    QString m_connection;
    bool m_open = false;
};
