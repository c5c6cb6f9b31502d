#pragma once

#include "charts/JournalRows.h"

#include <QString>

// A journal whose limits changed for a new batch holds rows of several bands. These say so in words for
// the report, the station's panel, the export and the analysis: each row keeps the verdict of its own
// band, while Cp and Cpk are figures of all rows against the journal's limits.

// The rows recorded under a band other than [lo, hi], by runs of consecutive rows:
// "строки 1–27: 20 – 40; строка 30: 22 – 38". Empty when there are none.
QString otherBandRuns(const JournalRows& rows, double lo, double hi);

// One sentence naming those runs; empty when every row was recorded under [lo, hi] or under none.
QString otherBandsNote(const JournalRows& rows, double lo, double hi);
