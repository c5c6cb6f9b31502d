#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// The operator said the journal's limits had been typed wrongly: the stored tightenings of that journal
// are judged by the corrected limits from then on. The store keeps what each had before beside it.
struct LimitsCorrection
{
    QList<QUuid> ids;
    QString loBorder;
    QString hiBorder;
    QDateTime moment;
};

// One correction as the store keeps it beside a tightening: when, the limits it set, and what the
// tightening held before it.
struct StoredLimitsCorrection
{
    QDateTime moment;
    QString loBorder;
    QString hiBorder;
    QString oldLoBorder;
    QString oldHiBorder;
    // A Tightening::Verdict.
    int oldVerdict = 0;
};
