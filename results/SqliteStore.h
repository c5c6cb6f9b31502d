#pragma once

#include "results/LimitsCorrection.h"
#include "results/Schema.h"
#include "results/Tightening.h"
#include "results/WrenchCheckRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class QSqlError;
class StoreError;

// The station's own results store: one SQLite file (Qt SQL's QSQLITE driver) in write-ahead-log mode,
// with a schema version table and the migrations that bring an older file up to date; while the file
// belongs to a newer program, its side store. A connection belongs to the thread that opened it: make,
// open and use a store on one thread (the writer's).
class SqliteStore
{
public:
    // The schema this build writes; older files are migrated when opened.
    static constexpr int kSchemaVersion = Schema::kVersion;

    explicit SqliteStore(const QString& fileName);
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // "results.sqlite" in the user's data folder, which is created when missing.
    static QString defaultFileName();
    // Where the results go while the store has a schema newer than this program's (SideStore).
    static QString sideFileName(const QString& fileName);

    // How long a statement waits for another connection's lock before it fails; 10 s unless set.
    void setLockWait(int ms);

    // Opens the file, creating or migrating its schema, and merges a side store found beside it. What
    // another program holds or wrote is never moved: a lock still held after the wait throws (the
    // caller tries again later), and a file of a newer schema is left as it is while the results go to
    // the side store. Only a file that is no database, or that fails SQLite's own check, is moved aside
    // beside itself and a new store started. The result says what was done and why; it is empty when
    // the store was opened as it is. Throws StoreError when the store cannot be opened now.
    QString open();
    // Opens a store that another connection has opened and migrated (the upload's own connection);
    // throws StoreError when it cannot, and never moves a file.
    void attach();

    // Stores a tightening; one that is already stored (the same id) is left as it is.
    void insert(const Tightening& t);
    // Stores a wrench check with its readings and certificate in one transaction; one already stored
    // (the same id) is left as it is.
    void insertCheck(const WrenchCheckRecord& check);
    // Judges the tightenings named by the corrected limits, keeping each one's limits and verdict as
    // they were beside it, in one transaction. Ids not stored are passed over (a side store keeps them
    // for the store it stands beside); a correction already kept at the same moment is not made again.
    void correctLimits(const LimitsCorrection& correction);
    qint64 count() const;
    std::optional<Tightening> find(const QUuid& id) const;
    int schemaVersion() const;

    // Up to `limit` tightenings no plant server has confirmed yet, oldest first, as stored: the values
    // of Schema::kColumns in order (the trace compressed).
    QList<QVariantList> waiting(int limit) const;
    void markUploaded(const QStringList& ids);
    qint64 waitingCount() const;
    const QString& fileName() const { return m_fileName; }
    // The file written: the store's own, or its side store while the store is newer than this program.
    const QString& writtenFileName() const { return m_written; }

private:
    enum class Health { Sound, Held, Damaged };

    void connect(const QString& file);
    void disconnect();
    void useWriteAheadLog();
    void migrate();
    QString openSide(int storeVersion);
    QString recover(const StoreError& failure);
    Health check(QSqlError* error) const;
    QString mergeSide();
    QString where() const;

    QString m_fileName;
    QString m_written;
    QString m_connection;
    int m_lockWaitMs = 10000;
};
