#include "results/SqliteStore.h"

#include "common/NumberText.h"
#include "results/Schema.h"
#include "results/StoreError.h"
#include "results/TighteningRow.h"
#include "results/WrenchCheckRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

namespace {

void exec(QSqlQuery& q, const QString& where, const QString& what)
{
    if (!q.exec())
        throw StoreError(where, what, q.lastError());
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
        throw StoreError(where(), QStringLiteral("не удалось открыть"), db.lastError());
    QSqlQuery q(db);
    // Write-ahead log: a reader never waits for the writer, and a killed program keeps every committed row.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw StoreError(where(), QStringLiteral("не удалось включить журнал WAL"), q.lastError());
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The writer and the upload each have a connection; one waits briefly for the other's commit.
    q.exec(QStringLiteral("PRAGMA busy_timeout=10000"));
}

void SqliteStore::attach()
{
    openConnection();
    if (schemaVersion() != Schema::kVersion)
        throw StoreError(where() + QStringLiteral(": схема не той версии"));
}

int SqliteStore::schemaVersion() const
{
    return Schema::version(QSqlDatabase::database(m_connection, false), Schema::Dialect::Sqlite, where());
}

void SqliteStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    Schema::migrate(db, Schema::Dialect::Sqlite, where());
}

QString SqliteStore::where() const
{
    return QStringLiteral("Хранилище результатов \"%1\"").arg(m_fileName);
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
    q.prepare(QStringLiteral("INSERT INTO tightening (%1) VALUES (%2) ON CONFLICT (id) DO NOTHING")
                  .arg(QLatin1String(Schema::kColumns), QLatin1String(Schema::kPlaceholders)));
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
    exec(q, where(), QStringLiteral("не удалось записать результат"));
}

namespace {

QString placeholders(const QVariantList& values)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), values.size());
    return marks.join(QStringLiteral(", "));
}

} // namespace

void SqliteStore::insertCheck(const WrenchCheckRecord& check)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString what = QStringLiteral("не удалось записать проверку инструмента");
    // A check is whole or absent: a reading that fails takes the check back with it, so the same check
    // can be stored again later.
    if (!db.transaction())
        throw StoreError(where(), what, db.lastError());
    const auto failed = [&](const QSqlError& e) {
        db.rollback();
        throw StoreError(where(), what, e);
    };
    QSqlQuery q(db);
    QVariantList values = WrenchCheckRow::checkValues(check);
    values << check.certificate;
    if (!q.prepare(QStringLiteral(
                       "INSERT INTO wrench_check (%1, certificate) VALUES (%2) ON CONFLICT (id) DO NOTHING")
                       .arg(QLatin1String(WrenchCheckRow::kCheckColumns), placeholders(values))))
        failed(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        failed(q.lastError());
    if (q.numRowsAffected() == 0) {
        // Stored before: its readings are there too.
        db.rollback();
        return;
    }
    for (qsizetype seq = 0; seq < check.readings.size(); ++seq) {
        values = WrenchCheckRow::readingValues(check.id, int(seq), check.readings[seq]);
        if (seq == 0 &&
            !q.prepare(QStringLiteral("INSERT INTO wrench_reading (%1) VALUES (%2)")
                           .arg(QLatin1String(WrenchCheckRow::kReadingColumns), placeholders(values))))
            failed(q.lastError());
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            failed(q.lastError());
    }
    if (!db.commit())
        failed(db.lastError());
}

