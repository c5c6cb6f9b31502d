/*
 * Answers the archive's questions about a results store by building SQL over the tightening and
 * wrench check tables and decoding the rows into plain structures. Each query method first goes
 * through isAvailable(), which opens the connection on demand, and gives an empty answer while
 * there is no store. A HistoryFilter is then turned into a WHERE clause with its bound values by
 * conditionOf(), run() prepares and executes the statement, and the caller steps through the
 * result. The connection name and the m_open flag are the state the calls share; no result is kept
 * between them.
 */
#include "results/HistoryQuery.h"

#include "common/NumberText.h"
#include "results/Schema.h"
#include "results/StoreError.h"
#include "results/TighteningRow.h"
#include "results/WrenchCheckRow.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace {

// More pairs of limits than this in one set are not worth reading to learn that they differ.
constexpr int kLimitGroups = 64;

// The WHERE clause of a filter and the values bound to it, in order.
struct Condition
{
    QString sql;
    QVariantList values;

    // The clause text and its value are added together, so the nth question mark in `sql` belongs
    // to the nth entry of `values`. Clauses are literals with one placeholder each; what the user
    // typed goes only into `values`, which also keeps stray percent signs out of the later arg()
    // substitutions.
    void add(const char* clause, const QVariant& value)
    {
        sql += (sql.isEmpty() ? QLatin1String(" WHERE ") : QLatin1String(" AND ")) + QLatin1String(clause);
        values << value;
    }
};

// With `periodOnly` the station, sensor and verdict parts are left out, but the moment and row
// number bounds still apply. A default filter yields an empty clause, which the callers can append
// to their SQL unchanged.
Condition conditionOf(const HistoryFilter& f, bool periodOnly = false)
{
    Condition c;
    // The period is half-open: a row recorded exactly at `to` is left for the period that starts
    // there, so two adjoining periods never count it twice.
    if (f.from.isValid())
        c.add("moment_utc_ms >= ?", f.from.toMSecsSinceEpoch());
    if (f.to.isValid())
        c.add("moment_utc_ms < ?", f.to.toMSecsSinceEpoch());
    // The two row bounds combine into a range of storing order: storedAfter 100 with listedUpTo
    // 150 selects rows 101 to 150.
    if (f.listedUpTo > 0)
        c.add("rowid <= ?", f.listedUpTo);
    if (f.storedAfter > 0)
        c.add("rowid > ?", f.storedAfter);
    if (periodOnly)
        return c;
    if (!f.stationName.isEmpty())
        c.add("station_name = ?", f.stationName);
    if (!f.sensorSerial.isEmpty())
        c.add("sensor_serial = ?", f.sensorSerial);
    // The stored verdict is turned into its bit and tested against the mask. With mask 5, verdict
    // 2 gives 4 & 5 = 4 and stays, while verdict 1 gives 2 & 5 = 0 and drops out. A mask of 0
    // matches no row; a full one needs no clause at all.
    if ((f.verdicts & HistoryFilter::kAllVerdicts) != HistoryFilter::kAllVerdicts)
        c.add("((1 << verdict) & ?) <> 0", int(f.verdicts));
    return c;
}

} // namespace

