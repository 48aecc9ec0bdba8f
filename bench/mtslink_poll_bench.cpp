// The MTS Link participant poll on the GUI thread: 1,000 conference
// entries and 100 screen shares merged into the participant list, and the
// stream targets resolved over them (1,000 wanted cameras, 8 pinned, the
// slots handed to their owners), beside the floor of parsing the same two
// answers alone (which every poll must do). The aim is 2 ms for the whole.
#include "meetings/mtslink/mtslink_client.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {

// Stands where the media connection would: a peer id and eight slots.
struct MtsLinkProbe {
    static void connected(MtsLink& client)
    {
        client.state_ = "connected";
        client.mediaUp_ = true;
        client.mediaPeerId_ = "peer-1";
        for (int i = 0; i < 8; ++i) {
            MtsLink::Slot slot;
            slot.mid = std::to_string(i + 3);
            slot.stream = "stream-" + std::to_string(i * 3 + 1);
            client.slots_.push_back(slot);
        }
    }
    static void merge(MtsLink& client, Roster roster)
    {
        client.participants = std::move(roster.participants);
        client.streamOwners_ = std::move(roster.streamOwners);
        client.applyTargets();
    }
};

}  // namespace kvn::mtslink

namespace {

using namespace kvn;

std::string conferencesText()
{
    Json list = Json::array();
    for (int i = 0; i < 1000; ++i)
        list.push_back({{"user", {{"id", 100000 + i}, {"nickname", "Guest " + std::to_string(i)}}},
                        {"publicKey", "stream-" + std::to_string(i)},
                        {"typeMedia", "conference"},
                        {"hasStream", i % 7 != 0},
                        {"hasVideo", i % 3 != 0},
                        {"hasAudio", true}});
    return list.dump();
}

std::string screensText()
{
    Json list = Json::array();
    for (int i = 0; i < 100; ++i)
        list.push_back({{"user", {{"id", 100000 + i * 10}}}, {"publicKey", "screen-" + std::to_string(i)},
                        {"typeMedia", "screensharing"}});
    return list.dump();
}

void BM_ParseAlone(benchmark::State& state)
{
    const std::string conferences = conferencesText();
    const std::string screens = screensText();
    for (auto _ : state) {
        Json a = Json::parse(conferences, nullptr, false);
        Json b = Json::parse(screens, nullptr, false);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMicrosecond);

void BM_ParseAndMerge(benchmark::State& state)
{
    const std::string conferences = conferencesText();
    const std::string screens = screensText();
    for (auto _ : state) {
        const Json a = Json::parse(conferences, nullptr, false);
        const Json b = Json::parse(screens, nullptr, false);
        mtslink::Roster roster = mtslink::readRoster(a, b, "100500", "stream-7");
        benchmark::DoNotOptimize(roster);
    }
}
BENCHMARK(BM_ParseAndMerge)->Unit(benchmark::kMicrosecond);

void BM_ParseMergeAndTargets(benchmark::State& state)
{
    const std::string conferences = conferencesText();
    const std::string screens = screensText();
    mtslink::MtsLink client({}, nullptr);
    mtslink::MtsLinkProbe::connected(client);
    std::map<std::string, int> wanted;
    for (int i = 0; i < 1000; ++i)
        wanted[std::to_string(100000 + i)] = 360;
    client.setTargets(wanted);
    for (auto _ : state) {
        const Json a = Json::parse(conferences, nullptr, false);
        const Json b = Json::parse(screens, nullptr, false);
        mtslink::MtsLinkProbe::merge(client, mtslink::readRoster(a, b, "100500", "stream-7"));
    }
}
BENCHMARK(BM_ParseMergeAndTargets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
