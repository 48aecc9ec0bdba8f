#pragma once
// The main of the benchmark programs that need a GUI application: an OpenGL
// 3.3 core default surface, then the rig the benchmarks share, made inside
// the application's lifetime and destroyed before it ends.
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <benchmark/benchmark.h>
#include <memory>

namespace kvn::bench {

// Runs the benchmarks inside an application of type App (QApplication for
// widgets). `makeRig` returns a pointer-like owner (or null when the rig
// could not be made: the program then fails); `theRig` is set to it while
// the benchmarks run.
template <class App, class Rig, class MakeRig>
int runBenchmarksIn(int argc, char** argv, Rig*& theRig, MakeRig makeRig)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    App app(argc, argv);
    auto rig = makeRig();
    if (!rig)
        return 1;
    theRig = &*rig;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theRig = nullptr;
    rig.reset();
    return 0;
}

// The same in a QGuiApplication.
template <class Rig, class MakeRig> int runGuiBenchmarks(int argc, char** argv, Rig*& theRig, MakeRig makeRig)
{
    return runBenchmarksIn<QGuiApplication>(argc, argv, theRig, makeRig);
}

}  // namespace kvn::bench
