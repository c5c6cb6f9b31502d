/*
 * Builds one test program from the three USB test classes.
 */
#include "tests/support/TestMain.h"
#include "tests/usb/TestCp210x.h"
#include "tests/usb/TestUsbBridge.h"
#include "tests/usb/TestUsbProgram.h"

ZETRA_TEST_MAIN(TestCp210x, TestUsbBridge, TestUsbProgram)
