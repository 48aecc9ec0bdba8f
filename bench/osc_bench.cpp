// OSC decoding against liblo's lo_message_deserialise on the same datagrams
// (aim: 200k datagrams a second or more), and the state evaluation of a
// feedback tick on a 200-input show (aim: under 2 ms): the messages built,
// encoded and compared with the last sent, as flushState does before it
// writes anything.
#include "core_bench_main.h"
#include "bench/busy_show.h"
#include "engine/engine.h"
#include "model/store.h"
#include "remote/osc/osc_server.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>

namespace {

// A controller's traffic: a fader move, a mute, a function with a text, a
// two-message bundle.
std::vector<std::string> datagrams()
{
    using kvn::OscArg;
    std::vector<std::string> out{
        kvn::osc::encodeMessage({"/kvn/input/12/volume", {OscArg{'f', 0, 0.75, {}}}}),
        kvn::osc::encodeMessage({"/kvn/input/3/mute", {OscArg{'i', 1, 0, {}}}}),
        kvn::osc::encodeMessage({"/kvn/function/SetText",
                                 {OscArg{'s', 0, 0, "Title"}, OscArg{'s', 0, 0, "SelectedName=Headline.Text"},
                                  OscArg{'s', 0, 0, "Value=Breaking news"}}}),
    };
    return out;
}

void BM_OscDecode(benchmark::State& state)
{
    const auto packets = datagrams();
    std::vector<kvn::OscTimedMessage> messages;
    for (auto _ : state) {
        for (const std::string& p : packets) {
            messages.clear();
            kvn::osc::parsePacket(p.data(), p.size(), messages);
            benchmark::DoNotOptimize(messages.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(packets.size()));
}
BENCHMARK(BM_OscDecode);

void BM_LibloDeserialise(benchmark::State& state)
{
    auto packets = datagrams();
    for (auto _ : state) {
        for (std::string& p : packets) {
            int result = 0;
            lo_message m = lo_message_deserialise(p.data(), p.size(), &result);
            benchmark::DoNotOptimize(m);
            lo_message_free(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(packets.size()));
}
BENCHMARK(BM_LibloDeserialise);

void BM_FeedbackTick200(benchmark::State& state)
{
    kvn::Store::instance().state = kvn::bench::busyShow(200);
    kvn::Engine::instance();
    kvn::OscServer& server = kvn::OscServer::instance();
    std::map<std::string, std::string> last;
    for (auto _ : state) {
        std::size_t changed = 0;
        for (const kvn::OscMessage& m : server.stateMessages()) {
            std::string packet = kvn::osc::encodeMessage(m);
            std::string& was = last[m.address];
            if (was != packet) {
                was = std::move(packet);
                ++changed;
            }
        }
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_FeedbackTick200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
