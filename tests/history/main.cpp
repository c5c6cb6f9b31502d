/*
 * Lists the test classes that make up one test program; a class is run only if it is named in the
 * ZETRA_TEST_MAIN list.
 */
#include "tests/history/TestHistoryCsv.h"
#include "tests/history/TestHistoryJournal.h"
#include "tests/history/TestHistoryLargeSets.h"
#include "tests/history/TestHistoryQuery.h"
#include "tests/history/TestHistoryStatistics.h"
#include "tests/history/TestHistoryWindow.h"
#include "tests/history/TestWrenchChecksPage.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestHistoryQuery, TestHistoryStatistics, TestHistoryCsv, TestHistoryJournal,
                TestHistoryWindow, TestHistoryLargeSets, TestWrenchChecksPage)
