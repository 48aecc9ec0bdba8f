// One DeckLink output frame's SDI data: prepareFrame with captions running
// (a CDP a frame), the 8 packets of the input on air passed on and camera
// tally, beside copying those 8 packets alone (the floor: what the playout
// hands the card in any case).
#include "devices/decklink/sdi_hooks.h"
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/output_embedding.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_settings.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace {

using namespace kvn;
using namespace kvn::sdi;

std::vector<InputPacket> cameraPackets()
{
    std::vector<InputPacket> out;
    for (int k = 0; k < 8; ++k)
        out.push_back({0x44, 0x04, 20 + k, 0, std::vector<std::uint8_t>(48, std::uint8_t(k))});
    return out;
}

void BM_CopyPassedPackets(benchmark::State& state)
{
    const std::vector<InputPacket> packets = cameraPackets();
    for (auto _ : state) {
        std::vector<InputPacket> copy = packets;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPassedPackets);

void BM_PrepareOutputFrame(benchmark::State& state)
{
    settings = SdiSettings{};
    settings.tcMode = "Free Run";
    {
        const std::lock_guard lock(snapshotMutex);
        snapshot = {};
        snapshot.activeKey = "cam";
        snapshot.programInputs = {"cam"};
        snapshot.cameraNumbers = {{"cam", 1}};
    }
    OutputDesc desc;
    startOutputRecord(0, desc, Json::object());
    {
        const std::lock_guard lock(outputsMutex);
        outputs.at(0).captionEncoder.sendText("A caption that runs for the whole benchmark");
        outputs.at(0).captionsPending = true;
    }
    RecordHooks hooks;
    std::uint64_t serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InputFrameData frame;
        frame.packetsRead = true;
        frame.packets = cameraPackets();
        hooks.ingestInputFrame("cam", std::move(frame), 25);
        state.ResumeTiming();
        FrameData data = prepareFrame(0, desc, serial, std::int64_t(serial));
        benchmark::DoNotOptimize(data.packets.data());
        ++serial;
    }
    stopOutputRecord(0);
}
BENCHMARK(BM_PrepareOutputFrame);

}  // namespace

BENCHMARK_MAIN();
