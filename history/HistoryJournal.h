#pragma once

#include "results/Tightening.h"
#include "station/JournalFile.h"

#include <QList>

// Stored tightenings as a journal the station can show in its loaded-journal view, oldest first: their
// peaks, their unit and limits, the nominal of their sensor, the moment of the newest as the journal's
// date. A journal has one unit and one tolerance band, so tightenings of different units or different
// limits are refused with a ConversionError that says so; limits that read as the same numbers ("20",
// "20,0") are one band. Throws the same for no tightenings at all.
JournalFileContents journalOfTightenings(QList<Tightening> rows);
