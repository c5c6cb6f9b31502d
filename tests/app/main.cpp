#include "Application.h"
#include "TestApplication.h"
#include "TestMain.h"
#include "TestSupervision.h"

int main(int argc, char** argv)
{
    ZetraApplication app(argc, argv);
    return runTestClasses<TestApplication, TestSupervision>(argc, argv);
}
