#include "TestCutter.h"
#include "TestFrame.h"
#include "TestMain.h"
#include "TestProtocol.h"
#include "TestUsbx.h"

ZETRA_TEST_MAIN(TestFrame, TestUsbx, TestProtocol, TestCutter)
