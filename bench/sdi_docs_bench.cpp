// The per-input SDI document of a busy camera: a record with 40 packet
// kinds and full caption screens (four CEA-608 channels of 15 rows, six
// CEA-708 services of four lines, a teletext page). inputJson holds the
// inputs lock only while it copies the record: BM_RecordCopyUnderLock is
// that hold, beside copying the record alone (BM_CopyRecord, the floor);
// BM_InputJson is the whole document. BM_IngestWhilePolled ingests frames
// while another thread asks for the status document 50 times a second, as
// web pages polling /sdi do, beside BM_IngestAlone; their counters give
// the capture thread's frame times (99th, 99.99th percentile, worst) in
// microseconds.
#include "devices/decklink/sdi_hooks.h"
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/sdi_documents.h"
#include "model/store.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace kvn;
using namespace kvn::sdi;

const std::string kKey = "camera";

void fillRecord()
{
    const std::lock_guard lock(inputsMutex);
    InputRecord& r = inputRecord(kKey);
    r.fps = 25;
    r.frames = 1000;
    TimecodeEntry tc;
    tc.kind = "RP188 VITC1";
    tc.timecode.hours = 10;
    tc.timecode.valid = true;
    r.timecodes = {tc, tc};
    for (int k = 0; k < 40; ++k) {
        PacketStat& stat = r.packets[std::uint16_t(0x4000 + k * 7)];
        stat.last = {std::uint8_t(0x40 + k / 16), std::uint8_t(k), 20, 0, Bytes(200, std::uint8_t(k))};
        stat.count = 5000;
        stat.lines = {9, 10, 11, 12};
        stat.decoded = JsonValue(Json{{"format", "KLV"}, {"text", "metadata item " + std::to_string(k)},
                                      {"items", Json::array({1, 2, 3, 4, 5})}});
    }
    for (Cea608Channel& channel : r.captions.channels) {
        for (auto& row : channel.displayed)
            row.fill(U'W');
        channel.hasText = true;
    }
    for (int s = 1; s <= 6; ++s) {
        r.captions.services[std::size_t(s)].lines.assign(4, std::u32string(32, U'Ж'));
        r.captions.services[std::size_t(s)].hasText = true;
    }
    TeletextPage& page = r.teletext.pages[888];
    page.page = 888;
    for (auto& row : page.rows)
        row.assign(40, U'T');
    r.teletext.lastSubtitlePage = 888;
    for (int e = 0; e < 20; ++e) {
        r.scte104Events.push_back(JsonValue(Json{{"at", 1.0}, {"text", "splice_request start"}, {"info", {{"id", e}}}}));
        r.cameraControlEvents.push_back(JsonValue(Json{{"at", 1.0}, {"text", "camera 1 Iris 0.5"}}));
    }
}

Store& show()
{
    static Store* store = [] {
        auto* s = new Store;
        s->patch(
            [](ProductionState& state) {
                InputState input;
                input.key = kKey;
                input.type = "DeckLink";
                input.title = "Camera";
                input.number = 1;
                state.inputs = {input};
            },
            true);
        fillRecord();
        return s;
    }();
    return *store;
}

void BM_CopyRecord(benchmark::State& state)
{
    show();
    InputRecord source;
    copyInputRecord(kKey, source);
    for (auto _ : state) {
        InputRecord copy = source;
        benchmark::DoNotOptimize(copy.packets.size());
    }
}
BENCHMARK(BM_CopyRecord);

void BM_RecordCopyUnderLock(benchmark::State& state)
{
    show();
    for (auto _ : state) {
        InputRecord copy;
        benchmark::DoNotOptimize(copyInputRecord(kKey, copy));
    }
}
BENCHMARK(BM_RecordCopyUnderLock);

void BM_InputJson(benchmark::State& state)
{
    const Store& store = show();
    for (auto _ : state)
        benchmark::DoNotOptimize(inputJson(store, kKey).size());
}
BENCHMARK(BM_InputJson);

// Frames into the busy record, timed one by one; with `polled` another
// thread builds the status document every 20 ms meanwhile.
void ingestFrames(benchmark::State& state, bool polled)
{
    const Store& store = show();
    std::atomic<bool> stop = false;
    std::thread poller;
    if (polled)
        poller = std::thread([&] {
            while (!stop) {
                benchmark::DoNotOptimize(statusJson(store, 25).size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    RecordHooks hooks;
    std::vector<double> micros;
    micros.reserve(1 << 22);
    for (auto _ : state) {
        InputFrameData frame;
        frame.timecodes.push_back({.format = "RP188 VITC1", .seconds = 1});
        frame.packetsRead = true;
        frame.packets.push_back({0x41, 0x05, 11, 0, {0x4C, 0, 0, 0, 0, 0, 0, 0}});
        const auto start = std::chrono::steady_clock::now();
        hooks.ingestInputFrame(kKey, std::move(frame), 60);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    stop = true;
    if (poller.joinable())
        poller.join();
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["p9999_us"] = micros[micros.size() * 9999 / 10000];
        state.counters["max_us"] = micros.back();
    }
}

void BM_IngestAlone(benchmark::State& state) { ingestFrames(state, false); }
BENCHMARK(BM_IngestAlone)->MinTime(0.5)->UseRealTime();

void BM_IngestWhilePolled(benchmark::State& state) { ingestFrames(state, true); }
BENCHMARK(BM_IngestWhilePolled)->MinTime(0.5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