// Nothing is opened here. The random part of the name keeps several queries in one process apart,
// since Qt holds connections in a registry keyed by name and adding a name twice replaces the
// first.
HistoryQuery::HistoryQuery(const QString& fileName)
    : m_fileName(fileName),
      m_connection(QStringLiteral("history-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

HistoryQuery::~HistoryQuery()
{
    // The connection is registered only once isAvailable() has found a file. The handle used for
    // closing is a temporary that is gone by the end of its statement, because removeDatabase()
    // expects no QSqlDatabase copy or query to be still using the connection.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Only success is remembered. While the answer is false the next call looks again, so the archive
// appears by itself once the writer has made the store; a file that exists but does not open
// throws instead.
bool HistoryQuery::isAvailable()
{
    if (m_open)
        return true;
    // The writer makes the file; a connection opened before that would make an empty one.
    if (!QFile::exists(m_fileName))
        return false;
    // An earlier call may have registered the connection and closed it again for want of a schema,
    // so the registered one is reused before a new one is added.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_fileName);
    // Connect options take effect at open(), so they have to be set before it.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw StoreError(QStringLiteral("Архив \"%1\"").arg(m_fileName), QStringLiteral("не удалось открыть"),
                         db.lastError());
    QSqlQuery q(db);
    // A file the writer has made but not yet given its schema is an empty archive for now.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                               "'tightening'")) ||
        !q.next() || q.value(0).toInt() == 0) {
        // Closed again so that the next call starts from a fresh open; m_open stays false.
        db.close();
        return false;
    }
    m_open = true;
    return true;
}

namespace {

// Binds `values` by position, so their order must be that of the placeholders in `sql`. The
// returned query is already executed and stands before the first row: the caller needs next()
// before reading a value. `fileName` serves only the error text.
QSqlQuery run(const QString& connection, const QString& fileName, const QString& sql,
              const QVariantList& values)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // Must come before exec(). The rows can then be read once, front to back, which is how the
    // callers here read them.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError(QStringLiteral("Архив \"%1\"").arg(fileName), QStringLiteral("неверный запрос"),
                         q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw StoreError(QStringLiteral("Архив \"%1\"").arg(fileName), QStringLiteral("не удалось прочитать"),
                         q.lastError());
    return q;
}

} // namespace

