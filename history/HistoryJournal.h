#pragma once

#include "results/Tightening.h"
#include "station/core/JournalFile.h"

#include <QList>

// Stored tightenings as a journal the station can show in its loaded-journal view, oldest first: their
// peaks, their unit and limits, the nominal of their sensor, the moment of the newest as the journal's
// date. A journal has one unit and one tolerance band, so tightenings of different units or different
// limits are refused with a ConversionError that says so; limits that read as the same numbers ("20",
// "20,0") are one band.
//
// The journal holds only what a journal file's reader accepts. A row whose peak is no finite number
// within any torque, or whose nominal or limits (where they are numbers) are beyond any torque, can only
// come from a store edited by hand or damaged: it is left out and added to `leftOut`, oldest first, and
// the rest open. Throws the ConversionError for no tightenings left, naming those left out.
JournalFileContents journalOfTightenings(QList<Tightening> rows, QList<Tightening>* leftOut = nullptr);

// The rows left out of a journal, named for the operator by their moment, station and peak as stored:
// the first few, and how many in all.
QString leftOutText(const QList<Tightening>& leftOut);
