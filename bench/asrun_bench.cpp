// The as-run log's costs: a capture when nothing changed (every frame), an
// append with the daily CSV write (every event), and each export over a
// full log of 100000 events holding 10000 program cuts and a take that
// recorded every input. Floors: capture < 20 us, append < 1 ms, each
// export < 200 ms.
#include "core_bench_main.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/insight/asrun_log.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

constexpr double kStart = 1772366400000.0;
constexpr int kInputs = 20;

// One set-up shared by all benchmarks. Two logs watch the same store: the capture and append loops
// grow one of them, while the other keeps a fixed content, so the export times do not depend on
// how many appends ran before. The environment's lambdas hold this object's address, so a Rig must
// stay where it was made. The logs are declared last and are therefore destroyed before the store,
// folder and clock they refer to.
struct Rig {
    kvn::Store store;
    QTemporaryDir folder;
    double clock = kStart;
    std::string stats;
    kvn::asrun::Log log;      // capture and append
    kvn::asrun::Log exports;  // the full log the exports read
    bool filled = false;

    Rig()
    {
        // The show has to be complete before the first capture below: that is where the logs meet
        // the active input and the running multicorder.
        store.patch(
            [](kvn::ProductionState& show) {
                show.inputs.clear();
                for (int i = 0; i < kInputs; ++i) {
                    kvn::InputState input;
                    input.key = "key-" + std::to_string(i);
                    input.title = "Camera " + std::to_string(i + 1);
                    input.number = i + 1;
                    show.inputs.push_back(input);
                }
                show.active = "key-0";
                show.outputsStatus.multiCorder = true;
            },
            true);
        // One session per input, so the take covers all twenty; the source text is the number
        // followed by the title, such as "3 Camera 3".
        kvn::Json sessions = kvn::Json::array();
        for (int i = 0; i < kInputs; ++i)
            sessions.push_back({{"kind", "multicorder"},
                                {"file", "/rec/Camera " + std::to_string(i + 1) + ".mkv"},
                                {"source", std::to_string(i + 1) + " Camera " + std::to_string(i + 1)},
                                {"durationMs", 0}});
        stats = sessions.dump();
        kvn::asrun::LogEnv env;
        env.store = &store;
        // The logs read this settable clock instead of the real one, so the loops decide how much
        // time passes between two calls.
        env.now = [this] { return clock; };
        env.frameRate = [] { return 25.0; };
        env.outputStats = [this] { return stats; };
        env.dataFolder = [this] { return folder.path(); };
        log.attach(env);
        exports.attach(env);
        // Off during the set-up; BM_AppendWithDailyCsv turns it on for its own loop and off again
        // afterwards.
        kvn::setSettingsExt(store, "asrun", kvn::Json{{"dailyCsv", false}});
        log.start();
        exports.start();
        // One frame at the 25 frames per second reported above: 1000 / 25 = 40 ms.
        clock += 40;
        log.capture();
        exports.capture();  // the take starts
    }

    // 100000 events over 10000 s: every tenth a program cut, the rest markers.
    void fill()
    {
        // Stops three short of the limit, leaving room for events the log already holds. With a
        // limit of 100000, i runs from 0 to 99996, and the multiples of ten among them are exactly
        // 10000 cuts.
        for (int i = 0; i < int(kvn::asrun::kMaxEvents) - 3; ++i) {
            kvn::asrun::Event e;
            e.time = kStart + 1000.0 + i * 100.0;
            if (i % 10 == 0) {
                e.kind = kvn::asrun::EventKind::Program;
                e.event = "Program";
                // Starts at key-1 because key-0 is already active, then goes round: i = 180 gives
                // key-19, i = 190 gives key-0. Two cuts in a row therefore never name the same
                // input.
                kvn::asrun::fillInput(store, e, "key-" + std::to_string((i / 10 + 1) % kInputs));
                // Cuts alternate in kind: i = 0 is a 500 ms fade, i = 10 a hard cut, i = 20 a fade
                // again.
                e.effect = i % 20 == 0 ? "Fade" : "Cut";
                e.transitionMs = i % 20 == 0 ? 500 : 0;
            } else {
                e.kind = kvn::asrun::EventKind::Marker;
                e.event = "Marker";
                e.details = "marker " + std::to_string(i);
            }
            exports.append(e);
        }
        // Set to a fixed time, whatever the earlier loops added to the clock. The last event lies
        // 400 ms before it, so a range that ends at the clock takes in every event.
        clock = kStart + 1000.0 + 1e7;
    }
};

Rig* rig = nullptr;

// Built on first use, which each benchmark does ahead of its timed loop. The library may call a
// benchmark function several times to settle the iteration count, and all these calls share the
// one rig.
Rig& theRig()
{
    if (!rig)
        rig = new Rig;
    return *rig;
}

void BM_CaptureUnchanged(benchmark::State& state)
{
    Rig& r = theRig();
    for (auto _ : state) {
        r.clock += 40;
        r.log.capture();
    }
}
BENCHMARK(BM_CaptureUnchanged);

void BM_AppendWithDailyCsv(benchmark::State& state)
{
    Rig& r = theRig();
    kvn::setSettingsExt(r.store, "asrun", kvn::Json{{"dailyCsv", true}});
    kvn::asrun::Event e;
    e.kind = kvn::asrun::EventKind::Marker;
    e.event = "Marker";
    // The comma makes the CSV field need quotes, so the quoting is part of the measured cost.
    e.details = "a marker, with a comma";
    for (auto _ : state) {
        r.clock += 1;
        e.time = r.clock;
        r.log.append(e);
    }
    kvn::setSettingsExt(r.store, "asrun", kvn::Json{{"dailyCsv", false}});
}
BENCHMARK(BM_AppendWithDailyCsv);

template <class Export>
void exportBench(benchmark::State& state, Export run)
{
    Rig& r = theRig();
    // Filled once only: the five exports and the library's repeated calls all come through here,
    // and a second fill would append the same events again.
    if (!r.filled) {
        r.fill();
        r.filled = true;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = run(r.exports);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // Worked out after the loop, so outside the timing; they show whether the log had the intended
    // size.
    state.counters["bytes"] = double(bytes);
    state.counters["events"] = double(r.exports.events().size());
    state.counters["cuts"] = double(r.exports.cuts(r.exports.sessionStart(), r.clock).size());
}

void BM_ExportCsv(benchmark::State& state)
{
    exportBench(state, [](const kvn::asrun::Log& log) { return log.exportCsv(); });
}
void BM_ExportEdl(benchmark::State& state)
{
    exportBench(state, [](const kvn::asrun::Log& log) { return log.exportEdl(kvn::asrun::RangeKind::WholeSession); });
}
void BM_ExportFcpxml(benchmark::State& state)
{
    exportBench(state,
                [](const kvn::asrun::Log& log) { return log.exportFcpxml(kvn::asrun::RangeKind::WholeSession); });
}
void BM_ExportChapters(benchmark::State& state)
{
    exportBench(state, [](const kvn::asrun::Log& log) {
        return log.exportChapters(kvn::asrun::RangeKind::WholeSession, true);
    });
}
void BM_ExportScreenTime(benchmark::State& state)
{
    exportBench(state,
                [](const kvn::asrun::Log& log) { return log.exportScreenTime(kvn::asrun::RangeKind::WholeSession); });
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportEdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFcpxml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportChapters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportScreenTime)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const int result = kvn::bench::runCoreBenchmarks(argc, argv);
    // Removes the temporary folder along with the rig. If a filter left out every benchmark the
    // pointer is still null, and the delete does nothing.
    delete rig;
    return result;
}
