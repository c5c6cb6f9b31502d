/*
 * Keeps tightenings, wrench checks and limit corrections in a local SQLite file through one named
 * Qt connection. open() decides which file is written: normally m_fileName, but the side file when
 * the store's schema is newer than kVersion. m_written records that choice, and the merge, the
 * corrections and the error texts depend on it. A failed open goes through recover(), which sets a
 * file aside only when SQLite itself reports damage. The reading and writing methods need open()
 * or attach() to have succeeded first, and they report failures as StoreError.
 */
#include "results/SqliteStore.h"

#include "results/LimitsCorrector.h"
#include "results/Schema.h"
#include "results/SideStore.h"
#include "results/StoreError.h"
#include "results/TighteningRow.h"
#include "results/WrenchCheckRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

namespace {

Q_LOGGING_CATEGORY(lcStore, "zetra.results")

void exec(QSqlQuery& q, const QString& where, const QString& what)
{
    if (!q.exec())
        throw StoreError(where, what, q.lastError());
}

} // namespace

// Nothing is opened here. The random connection name keeps several stores in one process apart, as
// when mergeSide() opens a second one, because Qt's connection names are global.
SqliteStore::SqliteStore(const QString& fileName)
    : m_fileName(fileName), m_written(fileName),
      m_connection(QStringLiteral("results-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

SqliteStore::~SqliteStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        // Only a temporary handle is used, so none is left when the connection is removed; Qt
        // warns about a connection still in use otherwise.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString SqliteStore::defaultFileName()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The result is not checked here: if the folder cannot be made, opening the file fails and
    // reports it.
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("results.sqlite"));
}

QString SqliteStore::sideFileName(const QString& fileName)
{
    return SideStore::fileName(fileName);
}

// The value is kept for later connections and also applied at once to one that is already open,
// since connect options take effect only at opening.
void SqliteStore::setLockWait(int ms)
{
    m_lockWaitMs = ms;
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
    }
}

void SqliteStore::connect(const QString& file)
{
    disconnect();
    // The registered connection is reused when the store switches files, as adding the same name
    // again would replace it with a warning.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // Set before opening, so that where() names the right file if the open fails.
    m_written = file;
    db.setDatabaseName(file);
    // From the first statement on: a lock held for a moment (the upload's commit, a backup tool) is
    // waited for, not taken for damage.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_lockWaitMs));
    if (!db.open())
        throw StoreError(where(), QStringLiteral("не удалось открыть"), db.lastError());
}

void SqliteStore::disconnect()
{
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
}

// Switching to WAL changes the database file, so open() calls this only after it has seen that the
// schema is not newer.
void SqliteStore::useWriteAheadLog()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Write-ahead log: a reader never waits for the writer, and a killed program keeps every committed row.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw StoreError(where(), QStringLiteral("не удалось включить журнал WAL"), q.lastError());
    // In WAL mode this syncs at checkpoints rather than at each commit: a power cut may lose the
    // latest commits but does not corrupt the file.
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// Unlike open(), this neither migrates, recovers nor merges: a schema older or newer than
// kVersion, or none at all (version 0), throws.
void SqliteStore::attach()
{
    connect(m_fileName);
    useWriteAheadLog();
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
    return QStringLiteral("Хранилище результатов \"%1\"").arg(m_written);
}

// Returns text for the user about what was done to the files, empty when there is nothing to tell.
// It throws when no file could be made ready for writing.
QString SqliteStore::open()
{
    QString said;
    try {
        connect(m_fileName);
        // Read before anything is written: a newer program's file stays as it was, byte for byte.
        const int version = schemaVersion();
        // Returns before WAL and migration, both of which write to the file. The merge is skipped
        // as well, since the side file is now the one in use.
        if (version > Schema::kVersion)
            return openSide(version);
        useWriteAheadLog();
        migrate();
    } catch (const StoreError& e) {
        said = recover(e);
    }
    // Also runs after a recovery, so results waiting in a side file get into the newly started
    // store.
    const QString merged = mergeSide();
    return said.isEmpty() || merged.isEmpty() ? said + merged : said + u' ' + merged;
}

