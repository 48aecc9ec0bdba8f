// What the reads of the state cost the GUI thread: publishing the state
// the servers answer from, once per change of the show (a copy of what the
// documents read), beside what one /api request cost it when each request
// had the GUI thread write the XML state (the document but for the Lists'
// items, whose texts are kept per revision). Shows of 12 and 500 inputs and
// one of a List of 165,000 items; and, for the servers' threads, writing
// the document from the published state.
#include "model/app_settings.h"
#include "model/input_defaults.h"
#include "model/production_defaults.h"
#include "remote/api_backend.h"
#include "remote/state_publisher.h"
#include "remote/state_snapshot.h"
#include "remote/state_xml.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace kvn;

// `count` inputs with what the documents write at length: sound, a layer
// in use, title fields and a short list; or (`listItems`) one List of that
// many files.
ProductionState benchShow(int count, int listItems)
{
    static const char* const types[] = {"Camera", "Video", "Title", "List", "NDI", "Mix", "AudioInput", "Colour"};
    ProductionState show = defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < count; ++i) {
        InputState input = makeInput(listItems ? "List" : types[i % 8], {}, "Input & title " + std::to_string(i + 1),
                                     {}, show.inputs, {}, i + 1);
        input.hasAudio = true;
        input.layers[0].input = show.inputs.empty() ? input.key : show.inputs.back().key;
        input.gt.emplace().fields.resize(2);
        input.gt->fields[0].name = "Headline";
        input.gt->fields[0].value = "Score 2 - 1";
        ListItems::Vector& items = input.list.emplace().items.edit();
        for (int n = 0; n < (listItems ? listItems : 2); ++n) {
            char path[64];
            std::snprintf(path, sizeof path, "C:\\Clips\\Season 4\\clip %06d.mp4", n);
            items.push_back({.path = path, .enabled = true, .title = {}});
        }
        show.inputs.push_back(std::move(input));
    }
    show.active = show.inputs.front().key;
    show.preview = show.inputs.back().key;
    return show;
}

ProductionState showFor(const benchmark::State& state)
{
    return state.range(0) > 1 ? benchShow(int(state.range(0)), 0) : benchShow(1, 165000);
}

// The program's backend over `show`: its serial moves by `moved`, as the
// store's does on every change.
struct Backend {
    explicit Backend(ProductionState s) : show(std::move(s))
    {
        net::ApiBackend backend;
        backend.show = [this]() -> const ProductionState& { return show; };
        backend.settings = [this]() -> const AppSettings& { return settings; };
        backend.tally = [this] { return std::string(show.inputs.size(), '0'); };
        backend.meters = {.input = [](const std::string&) { return net::MeterLevels{0.25, 0.5}; },
                          .bus = [](AudioBusId) { return net::MeterLevels{0.25, 0.5}; }};
        backend.tickMeters = [meters = backend.meters] { return meters; };
        backend.serial = [this] { return serial; };
        backend.watch = [](QObject*, std::function<void()>, std::function<void()>) {};
        net::setApiBackend(backend);
    }
    ~Backend() { net::setApiBackend({}); }

    ProductionState show;
    AppSettings settings;
    std::uint64_t serial = 0;
};

// One publish after one change of the show: what the GUI thread does once
// per change (the frame clock announces the values it moves 15 times a
// second), whatever number of requests read it.
void BM_PublishPerChange(benchmark::State& state)
{
    Backend program(showFor(state));
    const net::StateReader reader;
    net::publishedState()->xml().join();  // the List's text made once, as the first request does
    for (auto _ : state) {
        ++program.serial;
        program.show.inputs[0].position += 40;
        net::publishState();
    }
}
BENCHMARK(BM_PublishPerChange)->Arg(12)->Arg(500)->Arg(1)->Unit(benchmark::kMicrosecond);

// One /api request as the GUI thread answered it before: the document
// written there (the Lists' items joined in beside it).
void BM_RequestOnGuiBefore(benchmark::State& state)
{
    Backend program(showFor(state));
    net::stateXmlText().join();
    for (auto _ : state)
        benchmark::DoNotOptimize(net::stateXmlText());
}
BENCHMARK(BM_RequestOnGuiBefore)->Arg(12)->Arg(500)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same request now, on a server's thread: the document written from the
// published state.
void BM_RequestBesideGui(benchmark::State& state)
{
    Backend program(showFor(state));
    const net::StateReader reader;
    const auto published = net::publishedState();
    published->xml().join();
    for (auto _ : state)
        benchmark::DoNotOptimize(published->xml().pieces());
}
BENCHMARK(BM_RequestBesideGui)->Arg(12)->Arg(500)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
