// The PTZ module's hot paths: `kvn::ptzCommand` building and sending one
// VISCA over IP datagram to a loopback camera (a joystick held on a camera
// sends one per move), and one digital PTZ animation step with 16 inputs
// zooming and panning in a busy 100-input show, with the store patches a
// second that this makes at the 33 ms period. The engine is not started.
#include "core_bench_main.h"
#include "bench/busy_show.h"
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"
#include "remote/ptz/ptz.h"
#include "remote/ptz/ptz_internal.h"

#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_PtzCommand(benchmark::State& state)
{
    QUdpSocket camera;
    camera.bind(QHostAddress::LocalHost, 0);
    const int port = camera.localPort();
    bool left = true;
    for (auto _ : state) {
        kvn::ptzCommand("127.0.0.1", port, true, left ? "PTZMoveLeft" : "PTZMoveStop", 0.5, -1);
        left = !left;
    }
}
BENCHMARK(BM_PtzCommand)->Unit(benchmark::kMicrosecond);

void BM_DigitalTick16(benchmark::State& state)
{
    constexpr int kMoving = 16;
    kvn::Store store;
    store.state = kvn::bench::busyShow(100);
    store.renumberInputs();
    kvn::Engine engine(store);
    const auto start = [&] {
        for (int i = 0; i < kMoving; ++i) {
            kvn::InputState& input = store.state.inputs[std::size_t(i)];
            input.ptz = kvn::PtzState{};
            input.ptz->deviceType = "Virtual PTZ";  // digital whatever the input's kind
            input.positionMain = {};
            for (const char* name : {"PTZZoomIn", "PTZMoveLeft"}) {
                kvn::FunctionCall call = kvn::makeFunctionCall(name, input.key, "0.5");
                kvn::handlePtzFunction(engine, name, call);
            }
        }
    };
    start();
    long long patches = 0;
    long long steps = 0;
    for (auto _ : state) {
        const std::uint64_t before = store.revision();
        kvn::digitalTick();
        patches += (long long)(store.revision() - before);
        ++steps;
        if (store.state.inputs.front().positionMain.zoom >= 5) {
            state.PauseTiming();
            start();  // zoomed all the way: from the start again
            state.ResumeTiming();
        }
    }
    if (kvn::digitalMoving() != kMoving)
        state.SkipWithError("not every input moved");
    // The structural patches a step makes, as a rate at the 33 ms period.
    state.counters["patches_per_s"] = steps ? double(patches) / double(steps) * (1000.0 / 33) : 0;
    state.counters["moving"] = kMoving;
}
BENCHMARK(BM_DigitalTick16)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
