/*
 * Runs the picture checks as a test program of their own.
 */
#include "tests/resources/TestResources.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestResources)
