/*
 * Runs the tests of the figures and of their wording together.
 */
#include "tests/analysis/TestAnalysisText.h"
#include "tests/analysis/TestCapabilityAnalysis.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestCapabilityAnalysis, TestAnalysisText)
