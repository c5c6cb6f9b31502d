/*
 * Hands both serial test classes to the shared test main.
 */
#include "tests/serial/TestSerialBridge.h"
#include "tests/serial/TestSerialProgram.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestSerialBridge, TestSerialProgram)
