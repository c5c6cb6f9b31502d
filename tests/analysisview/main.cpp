/*
 * Passes TestAnalysisTab and TestPlotArea to the shared test main macro.
 */
#include "tests/analysisview/TestAnalysisTab.h"
#include "tests/analysisview/TestPlotArea.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestAnalysisTab, TestPlotArea)
