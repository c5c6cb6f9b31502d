#include "app/Application.h"
#include "tests/support/TestMain.h"
#include "tests/wrenchview/TestWrenchCheckEnding.h"
#include "tests/wrenchview/TestWrenchCheckTexts.h"
#include "tests/wrenchview/TestWrenchCheckWindow.h"

int main(int argc, char** argv)
{
    ZetraApplication app(argc, argv);
    return runTestClasses<TestWrenchCheckWindow, TestWrenchCheckTexts, TestWrenchCheckEnding>(argc, argv);
}
