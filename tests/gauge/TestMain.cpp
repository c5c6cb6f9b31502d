/*
 * Names five gauge test classes to ZETRA_TEST_MAIN; the high-DPI test needs its own main and scale
 * factor.
 */
#include "tests/support/TestMain.h"

#include "tests/gauge/TestEvents.h"
#include "tests/gauge/TestGeometry.h"
#include "tests/gauge/TestPainting.h"
#include "tests/gauge/TestProperties.h"
#include "tests/gauge/TestText.h"

ZETRA_TEST_MAIN(TestAnalogMeterGeometry, TestAnalogMeterProperties, TestAnalogMeterEvents,
                TestAnalogMeterPainting, TestAnalogMeterText)
