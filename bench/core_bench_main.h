#pragma once
// The main of the benchmark programs that need only a core application.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace kvn::bench {

inline int runCoreBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace kvn::bench
