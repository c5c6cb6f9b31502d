#include "app/Application.h"
#include "tests/app/TestApplication.h"
#include "tests/support/TestMain.h"
#include "tests/app/TestSupervision.h"

int main(int argc, char** argv)
{
    ZetraApplication app(argc, argv);
    return runTestClasses<TestApplication, TestSupervision>(argc, argv);
}
