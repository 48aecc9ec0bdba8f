// One captured frame into its input's record: ingestInputFrame with 20
// ancillary packets and an RP188 timecode a frame (a caption CDP and ten
// KLV-like packets whose payloads change every frame, AFD, payload id,
// tally, camera control and six user packets that repeat), beside copying
// the same frame's packets alone (the floor: what the capture callback
// hands over).
#include "devices/decklink/sdi_hooks.h"
#include "devices/sdi/camera_control.h"
#include "devices/sdi/captions.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/output_packets.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace {

using namespace kvn::sdi;

constexpr int kFrames = 250;  // ten seconds at 25 fps, looped

// The frames a camera sends: captions running, metadata repeating.
std::vector<InputFrameData> cameraFrames()
{
    CaptionEncoder captions;
    std::vector<CcTriple> triples;
    std::vector<InputFrameData> frames(kFrames);
    const Bytes afd = buildAfd(10, 1, 0, 0, 0);
    const Bytes tally = buildTally(false, false, {{true, false}, {false, true}});
    const Bytes camera = encodeCameraCommand(1, 0, 3, 128, 0, {0.5}, "");
    for (int f = 0; f < kFrames; ++f) {
        if (f % 50 == 0)
            captions.sendText("Frame " + std::to_string(f) + " of the late news");
        nextCcData(captions, triples, 3, f);
        InputFrameData& frame = frames[std::size_t(f)];
        InputTimecode tc;
        tc.format = "RP188 VITC1";
        tc.seconds = f / 25;
        tc.frames = f % 25;
        frame.timecodes.push_back(tc);
        frame.packetsRead = true;
        frame.packets.push_back({0x61, 0x01, 9, 0, buildCdp(triples, 3, std::uint16_t(f), nullptr)});
        for (int k = 0; k < 10; ++k)
            frame.packets.push_back({0x44, 0x04, std::int32_t(20 + k), 0,
                                     {0x06, 0x0E, 0x2B, 0x34, 0x02, std::uint8_t(k), std::uint8_t(f), 0x01, 0x00}});
        frame.packets.push_back({0x41, 0x05, 11, 0, afd});
        frame.packets.push_back({0x41, 0x01, 10, 0, {0x89, 0x0A, 0x00, 0x01}});
        frame.packets.push_back({0x51, 0x52, 15, 0, tally});
        frame.packets.push_back({0x51, 0x53, 16, 0, camera});
        for (int k = 0; k < 6; ++k)
            frame.packets.push_back({0x50, std::uint8_t(k), 18, 0, std::vector<std::uint8_t>(32, std::uint8_t(k))});
    }
    return frames;
}

const std::vector<InputFrameData>& frames()
{
    static const std::vector<InputFrameData> made = cameraFrames();
    return made;
}

void BM_CopyFramePackets(benchmark::State& state)
{
    std::size_t f = 0;
    for (auto _ : state) {
        InputFrameData frame = frames()[f++ % kFrames];
        benchmark::DoNotOptimize(frame.packets.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyFramePackets);

void BM_IngestInputFrame(benchmark::State& state)
{
    RecordHooks hooks;
    std::size_t f = 0;
    for (auto _ : state) {
        InputFrameData frame = frames()[f++ % kFrames];
        hooks.ingestInputFrame("camera", std::move(frame), 25);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IngestInputFrame);

}  // namespace

BENCHMARK_MAIN();
