#include "TestCp210x.h"
#include "TestMain.h"
#include "TestUsbBridge.h"
#include "TestUsbProgram.h"

ZETRA_TEST_MAIN(TestCp210x, TestUsbBridge, TestUsbProgram)
