#include "TestDateTimeText.h"
#include "TestIniFile.h"
#include "TestMain.h"
#include "TestNumberText.h"

ZETRA_TEST_MAIN(TestNumberText, TestDateTimeText, TestIniFile)
