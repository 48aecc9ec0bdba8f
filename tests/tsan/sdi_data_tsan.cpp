// The SDI data's records from the threads that meet there: a capture-like
// thread ingests frames (timecodes, CDPs, SCTE-104) while a playout-like
// thread takes the outputs lock and then the inputs lock (the pass-through
// of the input on air) and asks the output clock, and the GUI thread serves
// the route's documents, refreshes the snapshot, queues packets, changes
// the settings and asks recordings' start timecodes. Built with
// ThreadSanitizer: a race or a lock taken in the other order fails the
// run; the program checks that the records stay whole.
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/recording_timecode.h"
#include "devices/sdi/data/sdi_route.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/data/settings_store.h"
#include "devices/sdi/output_packets.h"
#include "model/store.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

using namespace kvn;
using namespace kvn::sdi;

constexpr int kFrames = 3000;

std::atomic<bool> capturing{true};
std::atomic<long> broken{0};

void captureLoop()
{
    RecordHooks hooks;
    for (int n = 0; n < kFrames; ++n) {
        InputFrameData frame;
        InputTimecode tc;
        tc.format = "RP188 VITC1";
        tc.seconds = (n / 25) % 60;
        tc.frames = n % 25;
        tc.recordingTriggered = n % 50 < 25;
        frame.timecodes.push_back(tc);
        frame.packetsRead = true;
        frame.packets.push_back({0x61, 0x01, 9, 0, buildCdp({}, 3, std::uint16_t(n), nullptr)});
        frame.packets.push_back({0x41, 0x07, 9, 0, buildSpliceRequest(SpliceRequest{}, std::uint8_t(n / 100))});
        hooks.ingestInputFrame("cam", std::move(frame), 25);
    }
    capturing = false;
}

// What the playout does each frame, in the one order: outputs, then inputs.
void playoutLoop()
{
    std::uint64_t frame = 0;
    while (capturing) {
        const SdiSettings settings = settingsCopy();
        std::int64_t count = 0;
        settings.timecodeFrames(25, count);
        const ProductionSnapshot snap = productionSnapshot();
        const std::lock_guard outputsLock(outputsMutex);
        OutputRecord& out = outputRecord(0);
        {
            const std::lock_guard inputsLock(inputsMutex);
            const auto it = inputs.find("cam");
            if (it != inputs.end())
                for (const PacketBatch& batch : it->second.history)
                    if (batch.frame > out.passedSerial) {
                        out.passedSerial = batch.frame;
                        if (batch.packets.size() != 2)
                            ++broken;
                    }
        }
        out.jamSeen = jamCount();
        out.framesPrepared = ++frame;
        out.packetQueue.clear();
        if (!snap.activeKey.empty() && snap.activeKey != "cam")
            ++broken;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Store store;
    store.patch(
        [](ProductionState& show) {
            InputState input;
            input.key = "cam";
            input.type = "DeckLink";
            show.inputs = {input};
            show.active = "cam";
        },
        true);
    settings.tcMode = "Input on Air";

    std::thread capture(captureLoop);
    std::thread playout(playoutLoop);
    long reads = 0;
    while (capturing) {
        const HttpReply input = handleHttp(store, 25, {"GET", "/sdi/input/cam", {}, {}});
        const HttpReply status = handleHttp(store, 25, {"GET", "/sdi", {}, {}});
        if (input.status != 200 || status.status != 200 || !Json::accept(input.body) || !Json::accept(status.body))
            ++broken;
        refreshSnapshot(store, {"cam"}, {});
        noteRecording(reads % 7 < 3);
        int queued = 0;
        queuePacketOnOutputs({0x51, 0x54, 12, 0, {1, 2, 3}}, queued);
        if (reads % 10 == 0)
            clearCaptionsOnOutputs();
        if (reads % 25 == 0)
            applySettings(store, Json{{"tcMode", reads % 50 == 0 ? "Input on Air" : "Free Run"}});
        recordingTimecode("cam", 25);
        outputTimecodeText(50);
        ++reads;
    }
    capture.join();
    playout.join();

    const std::lock_guard lock(inputsMutex);
    const InputRecord& r = inputs.at("cam");
    if (r.frames != kFrames || r.packets.at(0x6101).count != kFrames || r.captionFramesLost != 0)
        ++broken;
    std::printf("sdi data: %d frames ingested, %ld route rounds, %ld broken\n", kFrames, reads, broken.load());
    return broken == 0 && reads > 0 ? 0 : 1;
}
