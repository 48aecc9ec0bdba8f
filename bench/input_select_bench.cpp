// The Add Input dialog's opening cost: constructing the dialog with its kind
// list and the Video page it opens on (recent paths read, check boxes made)
// against the floor of an empty window of the kit at the same size. Needs an
// X display: xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_input_select
#include "engine/engine.h"
#include "model/store.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/windows/window.h"

#include <QSettings>
#include <benchmark/benchmark.h>

namespace {

kvn::Engine& benchEngine()
{
    static kvn::Store store;
    static kvn::Engine engine(store);  // not started: the dialog only reads the show
    return engine;
}

void BM_InputSelectWithVideoPage(benchmark::State& state)
{
    // A full recent list of paths that do not exist: each is asked of the disk.
    QStringList recent;
    for (int i = 0; i < 20; ++i)
        recent << QStringLiteral("/nowhere/clip%1.mp4").arg(i);
    QSettings().setValue("recent/video", recent);
    kvn::Engine& engine = benchEngine();
    for (auto _ : state) {
        kvn::InputSelect dialog(engine, QStringLiteral("Video"), {});
        benchmark::DoNotOptimize(dialog.pages.size());
    }
    QSettings().remove("recent/video");
}
BENCHMARK(BM_InputSelectWithVideoPage)->Unit(benchmark::kMicrosecond);

// The floor: the kit's window with its footer, nothing in it.
void BM_FloorEmptyWindow(benchmark::State& state)
{
    for (auto _ : state) {
        kvn::Window window(QStringLiteral("Input Select"), 1080, 660, nullptr, false);
        benchmark::DoNotOptimize(window.body);
    }
}
BENCHMARK(BM_FloorEmptyWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
