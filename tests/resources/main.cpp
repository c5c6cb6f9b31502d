#include "tests/support/TestMain.h"
#include "tests/resources/TestResources.h"

ZETRA_TEST_MAIN(TestResources)
