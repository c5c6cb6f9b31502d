#include "Application.h"
#include "TestFaults.h"
#include "TestLongRun.h"
#include "TestMain.h"

int main(int argc, char** argv)
{
    ZetraApplication app(argc, argv);
    return runTestClasses<TestFaults, TestLongRun>(argc, argv);
}
