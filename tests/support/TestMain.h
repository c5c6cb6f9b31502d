#pragma once

#include <QApplication>
#include <QTest>

// One test executable per source folder runs several test classes in turn.
template <typename... Tests>
int runTestClasses(int argc, char** argv)
{
    int status = 0;
    (
        [&] {
            Tests t;
            status |= QTest::qExec(&t, argc, argv);
        }(),
        ...);
    return status;
}

#define ZETRA_TEST_MAIN(...)                                                                             \
    int main(int argc, char** argv)                                                                     \
    {                                                                                                   \
        QApplication app(argc, argv);                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                        \
        return runTestClasses<__VA_ARGS__>(argc, argv);                                                 \
    }
