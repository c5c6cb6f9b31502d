#pragma once

#include <QApplication>
#include <QTest>

// One test executable per source folder runs several test classes in turn.
template <typename Test>
int runTestClass(int argc, char** argv)
{
    Test t;
    return QTest::qExec(&t, argc, argv);
}

template <typename... Tests>
int runTestClasses(int argc, char** argv)
{
    int status = 0;
    ((status |= runTestClass<Tests>(argc, argv)), ...);
    return status;
}

#define ZETRA_TEST_MAIN(...)                                                                             \
    int main(int argc, char** argv)                                                                     \
    {                                                                                                   \
        QApplication app(argc, argv);                                                                   \
        return runTestClasses<__VA_ARGS__>(argc, argv);                                                 \
    }
