#pragma once

class QSqlDatabase;
#include <QString>

// The results schema (tightenings, wrench checks), one for the station's SQLite file and the plant's
// PostgreSQL database, and the migrations that bring an older database up to it.
namespace Schema {

enum class Dialect { Sqlite, Postgres };

// The schema this build writes; older databases are migrated when opened.
constexpr int kVersion = 4;

// Every stored column of a tightening, in the order rows are written and read: the trace last.
extern const char* const kColumns;
// The same without the trace, for what is read without it.
extern const char* const kColumnsButTrace;
// "?, ?, ..." for kColumns.
extern const char* const kPlaceholders;

// The version of the database's schema: 0 when it has none yet. `where` names the database in errors.
int version(const QSqlDatabase& db, Dialect dialect, const QString& where);

// Brings the schema up to kVersion, one transaction per step. Throws StoreError naming `where` when a
// step fails or the database is newer than this program.
void migrate(QSqlDatabase& db, Dialect dialect, const QString& where);

} // namespace Schema
