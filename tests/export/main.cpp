#include "TestJournalExport.h"
#include "TestMain.h"
#include "TestXlsxServer.h"

ZETRA_TEST_MAIN(TestJournalExport, TestXlsxServer)
