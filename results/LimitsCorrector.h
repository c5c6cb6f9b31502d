#pragma once

#include <QSqlQuery>
#include <QString>

class QSqlDatabase;

// A correction of stored tightenings' limits on one connection, its statements prepared once for a
// transaction: each tightening judged anew by the corrected limits, what it held kept beside it in
// limit_correction. A correction already kept for a tightening at the same moment is not applied
// again, so a correction written twice (read back from the spill file after a crash, merged from a
// side store again) changes nothing the second time.
class LimitsCorrector
{
public:
    // A side store keeps the correction of a tightening it does not hold (one in the store it stands
    // beside) with this old verdict and empty old limits: the store's own row supplies them when the
    // side store is merged into it.
    static constexpr int kHeldByTheStore = -1;

    // Throws StoreError "<where>: <what> (...)" when a statement cannot be prepared.
    LimitsCorrector(const QSqlDatabase& db, const QString& where, const QString& what);

    // Judges the tightening `id` by the corrected limits. One that is not stored is passed over, or
    // kept as held by the store when `keepOthers`. True when a stored tightening was corrected.
    bool apply(const QString& id, qint64 momentMs, const QString& loBorder, const QString& hiBorder,
               bool keepOthers);

private:
    void run(QSqlQuery& q);

    QSqlQuery m_keep;
    QSqlQuery m_judge;
    QSqlQuery m_keepOther;
    QString m_where;
    QString m_what;
};
