#include "TestFixation.h"
#include "TestJournal.h"
#include "TestJournalFile.h"
#include "TestLayout.h"
#include "TestMain.h"
#include "TestMeasurement.h"

ZETRA_TEST_MAIN(TestMeasurement, TestFixation, TestJournal, TestJournalFile, TestLayout)
