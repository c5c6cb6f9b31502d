/*
 * Folds a station's side database into its main one over a single SQLite connection. merge()
 * attaches the side file under the schema name side, opens a transaction, lets takeOver() copy the
 * rows with INSERT ... SELECT statements, then commits or rolls back the lot. Copying comes first
 * and held corrections are replayed last, because they concern rows of the main store. The
 * attachment has to outlive the transaction, so it is made before it and undone after it.
 */
#include "results/SideStore.h"

#include "results/LimitsCorrector.h"
#include "results/Schema.h"
#include "results/StoreError.h"
#include "results/WrenchCheckRow.h"

#include <QList>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace SideStore {

QString fileName(const QString& storeFile)
{
    return storeFile + QStringLiteral(".side");
}

namespace {

struct HeldCorrection
{
    QString id;
    qint64 moment = 0;
    QString lo;
    QString hi;
};

// Runs inside the caller's transaction and does not commit, so a StoreError thrown here undoes the
// whole copy.
int takeOver(QSqlDatabase db, const QString& where, const QString& what)
{
    QSqlQuery q(db);
    const auto run = [&](const QString& sql) {
        if (!q.exec(sql))
            throw StoreError(where, what, q.lastError());
        return q.numRowsAffected();
    };
    // Rows in the order they were written; "WHERE true" keeps SQLite from reading ON CONFLICT as a
    // join's ON.
    const QString tightening = QLatin1String(Schema::kColumns) + QStringLiteral(", uploaded");
    // Rows skipped by the conflict clause are not counted: with ten side rows of which three are
    // already in main, this is 7. The uploaded flag travels with each row.
    const int taken = run(QStringLiteral("INSERT INTO main.tightening (%1) SELECT %1 FROM side.tightening"
                                         " WHERE true ORDER BY rowid ON CONFLICT (id) DO NOTHING")
                              .arg(tightening));
    const QString check = QLatin1String(WrenchCheckRow::kCheckColumns) + QStringLiteral(", certificate");
    run(QStringLiteral("INSERT INTO main.wrench_check (%1) SELECT %1 FROM side.wrench_check"
                       " WHERE true ORDER BY rowid ON CONFLICT (id) DO NOTHING")
            .arg(check));
    run(QStringLiteral("INSERT INTO main.wrench_reading (%1) SELECT %1 FROM side.wrench_reading"
                       " WHERE true ORDER BY rowid ON CONFLICT DO NOTHING")
            .arg(QLatin1String(WrenchCheckRow::kReadingColumns)));
    // Corrections of the side store's own tightenings came over with the rows they corrected.
    const QString correction = QStringLiteral(
        "tightening_id, moment_utc_ms, old_lo_border, old_hi_border, old_verdict, lo_border, hi_border");
    // kHeldByTheStore in old_verdict marks a correction whose tightening was not in the side
    // store; such rows are left out here and replayed below.
    run(QStringLiteral("INSERT INTO main.limit_correction (%1) SELECT %1 FROM side.limit_correction"
                       " WHERE old_verdict <> %2 ORDER BY rowid ON CONFLICT DO NOTHING")
            .arg(correction)
            .arg(LimitsCorrector::kHeldByTheStore));
    // Those of the store's tightenings are applied to them now, in the order they were made.
    QList<HeldCorrection> held;
    if (!q.exec(QStringLiteral(
                    "SELECT tightening_id, moment_utc_ms, lo_border, hi_border FROM side.limit_correction"
                    " WHERE old_verdict = %1 ORDER BY moment_utc_ms, rowid")
                    .arg(LimitsCorrector::kHeldByTheStore)))
        throw StoreError(where, what, q.lastError());
    while (q.next())
        held.append(
            {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString()});
    // Ends the read of side.limit_correction before the corrector starts writing.
    q.finish();
    LimitsCorrector corrector(db, where, what);
    for (const HeldCorrection& c : held)
        corrector.apply(c.id, c.moment, c.lo, c.hi, false);
    return taken;
}

} // namespace

int merge(const QSqlDatabase& connection, const QString& sideFile, const QString& where)
{
    QSqlDatabase db = connection;
    const QString what = QStringLiteral("не удалось перенести результаты из \"%1\"").arg(sideFile);
    {
        QSqlQuery attach(db);
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS side"));
        attach.addBindValue(sideFile);
        if (!attach.exec())
            throw StoreError(where, what, attach.lastError());
    }
    // Declared before the transaction starts, so on every way out it runs after the commit or
    // rollback; SQLite refuses to detach a database that a transaction still uses.
    const auto detach = qScopeGuard([&db] { QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE side")); });
    if (!db.transaction())
        throw StoreError(where, what, db.lastError());
    try {
        const int taken = takeOver(db, where, what);
        if (!db.commit())
            throw StoreError(where, what, db.lastError());
        return taken;
    } catch (const StoreError&) {
        db.rollback();
        throw;
    }
}

} // namespace SideStore