void SqliteStore::correctLimits(const LimitsCorrection& correction)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString what = QStringLiteral("не удалось записать исправление границ");
    if (!db.transaction())
        throw StoreError(where(), what, db.lastError());
    const auto failed = [&](const QSqlError& e) {
        db.rollback();
        throw StoreError(where(), what, e);
    };
    double lo = 0;
    double hi = 0;
    const bool judged = tryParseReal(correction.loBorder, lo) && tryParseReal(correction.hiBorder, hi);
    QSqlQuery keep(db);
    QSqlQuery judge(db);
    if (!keep.prepare(QStringLiteral(
            "INSERT INTO limit_correction (tightening_id, moment_utc_ms, old_lo_border, old_hi_border,"
            " old_verdict, lo_border, hi_border) SELECT id, ?, lo_border, hi_border, verdict, ?, ?"
            " FROM tightening WHERE id = ? ON CONFLICT DO NOTHING")))
        failed(keep.lastError());
    // The verdict by the same inclusive rule as at recording; a limit that does not read leaves it
    // unjudged, as it would have been.
    if (!judge.prepare(
            QStringLiteral(
                "UPDATE tightening SET lo_border = ?, hi_border = ?, verdict = CASE WHEN ? = 0 OR peak_value "
                "IS NULL"
                " THEN %1 WHEN peak_value < ? THEN %2 WHEN peak_value > ? THEN %3 ELSE %4 END WHERE id = ?")
                .arg(int(Tightening::Verdict::Unjudged))
                .arg(int(Tightening::Verdict::Below))
                .arg(int(Tightening::Verdict::Above))
                .arg(int(Tightening::Verdict::InBand))))
        failed(judge.lastError());
    const qint64 moment = correction.moment.toMSecsSinceEpoch();
    for (const QUuid& id : correction.ids) {
        const QString key = id.toString(QUuid::WithoutBraces);
        keep.addBindValue(moment);
        keep.addBindValue(correction.loBorder.isNull() ? QStringLiteral("") : correction.loBorder);
        keep.addBindValue(correction.hiBorder.isNull() ? QStringLiteral("") : correction.hiBorder);
        keep.addBindValue(key);
        if (!keep.exec())
            failed(keep.lastError());
        judge.addBindValue(correction.loBorder.isNull() ? QStringLiteral("") : correction.loBorder);
        judge.addBindValue(correction.hiBorder.isNull() ? QStringLiteral("") : correction.hiBorder);
        judge.addBindValue(int(judged));
        judge.addBindValue(lo);
        judge.addBindValue(hi);
        judge.addBindValue(key);
        if (!judge.exec())
            failed(judge.lastError());
    }
    if (!db.commit())
        failed(db.lastError());
}

QList<QVariantList> SqliteStore::waiting(int limit) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM tightening WHERE uploaded = 0 ORDER BY moment_utc_ms LIMIT ?")
                  .arg(QLatin1String(Schema::kColumns)));
    q.addBindValue(limit);
    exec(q, where(), QStringLiteral("не удалось прочитать"));
    QList<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

void SqliteStore::markUploaded(const QStringList& ids)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        throw StoreError(where(), QStringLiteral("не удалось записать"), db.lastError());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE tightening SET uploaded = 1 WHERE id = ?"));
    for (const QString& id : ids) {
        q.addBindValue(id);
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            db.rollback();
            throw StoreError(where(), QStringLiteral("не удалось записать"), e);
        }
    }
    if (!db.commit())
        throw StoreError(where(), QStringLiteral("не удалось записать"), db.lastError());
}

qint64 SqliteStore::waitingCount() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM tightening WHERE uploaded = 0")) || !q.next())
        throw StoreError(where(), QStringLiteral("не удалось прочитать"), q.lastError());
    return q.value(0).toLongLong();
}

qint64 SqliteStore::count() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM tightening")) || !q.next())
        throw StoreError(where(), QStringLiteral("не удалось прочитать"), q.lastError());
    return q.value(0).toLongLong();
}

std::optional<Tightening> SqliteStore::find(const QUuid& id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM tightening WHERE id = ?").arg(QLatin1String(Schema::kColumns)));
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    exec(q, where(), QStringLiteral("не удалось прочитать"));
    if (!q.next())
        return std::nullopt;
    return decodeTighteningRow(q, 0, true, m_fileName);
}
