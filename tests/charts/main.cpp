#include "TestFrameRep.h"
#include "TestFrameTrk.h"
#include "TestMain.h"
#include "TestTrackModel.h"

ZETRA_TEST_MAIN(TestTrackModel, TestFrameTrk, TestFrameRep)
