#include "tests/results/TestCheckStore.h"
#include "tests/results/TestPlantUpload.h"
#include "tests/results/TestResultsStore.h"
#include "tests/results/TestStoreOpening.h"
#include "tests/results/TestWriterQueue.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestResultsStore, TestCheckStore, TestPlantUpload, TestStoreOpening, TestWriterQueue)
