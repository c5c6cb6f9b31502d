/*
 * Builds one test program from the station's test classes by naming them to ZETRA_TEST_MAIN.
 */
#include "tests/station/TestFirstPeak.h"
#include "tests/station/TestFixation.h"
#include "tests/station/TestGaugeScales.h"
#include "tests/station/TestJournal.h"
#include "tests/station/TestJournalFile.h"
#include "tests/station/TestJournalWindow.h"
#include "tests/station/TestLayout.h"
#include "tests/station/TestLimitsChange.h"
#include "tests/station/TestMeasurement.h"
#include "tests/station/TestPeakDetection.h"
#include "tests/station/TestStationControl.h"
#include "tests/station/TestStationCore.h"
#include "tests/station/TestStationSettings.h"
#include "tests/station/TestStationWindow.h"
#include "tests/support/TestMain.h"

// Each class here comes from the header of its own name above, so a new one needs both the include
// and an entry in this list.
ZETRA_TEST_MAIN(TestStationCore, TestMeasurement, TestFixation, TestJournal, TestStationWindow,
                TestJournalWindow, TestJournalFile, TestLayout, TestGaugeScales, TestStationSettings,
                TestPeakDetection, TestFirstPeak, TestLimitsChange, TestStationControl)
