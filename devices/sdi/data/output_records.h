#pragma once
// The SDI state of each running DeckLink output: its start description,
// the continuity of its timecode, its caption and teletext encoders, the
// queues the SDI functions fill (packets, camera commands), the history of
// what recent frames carried (so a dropped frame's queued data goes out
// again) and the counters the status document reports. Keyed by the
// 0-based External output number.
//
// Locks: `outputsMutex` guards the map and every field of every record,
// from the playout threads, the card's completion thread and the GUI
// thread. While holding it a thread may take the inputs mutex (the
// pass-through of the input on air) or the clock mutex, never the other
// way round; the settings and snapshot mutexes are taken before it.
#include "devices/sdi/captions.h"
#include "devices/sdi/packet.h"
#include "devices/sdi/teletext.h"
#include "model/json.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::sdi {

// What one frame carried of the queues.
struct SentFrame {
    std::vector<Packet> packets;  // from the packet queue
    Bytes cameraBytes;            // camera-control commands, joined
};

struct OutputRecord {
    // The start description as the DeckLink output hands it over.
    double fps = 25.0;
    int width = 1920;
    int height = 1080;
    std::string device;  // the device's display name
    JsonValue caps;      // {"timecode", "ancillary", "tenBitFrames", ...}, reported as given

    // Timecode continuity from frame to frame.
    bool tcValid = false;
    std::int64_t lastCount = 0;
    std::int64_t lastTick = 0;
    std::string signature;  // the clock configuration of the last frame
    std::uint64_t jamSeen = 0;

    CaptionEncoder captionEncoder;
    bool captionsPending = false;  // a caption went to this output
    TeletextEncoder teletextEncoder;
    bool teletextPending = false;
    std::deque<Bytes> cameraCommandQueue;  // one command each, oldest first
    std::deque<Packet> packetQueue;
    std::uint16_t cdpSequence = 0;
    std::uint16_t sdpSequence = 0;
    std::string passSourceKey;        // the input whose packets are passed on
    std::uint64_t passedSerial = 0;   // its newest batch already passed on
    std::map<std::uint64_t, SentFrame> history;  // by frame serial, at most 64

    std::uint64_t framesPrepared = 0;
    std::uint64_t resentAfterDrop = 0;
    std::map<std::string, std::uint64_t> packetCounts;  // "%02X%02X" -> packets sent
    std::string timecodeText;  // of the last frame; empty while there is none
};

extern std::map<int, OutputRecord> outputs;
extern std::mutex outputsMutex;

// The record of `index`, a fresh one when there is none. Caller holds outputsMutex.
OutputRecord& outputRecord(int index);

// Clears every output's captions and subtitles.
void clearCaptionsOnOutputs();
// Queues a copy of `packet` on every output; `queued` grows by one per
// output (it stays as it was when none runs).
void queuePacketOnOutputs(const Packet& packet, int& queued);

}  // namespace kvn::sdi
