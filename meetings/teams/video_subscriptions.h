#pragma once
// Which participant's camera or share each video slot of the main leg
// shows, and the picture requests ("sr") that tell the service so. The
// client runs one round whenever the wanted streams, the roster or the
// channel's readiness change; the round is pure and runs under the slot
// lock, the requests are sent after it.
#include "model/json.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kvn::teams {

// What a round needs of one roster entry.
struct SourceView {
    std::int32_t camera = -1;
    std::int32_t screen = -1;
    bool cameraOn = false;
    bool sharing = false;
};

// One stream to show.
struct WantedStream {
    std::string participant;
    std::int32_t source = -1;
    int height = 0;
    bool share = false;
};

// A video slot's subscription state.
struct SlotSubscription {
    int streamId = 0;  // the slot's "streamMsid"
    bool share = false;
    std::string owner;
    std::int32_t source = -1;
    std::int32_t requestedSource = -1;
    int requestedHeight = 0;
    std::uint64_t generation = 0;
};

// A slot whose owner or source changed: its receiver is reset.
struct SlotReset {
    std::size_t slot = 0;
    std::uint64_t generation = 0;
    bool active = false;
};

// The wanted-streams map (key: participant id, or id + "#share") as
// streams, in key order; keys naming nobody present or nothing sent drop.
std::vector<WantedStream> wantedStreams(const std::map<std::string, int>& wanted,
                                        const std::map<std::string, SourceView>& roster);

// One round: slots keep what they show where they can, free ones are
// filled in order, requests are written only once `ready` and only for
// what changed. `generation` and `sequence` are the client's counters.
std::vector<SlotReset> assignSlots(std::vector<SlotSubscription>& slots, const std::vector<WantedStream>& streams,
                                   bool ready, std::uint64_t& generation, std::int32_t& sequence, Json& requests);

// The largest picture, in 16x16 macroblocks, of a 16:9 picture `height` high.
int maxFrameSize(int height);

}  // namespace kvn::teams
