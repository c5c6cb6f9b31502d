#include "TestMain.h"
#include "TestSupervision.h"

ZETRA_TEST_MAIN(TestSupervision)