QStringList HistoryQuery::stations(const HistoryFilter& period)
{
    QStringList out;
    if (!isAvailable())
        return out;
    // The station, sensor and verdict of the filter are ignored on purpose: the list offers every
    // station of the period, not only the one already chosen.
    const Condition c = conditionOf(period, true);
    QSqlQuery q =
        run(m_connection, m_fileName,
            QStringLiteral("SELECT DISTINCT station_name FROM tightening%1 ORDER BY 1").arg(c.sql), c.values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList HistoryQuery::sensors(const HistoryFilter& period)
{
    QStringList out;
    if (!isAvailable())
        return out;
    const Condition c = conditionOf(period, true);
    QSqlQuery q = run(m_connection, m_fileName,
                      QStringLiteral("SELECT DISTINCT sensor_serial FROM tightening%1 ORDER BY 1").arg(c.sql),
                      c.values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<HistoryRow> HistoryQuery::page(const HistoryFilter& filter, const std::optional<HistoryRow>& after,
                                     int size)
{
    QList<HistoryRow> out;
    if (!isAvailable())
        return out;
    Condition c = conditionOf(filter);
    if (after) {
        // Keyset paging: the moment index is walked from where the last page stopped, however deep.
        const qint64 moment = after->tightening.moment.toMSecsSinceEpoch();
        // Newest first, the rows after (moment 1000, row 7) are (1000, 6) and (999, 12), but not
        // (1000, 8). This bound is not redundant beside the next one: without it (1001, 3), which
        // an earlier page has shown, would pass by its smaller row number.
        c.add("moment_utc_ms <= ?", moment);
        c.sql += QLatin1String(" AND (moment_utc_ms < ? OR rowid < ?)");
        c.values << moment << after->rowId;
    }
    // The LIMIT placeholder stands last in the statement, so its value is appended after those of
    // the filter and the paging.
    c.values << size;
    QSqlQuery q =
        run(m_connection, m_fileName,
            QStringLiteral("SELECT rowid, %1 FROM tightening%2 ORDER BY moment_utc_ms DESC, rowid DESC "
                           "LIMIT ?")
                .arg(QLatin1String(Schema::kColumnsButTrace), c.sql),
            c.values);
    // Column 0 is the row number, so the tightening's own columns start at 1. The flag is false
    // because the selected columns leave the trace out.
    while (q.next())
        out.append(HistoryRow{q.value(0).toLongLong(), decodeTighteningRow(q, 1, false, m_fileName)});
    return out;
}

// Works in up to three passes: counts per verdict, then one aggregate row per distinct unit and
// pair of limits, then the deviations from the mean. The last runs only when the groups agree and
// every peak is present; otherwise whyNoCapability gives the reason and the counts remain usable.
HistorySummary HistoryQuery::summary(const HistoryFilter& filter)
{
    HistorySummary s;
    s.whyNoCapability = QStringLiteral("нет данных");
    if (!isAvailable())
        return s;
    const Condition c = conditionOf(filter);
    QSqlQuery counts = run(
        m_connection, m_fileName,
        QStringLiteral("SELECT verdict, count(*) FROM tightening%1 GROUP BY verdict").arg(c.sql), c.values);
    // A verdict outside 0 to 3 is counted in the nearest slot, so a stored 7 lands in counts[3].
    // That is also why the counts are added up and not assigned: two groups may share a slot.
    while (counts.next())
        s.counts[qBound(0, counts.value(0).toInt(), 3)] += counts.value(1).toLongLong();
    if (s.total() == 0)
        return s;
    s.whyNoCapability.clear();

    // Limits are compared as numbers: "20" and "20,0" are one limit.
    QSqlQuery groups = run(m_connection, m_fileName,
                           QStringLiteral("SELECT unit_nm, lo_border, hi_border, count(*), count(peak_value),"
                                          " total(peak_value), min(peak_value), max(peak_value)"
                                          " FROM tightening%1 GROUP BY 1, 2, 3 LIMIT %2")
                               .arg(c.sql)
                               .arg(kLimitGroups),
                           c.values);
    bool first = true;
    bool units = false;
    bool limits = false;
    bool unset = false;
    bool unread = false;
    while (groups.next()) {
        const bool nm = groups.value(0).toInt() != 0;
        double lo = 0;
        double hi = 0;
        if (!tryParseReal(groups.value(1).toString(), lo) || !tryParseReal(groups.value(2).toString(), hi))
            unset = true;
        // The first group sets the unit and limits the others are compared with. Grouping is by
        // the stored text, so "20" and "20,0" arrive as two groups and are found equal only as
        // parsed numbers.
        if (first) {
            s.edizmNm = nm;
            s.lo = lo;
            s.hi = hi;
            first = false;
        }
        units = units || nm != s.edizmNm;
        limits = limits || lo != s.lo || hi != s.hi;
        // count(*) takes in every row and count(peak_value) only those whose peak is not NULL: 5
        // against 4 means one peak is missing.
        unread = unread || groups.value(3).toLongLong() != groups.value(4).toLongLong();
        if (groups.value(4).toLongLong() > 0) {
            const double lowest = groups.value(6).toDouble();
            const double highest = groups.value(7).toDouble();
            // While n is 0 the group's value is taken as it is; comparing a lowest peak of 18.5
            // with the initial 0 would leave 0 as the minimum. For this n must be raised after
            // these lines, not before.
            s.min = s.n > 0 ? std::min(s.min, lowest) : lowest;
            s.max = s.n > 0 ? std::max(s.max, highest) : highest;
        }
        s.n += groups.value(4).toLongLong();
        s.sum += groups.value(5).toDouble();
    }
    // Several reasons can hold at once and the first in this order is reported. Limits that do not
    // read come before differing ones, since such a group may also look different from the rest.
    if (units)
        s.whyNoCapability = QStringLiteral("разные единицы");
    else if (unset)
        s.whyNoCapability = QStringLiteral("допуски не заданы");
    else if (limits)
        s.whyNoCapability = QStringLiteral("разные допуски");
    else if (unread)
        s.whyNoCapability = QStringLiteral("не все значения - числа");
    if (!s.whyNoCapability.isEmpty()) {
        // The sums may mix units or limits, so they are cleared and n == 0 marks the spread as
        // absent.
        s.n = 0;
        s.sum = 0;
        return s;
    }

    QVariantList values = c.values;
    // Reached only when no group had a missing peak, so n is the number of rows in the groups read
    // and not zero.
    const double mean = s.sum / double(s.n);
    // The mean fills the two placeholders in the SELECT list, which precede those of the WHERE
    // clause. Peaks 19, 20 and 21 give sum 60, mean 20 and squared deviations 1 + 0 + 1 = 2.
    values.prepend(mean);
    values.prepend(mean);
    QSqlQuery spread =
        run(m_connection, m_fileName,
            QStringLiteral("SELECT total((peak_value - ?) * (peak_value - ?)) FROM tightening%1").arg(c.sql),
            values);
    if (spread.next())
        s.squaredDeviations = spread.value(0).toDouble();
    return s;
}

qint64 HistoryQuery::count(const HistoryFilter& filter)
{
    if (!isAvailable())
        return 0;
    const Condition c = conditionOf(filter);
    QSqlQuery q = run(m_connection, m_fileName,
                      QStringLiteral("SELECT count(*) FROM tightening%1").arg(c.sql), c.values);
    // Zero also stands for an archive with no store yet, so a caller cannot tell the two apart by
    // the count.
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 HistoryQuery::newestRow()
{
    if (!isAvailable())
        return 0;
    QSqlQuery q = run(m_connection, m_fileName, QStringLiteral("SELECT max(rowid) FROM tightening"), {});
    // max() over an empty table still returns one row, holding NULL, which toLongLong() turns into
    // 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

void HistoryQuery::forEachRow(const HistoryFilter& filter,
                              const std::function<void(const Tightening&)>& visit, qint64 newest)
{
    if (!isAvailable())
        return;
    Condition c = conditionOf(filter);
    const QLatin1String columns(Schema::kColumnsButTrace);
    QString sql =
        QStringLiteral("SELECT %1 FROM tightening%2 ORDER BY moment_utc_ms, rowid").arg(columns, c.sql);
    // Ascending order with a limit would give the oldest rows. With moments 1, 2, 3, 4 and
    // `newest` 2 the inner query picks 4 and 3, and the outer one hands them on as 3, 4. The row
    // number is carried out as row_order because the outer query sees only what the inner one
    // selects.
    if (newest > 0) {
        // The newest walk the moment index backwards and stop at the limit; only they are sorted back.
        sql = QStringLiteral(
                  "SELECT %1 FROM (SELECT rowid AS row_order, %1 FROM tightening%2"
                  " ORDER BY moment_utc_ms DESC, rowid DESC LIMIT ?) ORDER BY moment_utc_ms, row_order")
                  .arg(columns, c.sql);
        c.values << newest;
    }
    // Forward only (run()): the driver keeps no row it has handed on.
    QSqlQuery q = run(m_connection, m_fileName, sql, c.values);
    while (q.next())
        visit(decodeTighteningRow(q, 0, false, m_fileName));
}

std::optional<Tightening> HistoryQuery::tightening(const QUuid& id)
{
    if (!isAvailable())
        return std::nullopt;
    // The full column list is read here, trace included, and the decoder is told so by its `true`;
    // the two have to change together.
    QSqlQuery q =
        run(m_connection, m_fileName,
            QStringLiteral("SELECT %1 FROM tightening WHERE id = ?").arg(QLatin1String(Schema::kColumns)),
            {id.toString(QUuid::WithoutBraces)});
    if (!q.next())
        return std::nullopt;
    return decodeTighteningRow(q, 0, true, m_fileName);
}

QList<StoredLimitsCorrection> HistoryQuery::limitCorrections(const QUuid& id)
{
    QList<StoredLimitsCorrection> out;
    if (!isAvailable())
        return out;
    // A store the writer has not yet brought up to the corrections' schema has none.
    QSqlQuery has = run(m_connection, m_fileName,
                        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                       "'limit_correction'"),
                        {});
    if (!has.next() || has.value(0).toInt() == 0)
        return out;
    QSqlQuery q =
        run(m_connection, m_fileName,
            QStringLiteral("SELECT moment_utc_ms, lo_border, hi_border, old_lo_border, old_hi_border,"
                           " old_verdict FROM limit_correction WHERE tightening_id = ?"
                           " ORDER BY moment_utc_ms"),
            {id.toString(QUuid::WithoutBraces)});
    // The values fill StoredLimitsCorrection by position, so the SELECT list must keep the order
    // of its fields.
    while (q.next())
        out.append({QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC), q.value(1).toString(),
                    q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toInt()});
    return out;
}

namespace {

// A store the writer has not yet brought up to the checks' schema has no checks yet.
bool hasChecks(const QString& connection, const QString& fileName)
{
    // Asked before any statement on the check tables, because preparing one against a missing
    // table fails and would throw.
    QSqlQuery q = run(connection, fileName,
                      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                     "'wrench_reading'"),
                      {});
    return q.next() && q.value(0).toInt() > 0;
}

// The checks a query lists, in its order, each with its readings in the order taken. `where` selects
// from wrench_check as c; `readingsOf` selects the readings' check_id for those checks, empty for every
// check.
QList<WrenchCheckRecord> readChecks(const QString& connection, const QString& fileName, const QString& where,
                                    const QVariantList& values, const QString& readingsOf,
                                    const QVariantList& readingValues)
{
    QList<WrenchCheckRecord> out;
    QString columns = QLatin1String(WrenchCheckRow::kCheckColumns);
    // Each column gets the alias `c.`: "id, seq" would become "c.id, c.seq". This relies on the
    // list being separated by exactly a comma and one space.
    columns.replace(QLatin1String(", "), QLatin1String(", c.")).prepend(QLatin1String("c."));
    QSqlQuery checks = run(connection, fileName,
                           QStringLiteral("SELECT %1 FROM wrench_check c%2").arg(columns, where), values);
    // Maps a check's id to its position in `out`. Positions stay right while the list grows,
    // whereas a pointer to an element could be left dangling when an append reallocates it.
    QHash<QString, qsizetype> index;
    while (checks.next()) {
        out.append(WrenchCheckRow::decodeCheck(checks, 0));
        index.insert(checks.value(0).toString(), out.size() - 1);
    }
    if (out.isEmpty())
        return out;
    QSqlQuery readings = run(connection, fileName,
                             QStringLiteral("SELECT %1 FROM wrench_reading%2 ORDER BY check_id, seq")
                                 .arg(QLatin1String(WrenchCheckRow::kReadingColumns), readingsOf),
                             readingValues);
    // Rows come grouped by check: one look-up per check, not per reading.
    QString current;
    WrenchCheckRecord* check = nullptr;
    // `out` no longer grows here, so a pointer to its element holds for the whole loop. Readings
    // whose check is not in the list are skipped; the two queries run separately and need not see
    // the same rows.
    while (readings.next()) {
        const QString id = readings.value(0).toString();
        if (id != current) {
            current = id;
            const auto found = index.constFind(id);
            check = found == index.constEnd() ? nullptr : &out[*found];
        }
        if (check)
            check->readings.append(WrenchCheckRow::decodeReading(readings, 0));
    }
    return out;
}

} // namespace

QList<WrenchCheckRecord> HistoryQuery::checks(const QString& serial)
{
    if (!isAvailable() || !hasChecks(m_connection, m_fileName))
        return {};
    const QString order = QStringLiteral(" ORDER BY c.tool_serial, c.moment_utc_ms DESC, c.rowid DESC");
    if (serial.isEmpty())
        return readChecks(m_connection, m_fileName, order, {}, {}, {});
    // instr, not LIKE: the part is found as typed, '%' and '_' included. Ordered by the serial, the
    // subquery walks the serials' index and reads only the matching checks' rows, which are wide with
    // their certificates.
    const QString where = QStringLiteral(" WHERE instr(c.tool_serial, ?) > 0");
    // The serial is bound twice, once for each statement, as the readings' subquery repeats the
    // same condition. An empty serial never gets here: it has returned every check above.
    return readChecks(
        m_connection, m_fileName, where + order, {serial},
        QStringLiteral(" WHERE check_id IN (SELECT c.id FROM wrench_check c%1%2)").arg(where, order),
        {serial});
}

std::optional<WrenchCheckRecord> HistoryQuery::lastCheck(const QString& serial)
{
    if (!isAvailable() || !hasChecks(m_connection, m_fileName))
        return std::nullopt;
    // The newest first, alone: a subquery of its id picks the readings of that one only.
    const QString newest =
        QStringLiteral(" WHERE c.tool_serial = ? ORDER BY c.moment_utc_ms DESC, c.rowid DESC LIMIT 1");
    // Both statements use the same order and LIMIT 1, so they settle on the same check; the row
    // number decides between checks of equal moment. Here the serial must match in full, unlike in
    // checks().
    const QList<WrenchCheckRecord> found = readChecks(
        m_connection, m_fileName, newest, {serial},
        QStringLiteral(" WHERE check_id = (SELECT c.id FROM wrench_check c%1)").arg(newest), {serial});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QByteArray HistoryQuery::certificate(const QUuid& checkId)
{
    if (!isAvailable() || !hasChecks(m_connection, m_fileName))
        return {};
    QSqlQuery q =
        run(m_connection, m_fileName, QStringLiteral("SELECT certificate FROM wrench_check WHERE id = ?"),
            {checkId.toString(QUuid::WithoutBraces)});
    // No such check and a check without a certificate both come back as an empty array.
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}
