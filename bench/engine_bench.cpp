// The production engine's frame tick with 100 inputs: everything the GUI
// thread does per frame (source ticks, playback mirroring, the plan and the
// snapshot of every input, the hand-over to the render thread, meters,
// alerts), with the compositor drawing on its own thread at a small size so
// that rendering stays out of the figure. Pictures are shared, never copied.
// Then the tick with eight playing 720p Video inputs beside the same show
// with eight still pictures of that size: the median and the longest tick (a
// tick that waited on a decoder's lock shows as a long one), and the media
// show's median as a ratio to the stills'. The clip is made with ffmpeg at
// the start. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_engine
#include "bench_main.h"
#include "engine/frame_pacer.h"
#include "engine/render_planner.h"
#include "render/render_plan.h"
#include "model/production_defaults.h"
#include "model/uuid.h"
#include "started_engine.h"

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kInputs = 100;

// A show of `count` inputs: colour inputs (each with a running source and a
// 1080p picture) and every tenth a virtual copy of the one before it.
kvn::ProductionState colourShow(int count)
{
    kvn::ProductionState show = kvn::defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < count; ++i) {
        kvn::InputState input;
        input.key = kvn::makeUuid();
        input.type = "Colour";
        input.title = "Input " + std::to_string(i + 1);
        input.source.colour = i % 2 ? "#204080" : "#802040";
        input.width = 1920;
        input.height = 1080;
        if (i % 10 == 9)
            input.virtualOf = show.inputs.back().key;
        show.inputs.push_back(std::move(input));
    }
    show.active = show.inputs[0].key;
    show.preview = show.inputs[1].key;
    return show;
}

enum class Show { Colours, Media, Stills };
constexpr int kPlayers = 8;

// One started engine at a time, made afresh for another show.
struct Rig {
    QTemporaryDir folder;
    std::unique_ptr<kvn::bench::StartedEngine> started;
    Show running = Show::Colours;
    std::map<Show, double> medianUs;

    QString clip() const { return folder.filePath(QStringLiteral("clip.mp4")); }
    QString still() const { return folder.filePath(QStringLiteral("still.png")); }

    bool prepare()
    {
        const std::string command = "ffmpeg -nostdin -v error -f lavfi -i testsrc2=s=1280x720:r=25:d=10 "
                                    "-c:v libx264 -preset ultrafast -g 50 -pix_fmt yuv420p -y '" +
                                    clip().toStdString() + "'";
        QImage image(1280, 720, QImage::Format_RGB32);
        image.fill(0x204080);
        if (std::system(command.c_str()) != 0 || !image.save(still()))
            return false;
        use(Show::Colours);
        return true;
    }

    kvn::Engine& use(Show show)
    {
        if (started && running == show)
            return *started->engine;
        started.reset();
        running = show;
        started = std::make_unique<kvn::bench::StartedEngine>(show == Show::Colours ? colourShow(kInputs)
                                                                                     : playerShow(show));
        return *started->engine;
    }

    // Eight looping, playing inputs on the clip, or on the still picture.
    kvn::ProductionState playerShow(Show show) const
    {
        kvn::ProductionState state = kvn::defaultProductionState();
        state.inputs.clear();
        for (int i = 0; i < kPlayers; ++i) {
            kvn::InputState input;
            input.key = kvn::makeUuid();
            input.type = show == Show::Media ? "Video" : "Image";
            input.title = "Input " + std::to_string(i + 1);
            input.source.path = (show == Show::Media ? clip() : still()).toStdString();
            input.loop = true;
            input.state = "Running";
            state.inputs.push_back(std::move(input));
        }
        state.active = state.inputs[0].key;
        state.preview = state.inputs[1].key;
        return state;
    }
};
Rig* theRig = nullptr;  // made in main


void BM_Tick100Inputs(benchmark::State& state)
{
    kvn::Engine& engine = theRig->use(Show::Colours);
    double now = engine.pacer().nowMs();
    for (auto _ : state) {
        now += 20;
        engine.tick(now);
    }
    state.counters["inputs"] = kInputs;
    state.counters["per_input"] = benchmark::Counter(double(state.iterations()) * kInputs,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tick100Inputs)->Unit(benchmark::kMicrosecond);

// The plan and the snapshot alone, the tick's largest part.
void BM_FramePlan100Inputs(benchmark::State& state)
{
    kvn::Engine& engine = theRig->use(Show::Colours);
    for (auto _ : state) {
        kvn::RenderPlan plan = engine.planner().makeFramePlan();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["per_input"] = benchmark::Counter(double(state.iterations()) * kInputs,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePlan100Inputs)->Unit(benchmark::kMicrosecond);

void playerTicks(benchmark::State& state, Show show)
{
    kvn::Engine& engine = theRig->use(show);
    double now = engine.pacer().nowMs();
    // The players open and fill their queues before the figures start.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         std::chrono::steady_clock::now() < until;)
        engine.tick(now += 20);
    std::vector<double> ticks;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.tick(now += 20);
        ticks.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ticks.begin(), ticks.end());
    const double median = ticks[ticks.size() / 2];
    theRig->medianUs[show] = median;
    state.counters["median_us"] = median;
    state.counters["max_us"] = ticks.back();
    state.counters["over_5ms"] = double(std::count_if(ticks.begin(), ticks.end(), [](double t) { return t > 5000; }));
    if (show == Show::Media && theRig->medianUs.count(Show::Stills))
        state.counters["median_ratio"] = median / theRig->medianUs[Show::Stills];
}

void BM_Tick8Stills(benchmark::State& state) { playerTicks(state, Show::Stills); }
void BM_Tick8Media(benchmark::State& state) { playerTicks(state, Show::Media); }
BENCHMARK(BM_Tick8Stills)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_Tick8Media)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, theRig, [] {
        auto made = std::make_unique<Rig>();
        return made->prepare() ? std::move(made) : nullptr;
    });
}
