/*
 * Passes the four chart test classes to the test program's ZETRA_TEST_MAIN macro.
 */
#include "tests/charts/TestFrameRep.h"
#include "tests/charts/TestFrameTrk.h"
#include "tests/charts/TestLongReport.h"
#include "tests/charts/TestTrackModel.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestTrackModel, TestFrameTrk, TestFrameRep, TestLongReport)
