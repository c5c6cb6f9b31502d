#pragma once

#include <QString>

class QSqlDatabase;

// The side store: where a station keeps its results while its store has a schema newer than this
// program's (a newer version was installed, then an older one again). The store is left exactly as the
// newer program wrote it; the side store beside it has this program's schema and is merged into the
// store by the first open of a program that knows the store's schema.
namespace SideStore {

// "<store>.side", beside the store.
QString fileName(const QString& storeFile);

// Takes everything the side store `sideFile` holds into the store open on `db`, in one transaction:
// the tightenings and wrench checks it does not hold yet (by id), with their corrections, and the
// corrections of the store's own tightenings applied to them. Merging again changes nothing, so a
// merge cut short before the side store was removed is simply run again. The side store must have
// this program's schema. Returns the number of tightenings taken over; throws StoreError naming `where`.
int merge(const QSqlDatabase& db, const QString& sideFile, const QString& where);

} // namespace SideStore
