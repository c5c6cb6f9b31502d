/*
 * Replaces the limits of stored tightenings and judges them again, keeping the former limits and
 * verdict in limit_correction. The constructor prepares three statements, and each apply() binds
 * and runs them for one tightening: first the old values are copied, then the row is updated. That
 * order matters, as the copy reads the row the update overwrites. No transaction is begun here, so
 * the two steps hold together only inside the caller's.
 */
#include "results/LimitsCorrector.h"

#include "common/NumberText.h"
#include "results/StoreError.h"
#include "results/Tightening.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

namespace {

// A null text would bind as SQL NULL; the limits are texts, empty or not.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

LimitsCorrector::LimitsCorrector(const QSqlDatabase& db, const QString& where, const QString& what)
    : m_keep(db), m_judge(db), m_keepOther(db), m_where(where), m_what(what)
{
    // The old values come from the tightening's own row, so an id that is not stored inserts
    // nothing. The placeholders in the SELECT list come before the one for the id, which sets the
    // binding order in apply().
    if (!m_keep.prepare(QStringLiteral(
            "INSERT INTO limit_correction (tightening_id, moment_utc_ms, old_lo_border, old_hi_border,"
            " old_verdict, lo_border, hi_border) SELECT id, ?, lo_border, hi_border, verdict, ?, ?"
            " FROM tightening WHERE id = ? ON CONFLICT DO NOTHING")))
        throw StoreError(m_where, m_what, m_keep.lastError());
    // The verdict by the same inclusive rule as at recording; a limit that does not read leaves it
    // unjudged, as it would have been.
    if (!m_judge.prepare(
            QStringLiteral(
                "UPDATE tightening SET lo_border = ?, hi_border = ?, verdict = CASE WHEN ? = 0 OR peak_value "
                "IS NULL THEN %1 WHEN peak_value < ? THEN %2 WHEN peak_value > ? THEN %3 ELSE %4 END WHERE "
                "id = ?")
                .arg(int(Tightening::Verdict::Unjudged))
                .arg(int(Tightening::Verdict::Below))
                .arg(int(Tightening::Verdict::Above))
                .arg(int(Tightening::Verdict::InBand))))
        throw StoreError(m_where, m_what, m_judge.lastError());
    if (!m_keepOther.prepare(
            QStringLiteral("INSERT INTO limit_correction (tightening_id, moment_utc_ms,"
                           " old_lo_border, old_hi_border, old_verdict, lo_border, hi_border)"
                           " VALUES (?, ?, '', '', %1, ?, ?) ON CONFLICT DO NOTHING")
                .arg(kHeldByTheStore)))
        throw StoreError(m_where, m_what, m_keepOther.lastError());
}

void LimitsCorrector::run(QSqlQuery& q)
{
    if (!q.exec())
        throw StoreError(m_where, m_what, q.lastError());
}

bool LimitsCorrector::apply(const QString& id, qint64 momentMs, const QString& loBorder,
                            const QString& hiBorder, bool keepOthers)
{
    m_keep.addBindValue(momentMs);
    m_keep.addBindValue(text(loBorder));
    m_keep.addBindValue(text(hiBorder));
    m_keep.addBindValue(id);
    run(m_keep);
    // No row was added either because the tightening is not stored or because this correction is
    // already kept. In both cases the tightening is left untouched.
    if (m_keep.numRowsAffected() == 0) {
        if (keepOthers) {
            m_keepOther.addBindValue(id);
            m_keepOther.addBindValue(momentMs);
            m_keepOther.addBindValue(text(loBorder));
            m_keepOther.addBindValue(text(hiBorder));
            run(m_keepOther);
        }
        return false;
    }
    double lo = 0;
    double hi = 0;
    // If a limit does not read, the numbers bound below carry no meaning, but the flag is tested
    // first in the CASE and they are never compared. The texts are stored as given either way.
    const bool judged = tryParseReal(loBorder, lo) && tryParseReal(hiBorder, hi);
    m_judge.addBindValue(text(loBorder));
    m_judge.addBindValue(text(hiBorder));
    m_judge.addBindValue(int(judged));
    m_judge.addBindValue(lo);
    m_judge.addBindValue(hi);
    m_judge.addBindValue(id);
    run(m_judge);
    return true;
}
