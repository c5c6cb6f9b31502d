#include "TestJournalReport.h"
#include "TestMain.h"
#include "TestNumberPattern.h"
#include "TestReportEngine.h"
#include "TestReportOutput.h"
#include "TestTemplateReader.h"

ZETRA_TEST_MAIN(TestNumberPattern, TestTemplateReader, TestReportEngine, TestJournalReport, TestReportOutput)
