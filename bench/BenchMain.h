#pragma once

#include "common/MemoryTuning.h"

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

// The main() of a benchmark program over the application object it needs (QCoreApplication, or
// QApplication for widgets, on the offscreen platform unless another one is asked for), with memory
// handled as the program handles it.
template <class Application> int runBenchmarks(int argc, char** argv)
{
    keepLargeBlocksForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
