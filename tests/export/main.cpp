#include "tests/export/TestJournalExport.h"
#include "tests/support/TestMain.h"
#include "tests/export/TestXlsxServer.h"

ZETRA_TEST_MAIN(TestJournalExport, TestXlsxServer)
