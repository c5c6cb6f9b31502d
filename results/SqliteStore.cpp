#include "results/SqliteStore.h"

#include "results/StoreError.h"
#include "results/TighteningRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

namespace {

// Each step brings the schema from its index to the next version; a file of version n runs steps n..
// Never change a step that has shipped: add one.
const char* const kMigrations[][4] = {
    // 0 -> 1: the tightenings with their context and trace.
    {"CREATE TABLE schema_version (version INTEGER NOT NULL)",
     "CREATE TABLE tightening (id TEXT PRIMARY KEY, moment_utc_ms INTEGER NOT NULL, station_host TEXT NOT "
     "NULL,"
     " station_name TEXT NOT NULL, sensor_serial TEXT NOT NULL, nominal INTEGER NOT NULL,"
     " dec_point INTEGER NOT NULL, unit_nm INTEGER NOT NULL, thread_dir INTEGER NOT NULL,"
     " peak_text TEXT NOT NULL, peak_value REAL, lo_border TEXT NOT NULL, hi_border TEXT NOT NULL,"
     " fx_border TEXT NOT NULL, fx_pause TEXT NOT NULL, verdict INTEGER NOT NULL, trace BLOB)",
     "CREATE INDEX tightening_moment ON tightening (moment_utc_ms)", "INSERT INTO schema_version VALUES (0)"},
    // 1 -> 2: what a plant server has confirmed, so an upload can resume where it stopped.
    {"ALTER TABLE tightening ADD COLUMN uploaded INTEGER NOT NULL DEFAULT 0",
     "CREATE INDEX tightening_waiting ON tightening (uploaded) WHERE uploaded = 0", nullptr, nullptr},
};
static_assert(std::size(kMigrations) == SqliteStore::kSchemaVersion);

QString describe(const QSqlError& e)
{
    return e.text().trimmed();
}

[[noreturn]] void fail(const QString& fileName, const QString& what, const QSqlError& e)
{
    throw StoreError(
        QStringLiteral("Хранилище результатов \"%1\": %2 (%3)").arg(fileName, what, describe(e)));
}

void exec(QSqlQuery& q, const QString& fileName, const QString& what)
{
    if (!q.exec())
        fail(fileName, what, q.lastError());
}

} // namespace

SqliteStore::SqliteStore(const QString& fileName)
    : m_fileName(fileName),
      m_connection(QStringLiteral("results-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

SqliteStore::~SqliteStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString SqliteStore::defaultFileName()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("results.sqlite"));
}

void SqliteStore::openConnection()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_fileName);
    if (!db.open())
        fail(m_fileName, QStringLiteral("не удалось открыть"), db.lastError());
    QSqlQuery q(db);
    // Write-ahead log: a reader never waits for the writer, and a killed program keeps every committed row.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        fail(m_fileName, QStringLiteral("не удалось включить журнал WAL"), q.lastError());
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

int SqliteStore::schemaVersion() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'")) ||
        !q.next())
        fail(m_fileName, QStringLiteral("файл не является базой данных"), q.lastError());
    if (q.value(0).toInt() == 0)
        return 0;
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next())
        fail(m_fileName, QStringLiteral("нет версии схемы"), q.lastError());
    return q.value(0).toInt();
}

void SqliteStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const int version = schemaVersion();
    if (version > kSchemaVersion)
        throw StoreError(
            QStringLiteral("Хранилище результатов \"%1\": схема версии %2 новее этой программы (%3)")
                .arg(m_fileName)
                .arg(version)
                .arg(kSchemaVersion));
    for (int step = version; step < kSchemaVersion; ++step) {
        // One step, one transaction: a step half done is never left behind.
        if (!db.transaction())
            fail(m_fileName, QStringLiteral("не удалось начать обновление схемы"), db.lastError());
        QSqlQuery q(db);
        for (const char* sql : kMigrations[step]) {
            if (sql && !q.exec(QString::fromLatin1(sql))) {
                const QSqlError e = q.lastError();
                db.rollback();
                fail(m_fileName, QStringLiteral("не удалось обновить схему до версии %1").arg(step + 1), e);
            }
        }
        q.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
        q.addBindValue(step + 1);
        if (!q.exec() || !db.commit()) {
            const QSqlError e = q.lastError().isValid() ? q.lastError() : db.lastError();
            db.rollback();
            fail(m_fileName, QStringLiteral("не удалось обновить схему до версии %1").arg(step + 1), e);
        }
    }
}

QString SqliteStore::open()
{
    try {
        openConnection();
        migrate();
        return {};
    } catch (const StoreError& e) {
        // Nothing is dropped: the file that failed is kept beside the new one for whoever can read it.
        QSqlDatabase::database(m_connection, false).close();
        const QString aside = m_fileName + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        if (!QFile::exists(m_fileName))
            throw;
        if (!QFile::rename(m_fileName, aside))
            throw StoreError(e.text() + QStringLiteral("; файл не удалось отложить в сторону"));
        for (const char* suffix : {"-wal", "-shm"})
            QFile::rename(m_fileName + QLatin1String(suffix), aside + QLatin1String(suffix));
        openConnection();
        migrate();
        return e.text() + QStringLiteral(". Файл сохранён как \"%1\", начато новое хранилище.").arg(aside);
    }
}

void SqliteStore::insert(const Tightening& t)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral(
        "INSERT INTO tightening (id, moment_utc_ms, station_host, "
        "station_name, sensor_serial, nominal,"
        " dec_point, unit_nm, thread_dir, peak_text, peak_value, lo_border, hi_border, "
        "fx_border, fx_pause, verdict,"
        " trace) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING"));
    const QVariantList values{t.id.toString(QUuid::WithoutBraces),
                              t.moment.toMSecsSinceEpoch(),
                              t.stationHost,
                              t.stationName,
                              t.sensorSerial,
                              t.nominal,
                              t.decPoint,
                              int(t.edizmNm),
                              t.threadDir,
                              t.peakText,
                              t.peakValue,
                              t.loBorder,
                              t.hiBorder,
                              t.fxBorder,
                              t.fxPause,
                              int(t.verdict),
                              compressTrace(t.trace)};
    // A null text would bind as SQL NULL; every text column holds text, empty or not.
    for (const QVariant& v : values)
        q.addBindValue(
            v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
    exec(q, m_fileName, QStringLiteral("не удалось записать результат"));
}

qint64 SqliteStore::count() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM tightening")) || !q.next())
        fail(m_fileName, QStringLiteral("не удалось прочитать"), q.lastError());
    return q.value(0).toLongLong();
}

std::optional<Tightening> SqliteStore::find(const QUuid& id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1, trace FROM tightening WHERE id = ?")
                  .arg(QLatin1String(kTighteningColumns)));
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    exec(q, m_fileName, QStringLiteral("не удалось прочитать"));
    if (!q.next())
        return std::nullopt;
    return decodeTighteningRow(q, 0, true, m_fileName);
}
