/*
 * Runs both endurance classes under an application object, built first because widgets need one.
 */
#include "app/Application.h"
#include "tests/endurance/TestFaults.h"
#include "tests/endurance/TestLongRun.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv)
{
    ZetraApplication app(argc, argv);
    return runTestClasses<TestFaults, TestLongRun>(argc, argv);
}
