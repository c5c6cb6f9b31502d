/*
 * Runs the report test classes in one program; a new class needs its include and a place in the
 * list.
 */
#include "tests/report/TestJournalReport.h"
#include "tests/report/TestNumberPattern.h"
#include "tests/report/TestReportEngine.h"
#include "tests/report/TestReportOutput.h"
#include "tests/report/TestTemplateReader.h"
#include "tests/support/TestMain.h"

ZETRA_TEST_MAIN(TestNumberPattern, TestTemplateReader, TestReportEngine, TestJournalReport, TestReportOutput)