// m_fileName stays the store's own name while connect() points m_written at the side file. That
// difference later tells correctLimits() to hold corrections for tightenings it does not find.
QString SqliteStore::openSide(int storeVersion)
{
    const QString store = m_fileName;
    const QString side = sideFileName(m_fileName);
    QString said =
        QStringLiteral("Хранилище результатов \"%1\": схема версии %2 новее этой программы (%3). Файл "
                       "оставлен как есть; результаты записываются рядом, в \"%4\", и будут перенесены "
                       "в него, когда его откроет программа, знающая его схему.")
            .arg(store)
            .arg(storeVersion)
            .arg(Schema::kVersion)
            .arg(side);
    try {
        connect(side);
        useWriteAheadLog();
        migrate();
    } catch (const StoreError& e) {
        // m_written is the side file by now, so a damaged side file is set aside and the newer
        // store is not touched.
        said += u' ' + recover(e);
    }
    return said;
}

// Probes m_written over a separate connection after the main one is closed. The answer starts as
// Sound and changes only on a clear sign, so an unexplained error leads to keeping the file. For
// damage listed by quick_check itself, error stays unset.
SqliteStore::Health SqliteStore::check(QSqlError* error) const
{
    const QString name = m_connection + QStringLiteral("-check");
    Health health = Health::Sound;
    {
        // The block ends the handle and the query before removeDatabase(), which needs both gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_written);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_lockWaitMs));
        QSqlQuery q(db);
        if (!db.open()) {
            *error = db.lastError();
        } else if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
            *error = q.lastError();
            // SQLite's own word: busy or locked is another program's lock; corrupt or not a database is
            // damage. Anything else (no memory, an I/O error) says nothing about the file.
            const int code = error->nativeErrorCode().toInt() & 0xff;
            if (code == 5 || code == 6)
                health = Health::Held;
            else if (code == 11 || code == 26)
                health = Health::Damaged;
        } else if (q.value(0).toString() != QLatin1String("ok")) {
            // quick_check returns a single row "ok" for a sound file and otherwise rows describing
            // the problems.
            health = Health::Damaged;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return health;
}

// Returns a message only when a new store was started in place of a damaged one; in the other
// cases it throws. Called from catch handlers, so its own exceptions leave open().
QString SqliteStore::recover(const StoreError& failure)
{
    // Our own connection must not hold a lock during the check or keep the file open during the
    // rename.
    disconnect();
    // With no file, for instance because its folder could not be created, there is nothing to set
    // aside.
    if (!QFile::exists(m_written))
        throw failure;
    QSqlError error;
    switch (check(&error)) {
    case Health::Held:
        throw StoreError(where(), QStringLiteral("файл занят другой программой"), error);
    case Health::Sound:
        // The file is whole (a full disk, a folder that cannot be written): it stays, and the caller
        // tries again later.
        throw failure;
    case Health::Damaged:
        break;
    }
    // Nothing is dropped: the damaged file is kept beside the new one for whoever can read it.
    const QString file = m_written;
    const QString aside = file + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!QFile::rename(file, aside))
        throw StoreError(failure.text() + QStringLiteral("; файл не удалось отложить в сторону"));
    // The log may hold committed rows not yet in the main file, so it has to keep the matching
    // name. Left behind, it would also lie where SQLite looks for the new file's log. Either file
    // may be absent, so the results are not checked.
    for (const char* suffix : {"-wal", "-shm"})
        QFile::rename(file + QLatin1String(suffix), aside + QLatin1String(suffix));
    connect(file);
    useWriteAheadLog();
    migrate();
    return failure.text() + QStringLiteral(". Файл сохранён как \"%1\", начато новое хранилище.").arg(aside);
}

