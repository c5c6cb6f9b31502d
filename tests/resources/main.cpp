#include "TestMain.h"
#include "TestResources.h"

ZETRA_TEST_MAIN(TestResources)
