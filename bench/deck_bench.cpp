// The web deck's documents of a large deck (20 pages of 4 × 8 buttons, each
// with a label naming an input, a tally and a lit state) over a 40-input
// show: /deck/state, which every open page fetches three times a second,
// and /deck/config, beside serialising the same state document with the
// JSON library alone (the floor: no evaluation); and the whole /api/kavren
// document with this deck, in the steady state (the deck's configuration
// read from its cache) and after every deck change (built, written and read
// again, as every request did before the cache).
#include "core_bench_main.h"
#include "bench/busy_show.h"
#include "model/store.h"
#include "remote/deck/deck.h"
#include "remote/deck/deck_route.h"
#include "remote/state_json.h"
#include "app/http_routes.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace {

struct DeckRig {
    kvn::Store store;
    kvn::Deck deck;
    std::set<std::string> program;
    std::set<std::string> preview;

    DeckRig()
    {
        store.setSettingsSaveDelay(600000);
        store.state = kvn::bench::busyShow(40);
        store.renumberInputs();
        program = {store.state.inputs[0].key};
        preview = {store.state.inputs[1].key};
        deck.init({.store = &store,
                   .resolveInput = [this](const std::string& reference) -> const kvn::InputState* {
                       return store.findInput(reference);
                   },
                   .onProgram = [this](const std::string& key) { return program.contains(key); },
                   .onPreview = [this](const std::string& key) { return preview.contains(key); }});
        deck.config.pages.clear();
        for (int p = 0; p < 20; ++p) {
            kvn::DeckPage page;
            page.name = "Page " + std::to_string(p + 1);
            page.rows = 4;
            page.cols = 8;
            for (int b = 0; b < 32; ++b) {
                kvn::DeckButton button =
                    kvn::makeDeckButton("{number}\n{title}", "PreviewInput", std::to_string(b % 40 + 1), "#1A3C75",
                                        b % 2 ? "InputProgram" : "InputAudio");
                button.tally = std::to_string(b % 40 + 1);
                page.buttons.push_back(button);
            }
            deck.config.pages.push_back(page);
        }
        deck.commit();
    }
};

const kvn::HttpRequest kState{.method = "GET", .path = "/deck/state", .query = {}};
const kvn::HttpRequest kConfig{.method = "GET", .path = "/deck/config", .query = {}};

void BM_DeckState20Pages(benchmark::State& state)
{
    DeckRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::deckRoute(rig.deck, {}, kState));
}
BENCHMARK(BM_DeckState20Pages)->Unit(benchmark::kMicrosecond);

// The floor: the same document, already built, serialised.
void BM_DeckStateJsonAlone(benchmark::State& state)
{
    DeckRig rig;
    const kvn::Json document = rig.deck.stateJson(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.dump());
}
BENCHMARK(BM_DeckStateJsonAlone)->Unit(benchmark::kMicrosecond);

void BM_DeckConfig20Pages(benchmark::State& state)
{
    DeckRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::deckRoute(rig.deck, {}, kConfig));
}
BENCHMARK(BM_DeckConfig20Pages)->Unit(benchmark::kMicrosecond);

// The deck's route in the program's registry, over the rig's deck.
DeckRig& routedRig()
{
    static DeckRig* rig = [] {
        auto* made = new DeckRig;
        kvn::registerHttpRoute("deck", [made](const kvn::HttpRequest& request) {
            return kvn::deckRoute(made->deck, {}, request);
        });
        return made;
    }();
    return *rig;
}

void BM_ApiKavrenDeckCached(benchmark::State& state)
{
    routedRig();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::net::stateJson());
}
BENCHMARK(BM_ApiKavrenDeckCached)->Unit(benchmark::kMicrosecond);

void BM_ApiKavrenDeckChanged(benchmark::State& state)
{
    DeckRig& rig = routedRig();
    for (auto _ : state) {
        ++rig.deck.rev;
        benchmark::DoNotOptimize(kvn::net::stateJson());
    }
}
BENCHMARK(BM_ApiKavrenDeckChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
