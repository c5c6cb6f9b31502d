/*
 * Hands five test classes to ZETRA_TEST_MAIN; a new one needs its include and a place there.
 */
#include "tests/common/TestDateTimeText.h"
#include "tests/common/TestErrorReporter.h"
#include "tests/common/TestIdentifiers.h"
#include "tests/common/TestIniFile.h"
#include "tests/common/TestNumberText.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestNumberText, TestDateTimeText, TestIniFile, TestErrorReporter, TestIdentifiers)
