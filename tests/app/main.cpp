/*
 * Runs the listed test classes in one process, under a single application object and with a screen
 * large enough for the main window.
 */
#include "app/Application.h"
#include "tests/app/TestApplication.h"
#include "tests/app/TestArchiveWindows.h"
#include "tests/app/TestMainWindow.h"
#include "tests/app/TestSingleInstance.h"
#include "tests/app/TestSupervision.h"
#include "tests/app/TestWindowPlacement.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv)
{
    // The offscreen platform's own screen is narrower than the designed window.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZETRA_TEST_SCREEN);
    // Qt reads QT_QPA_PLATFORM while the application object is constructed, so the variable must
    // be set before this.
    ZetraApplication app(argc, argv);
    return runTestClasses<TestApplication, TestSupervision, TestWindowPlacement, TestMainWindow,
                          TestArchiveWindows, TestSingleInstance>(argc, argv);
}
