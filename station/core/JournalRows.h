#pragma once

#include <QList>
#include <QString>
#include <cmath>
#include <limits>

// One row of the measurement journal: its sequence number and its torque, both as the texts the grid
// shows (the torque in the display unit and the user's number format), and the tolerance band it was
// recorded under. A journal whose limits changed for a new batch holds rows of several bands, and each
// row keeps the verdict of its own: a later batch's limits never re-judge an earlier batch's rows.
struct JournalRow
{
    QString key;
    QString value;
    // NaN where the row has no band of its own (its limits did not read, or it came from elsewhere):
    // the journal's limits judge it.
    double lo = std::numeric_limits<double>::quiet_NaN();
    double hi = std::numeric_limits<double>::quiet_NaN();

    bool hasBand() const { return !std::isnan(lo) && !std::isnan(hi); }
    // The band that judges the row: its own, else the journal's [lo, hi].
    double lowerLimit(double journalLo) const { return hasBand() ? lo : journalLo; }
    double upperLimit(double journalHi) const { return hasBand() ? hi : journalHi; }
    // Both limits count as inside, as the chart and the report judge.
    bool inBand(double v, double journalLo, double journalHi) const
    {
        return lowerLimit(journalLo) <= v && v <= upperLimit(journalHi);
    }

    friend bool operator==(const JournalRow& a, const JournalRow& b)
    {
        const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
        return a.key == b.key && a.value == b.value && same(a.lo, b.lo) && same(a.hi, b.hi);
    }
};

using JournalRows = QList<JournalRow>;
