#include "tests/analysisview/TestFrameAnl.h"
#include "tests/analysisview/TestPlotArea.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestFrameAnl, TestPlotArea)
