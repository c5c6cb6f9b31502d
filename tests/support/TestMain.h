#pragma once

#include <QApplication>
#include <QTest>
#include <cstring>

// One test executable per source folder runs several test classes in turn. A first argument that
// names one of the classes runs only that class, with the arguments after it:
//   test_station TestJournal deleteLast
template <typename Test> int runTestClass(int argc, char** argv, const char* only)
{
    Test t;
    if (only && std::strcmp(only, t.metaObject()->className()) != 0)
        return 0;
    if (!only)
        return QTest::qExec(&t, argc, argv);
    // Drop the class name and keep the program name.
    QStringList args = QCoreApplication::arguments();
    args.removeAt(1);
    return QTest::qExec(&t, args);
}

template <typename... Tests> int runTestClasses(int argc, char** argv)
{
    const char* only = nullptr;
    if (argc > 1) {
        const char* names[] = {Tests::staticMetaObject.className()...};
        for (const char* n : names)
            if (std::strcmp(argv[1], n) == 0)
                only = argv[1];
    }
    int status = 0;
    ((status |= runTestClass<Tests>(argc, argv, only)), ...);
    return status;
}

#define ZETRA_TEST_MAIN(...)                                                                                 \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QApplication app(argc, argv);                                                                        \
        return runTestClasses<__VA_ARGS__>(argc, argv);                                                      \
    }