// A StoreError becomes text here instead of leaving the method, so a side file that cannot be
// merged does not stop the store from opening.
QString SqliteStore::mergeSide()
{
    const QString side = sideFileName(m_fileName);
    // While the side file itself is being written there is no store to merge it into.
    if (m_written != m_fileName || !QFile::exists(side))
        return {};
    try {
        {
            // A side store an older program left is brought up to this schema first, on a connection
            // of its own; one of a newer schema throws and stays.
            SqliteStore sideStore(side);
            sideStore.setLockWait(m_lockWaitMs);
            sideStore.connect(side);
            sideStore.migrate();
        }
        const int taken = SideStore::merge(QSqlDatabase::database(m_connection, false), side, where());
        // Removed only once the merge has committed. If the program stops in between, the next
        // open merges the same rows again and skips those already present.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(side + QLatin1String(suffix));
        qCInfo(lcStore).noquote() << taken << "tightenings merged from" << side;
        return {};
    } catch (const StoreError& e) {
        return e.text() + QStringLiteral(". Результаты в \"%1\" оставлены как есть.").arg(side);
    }
}

// An id already stored is skipped without an error, so a record handed over twice, for example
// from the spill file, stays one row.
void SqliteStore::insert(const Tightening& t)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO tightening (%1) VALUES (%2) ON CONFLICT (id) DO NOTHING")
                  .arg(QLatin1String(Schema::kColumns), QLatin1String(Schema::kPlaceholders)));
    // One value per column, in the order of Schema::kColumns with the trace last; a column added
    // there needs its value at the same place here.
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

// Three values give "?, ?, ?", so the number of marks always matches what is bound.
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
    // The error is fetched by the caller before the rollback runs, so the exception carries the
    // statement's own failure.
    const auto failed = [&](const QSqlError& e) {
        db.rollback();
        throw StoreError(where(), what, e);
    };
    QSqlQuery q(db);
    QVariantList values = WrenchCheckRow::checkValues(check);
    // Goes last to match the certificate column appended to the list in the statement below.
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
    // seq stores each reading's position in the check. The statement is prepared on the first pass
    // only and bound anew on later ones; a check without readings skips the loop and is committed
    // alone.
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

// The ids share one transaction, moment and pair of borders: if one fails, none of them is
// corrected.
void SqliteStore::correctLimits(const LimitsCorrection& correction)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString what = QStringLiteral("не удалось записать исправление границ");
    if (!db.transaction())
        throw StoreError(where(), what, db.lastError());
    // In the side store, a tightening it does not hold is one of the store's: the correction waits for
    // the merge.
    const bool onSide = m_written != m_fileName;
    try {
        LimitsCorrector corrector(db, where(), what);
        const qint64 moment = correction.moment.toMSecsSinceEpoch();
        for (const QUuid& id : correction.ids)
            corrector.apply(id.toString(QUuid::WithoutBraces), moment, correction.loBorder,
                            correction.hiBorder, onSide);
        if (!db.commit())
            throw StoreError(where(), what, db.lastError());
    } catch (const StoreError&) {
        db.rollback();
        throw;
    }
}

// The oldest rows not yet uploaded, at most limit of them, as raw values in kColumns order.
// Reading does not mark them, so the same rows come back until markUploaded() is called.
QList<QVariantList> SqliteStore::waiting(int limit) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Keeps Qt from caching the rows already passed, which matters as each carries its trace.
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

// Marks the batch in one transaction, so a failure leaves all of it waiting. An id not in the
// table updates nothing and is not an error.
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

// Counts all waiting rows, without the limit that waiting() applies.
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

// An id that is not stored gives nullopt, while a failed read throws.
std::optional<Tightening> SqliteStore::find(const QUuid& id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM tightening WHERE id = ?").arg(QLatin1String(Schema::kColumns)));
    // The same form without braces that insert() stores; with braces the text comparison would
    // find nothing.
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    exec(q, where(), QStringLiteral("не удалось прочитать"));
    if (!q.next())
        return std::nullopt;
    return decodeTighteningRow(q, 0, true, m_fileName);
}
