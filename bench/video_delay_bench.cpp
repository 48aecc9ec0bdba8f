// Video Delay clips on a started 1080p engine (llvmpipe under Xvfb): the
// six read-backs of the delay buffer that one rendered frame pays while a
// clip is read out, against the 40 ms frame budget of 25 fps (counter
// "budget_share" = time / 40 ms); then a whole 10 s save with the frames the
// output dropped meanwhile ("dropped" against "dropped_before", the same
// time without a save). Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_video_delay
#include "bench_main.h"
#include "engine/engine_devices.h"
#include "model/production_defaults.h"
#include "model/uuid.h"
#include "render/compositor.h"
#include "engine/engine.h"
#include "model/store.h"
#include "smoke_run.h"
#include "ui/tools/video_delay_saver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <memory>

namespace {

constexpr double kFrameBudgetMs = 40.0;
constexpr int kReadsPerFrame = 6;

kvn::ProductionState delayShow()
{
    kvn::ProductionState show = kvn::defaultProductionState();
    show.inputs.clear();
    kvn::InputState colour;
    colour.key = kvn::makeUuid();
    colour.type = "Colour";
    colour.title = "Red";
    colour.source.colour = "#FF0000";
    kvn::InputState delay;
    delay.key = kvn::makeUuid();
    delay.type = "VideoDelay";
    delay.title = "Delay";
    delay.source.delaySource = colour.key;
    delay.source.delaySeconds = 10;
    delay.source.resolution = "1920x1080";
    show.inputs = {delay, colour};
    show.active = delay.key;
    show.preview = colour.key;
    return show;
}

void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A started engine drawing at 1080p, so that the buffer holds 1080p pictures.
struct Rig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::string delayKey;
    bool start()
    {
        store.settings.display.outputSize = "1920x1080";
        store.settings.display.frameRate = "PAL 25p";
        store.state = delayShow();
        store.renumberInputs();
        delayKey = store.state.inputs[0].key;
        engine = std::make_unique<kvn::Engine>(store);
        std::string error;
        if (!engine->start(error)) {
            std::fprintf(stderr, "engine: %s\n", error.c_str());
            return false;
        }
        return true;
    }
    ~Rig()
    {
        kvn::stopVideoDelaySavers();
        if (engine)
            engine->shutdown();
    }
};
Rig* theRig = nullptr;

void BM_SixDelayReadBacks(benchmark::State& state)
{
    kvn::Compositor* compositor = theRig->engine->devices().compositor();
    const int count = compositor ? compositor->delayFrameCount(theRig->delayKey) : 0;
    if (count < kReadsPerFrame) {
        state.SkipWithError("the delay buffer did not fill");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kReadsPerFrame; ++i) {
            QImage picture = compositor->delayFrame(theRig->delayKey, n++ % count);
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
    state.counters["buffered"] = count;
}
BENCHMARK(BM_SixDelayReadBacks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TenSecondSave(benchmark::State& state)
{
    kvn::Engine& engine = *theRig->engine;
    for (auto _ : state) {
        const int before = engine.store().state.droppedFrames;
        pump(3000);
        const int idle = engine.store().state.droppedFrames - before;
        const int start = engine.store().state.droppedFrames;
        QElapsedTimer clock;
        clock.start();
        kvn::saveVideoDelayClip(engine, *engine.store().inputByKey(theRig->delayKey), 10000);
        while (kvn::videoDelayClipSaving(theRig->delayKey) && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["save_ms"] = double(clock.elapsed());
        state.counters["dropped"] = engine.store().state.droppedFrames - start;
        state.counters["dropped_3s_idle"] = idle;
    }
}
BENCHMARK(BM_TenSecondSave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Widgets: a finished save shows a toast.
    return kvn::bench::runBenchmarksIn<QApplication>(argc, argv, theRig, [] {
        auto rig = std::make_unique<Rig>();
        if (!rig->start())
            rig.reset();
        else
            pump(kvn::bench::smokeOr(11000, 1500));  // the buffer fills (enough for the reads in a smoke run)
        return rig;
    });
}
