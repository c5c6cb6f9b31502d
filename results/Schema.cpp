#include "results/Schema.h"

#include "results/StoreError.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

namespace Schema {

// Written once for both lists, which must never disagree.
#define ZETRA_COLUMNS_BUT_TRACE                                                                              \
    "id, moment_utc_ms, station_host, station_name, sensor_serial, nominal, dec_point, unit_nm, thread_dir," \
    " peak_text, peak_value, lo_border, hi_border, fx_border, fx_pause, verdict"
const char* const kColumnsButTrace = ZETRA_COLUMNS_BUT_TRACE;
const char* const kColumns = ZETRA_COLUMNS_BUT_TRACE ", trace";
#undef ZETRA_COLUMNS_BUT_TRACE
const char* const kPlaceholders = "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";

namespace {

// Each step brings the schema from its index to the next version; a database of version n runs steps
// n.. Written for SQLite and translated for PostgreSQL. Never change a step that has shipped: add one.
const char* const kMigrations[][4] = {
    // 0 -> 1: the tightenings with their context and trace.
    {"CREATE TABLE schema_version (version INTEGER NOT NULL)",
     "CREATE TABLE tightening (id TEXT PRIMARY KEY, moment_utc_ms INTEGER NOT NULL,"
     " station_host TEXT NOT NULL, station_name TEXT NOT NULL, sensor_serial TEXT NOT NULL,"
     " nominal INTEGER NOT NULL, dec_point INTEGER NOT NULL, unit_nm INTEGER NOT NULL,"
     " thread_dir INTEGER NOT NULL, peak_text TEXT NOT NULL, peak_value REAL, lo_border TEXT NOT NULL,"
     " hi_border TEXT NOT NULL, fx_border TEXT NOT NULL, fx_pause TEXT NOT NULL, verdict INTEGER NOT NULL,"
     " trace BLOB)",
     "CREATE INDEX tightening_moment ON tightening (moment_utc_ms)", "INSERT INTO schema_version VALUES (0)"},
    // 1 -> 2: what a plant server has confirmed, so an upload can resume where it stopped.
    {"ALTER TABLE tightening ADD COLUMN uploaded INTEGER NOT NULL DEFAULT 0",
     "CREATE INDEX tightening_waiting ON tightening (uploaded) WHERE uploaded = 0", nullptr, nullptr},
    // 2 -> 3: checks of hand torque tools, every reading taken and the certificate as issued. A deviation
    // has no value when the sensor read nothing, so it may be null.
    {"CREATE TABLE wrench_check (id TEXT PRIMARY KEY, moment_utc_ms INTEGER NOT NULL,"
     " station_host TEXT NOT NULL, station_name TEXT NOT NULL, operator_name TEXT NOT NULL,"
     " tool_serial TEXT NOT NULL, tool_type TEXT NOT NULL, tool_class TEXT NOT NULL, tool_model TEXT NOT "
     "NULL,"
     " range_min REAL NOT NULL, range_max REAL NOT NULL, unit_nm INTEGER NOT NULL, direction INTEGER NOT "
     "NULL,"
     " sensor_serial TEXT NOT NULL, sensor_nominal INTEGER NOT NULL, passed INTEGER NOT NULL,"
     " due_utc_ms INTEGER, due_cycles INTEGER NOT NULL, certificate BLOB)",
     "CREATE INDEX wrench_check_tool ON wrench_check (tool_serial, moment_utc_ms)",
     "CREATE TABLE wrench_reading (check_id TEXT NOT NULL REFERENCES wrench_check (id),"
     " seq INTEGER NOT NULL, point INTEGER NOT NULL, reading INTEGER NOT NULL, target REAL NOT NULL,"
     " value REAL NOT NULL, deviation REAL, permissible REAL NOT NULL, passed INTEGER NOT NULL,"
     " superseded INTEGER NOT NULL, reason TEXT NOT NULL, PRIMARY KEY (check_id, seq))",
     nullptr},
    // 3 -> 4: limits corrected after the fact. The tightening row holds the limits and verdict in force;
    // each correction keeps what the row held before it, so nothing recorded is lost.
    {"CREATE TABLE limit_correction (tightening_id TEXT NOT NULL, moment_utc_ms INTEGER NOT NULL,"
     " old_lo_border TEXT NOT NULL, old_hi_border TEXT NOT NULL, old_verdict INTEGER NOT NULL,"
     " lo_border TEXT NOT NULL, hi_border TEXT NOT NULL, PRIMARY KEY (tightening_id, moment_utc_ms))",
     nullptr, nullptr, nullptr},
};
static_assert(std::size(kMigrations) == kVersion);

// SQLite's integers are 64 bits wide and its REAL is a double; PostgreSQL names those BIGINT and
// DOUBLE PRECISION, and a byte string BYTEA.
QString translated(const char* sql, Dialect dialect)
{
    QString text = QString::fromLatin1(sql);
    if (dialect == Dialect::Postgres) {
        static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
        static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
        static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
        text.replace(integer, QStringLiteral("BIGINT"))
            .replace(real, QStringLiteral("DOUBLE PRECISION"))
            .replace(blob, QStringLiteral("BYTEA"));
    }
    return text;
}

} // namespace

int version(const QSqlDatabase& db, Dialect dialect, const QString& where)
{
    QSqlQuery q(db);
    const QString hasTable =
        dialect == Dialect::Sqlite
            ? QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                             "current_schema() AND table_name = 'schema_version'");
    if (!q.exec(hasTable) || !q.next())
        throw StoreError(where, QStringLiteral("файл не является базой данных"), q.lastError());
    if (q.value(0).toInt() == 0)
        return 0;
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next())
        throw StoreError(where, QStringLiteral("нет версии схемы"), q.lastError());
    return q.value(0).toInt();
}

void migrate(QSqlDatabase& db, Dialect dialect, const QString& where)
{
    if (version(db, dialect, where) == kVersion)
        return;
    for (;;) {
        // One step, one transaction: a step half done is never left behind.
        if (!db.transaction())
            throw StoreError(where, QStringLiteral("не удалось начать обновление схемы"), db.lastError());
        QSqlQuery q(db);
        // Stations of a line may meet an old plant database at the same moment: one migrates, the
        // others wait for it and then see the new version.
        if (dialect == Dialect::Postgres &&
            !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7391203)"))) {
            const QSqlError e = q.lastError();
            db.rollback();
            throw StoreError(where, QStringLiteral("не удалось начать обновление схемы"), e);
        }
        const int step = version(db, dialect, where);
        if (step > kVersion) {
            db.rollback();
            throw StoreError(QStringLiteral("%1: схема версии %2 новее этой программы (%3)")
                                 .arg(where)
                                 .arg(step)
                                 .arg(kVersion));
        }
        if (step == kVersion) {
            db.rollback();
            return;
        }
        const QString failed = QStringLiteral("не удалось обновить схему до версии %1").arg(step + 1);
        for (const char* sql : kMigrations[step]) {
            if (sql && !q.exec(translated(sql, dialect))) {
                const QSqlError e = q.lastError();
                db.rollback();
                throw StoreError(where, failed, e);
            }
        }
        q.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
        q.addBindValue(step + 1);
        if (!q.exec() || !db.commit()) {
            const QSqlError e = q.lastError().isValid() ? q.lastError() : db.lastError();
            db.rollback();
            throw StoreError(where, failed, e);
        }
    }
}

} // namespace Schema
