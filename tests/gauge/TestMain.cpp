#include "TestMain.h"

#include "TestEvents.h"
#include "TestGeometry.h"
#include "TestPainting.h"
#include "TestProperties.h"
#include "TestText.h"

ZETRA_TEST_MAIN(TestAnalogMeterGeometry, TestAnalogMeterProperties, TestAnalogMeterEvents,
                TestAnalogMeterPainting, TestAnalogMeterText)
