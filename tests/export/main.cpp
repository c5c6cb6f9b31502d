/*
 * Hands both export test classes to one shared test entry point.
 */
#include "tests/export/TestJournalExport.h"
#include "tests/export/TestXlsxServer.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestJournalExport, TestXlsxServer)
