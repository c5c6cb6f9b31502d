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

// The station's own results store: one SQLite file (Qt SQL's QSQLITE driver) in write-ahead-log mode,
// with a schema version table and the migrations that bring an older file up to date. A connection
// belongs to the thread that opened it: make, open and use a store on one thread (the writer's).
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

    // Opens the file, creating or migrating its schema. A file that cannot be opened as a store (not a
    // database, damaged, of a newer schema) is moved aside beside itself and a new store is started:
    // the result then says which file went where and why; it is empty otherwise. Throws StoreError
    // when not even a new store can be made.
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
    // they were beside it, in one transaction. Ids not stored are passed over.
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

private:
    void openConnection();
    void migrate();
    QString where() const;

    QString m_fileName;
    QString m_connection;
};
