#pragma once
// One video line of the main leg's offer, in offer order: what the
// demultiplexer matches (the SSRC and retransmission SSRC, 0: none) and
// feeds, the line's mid, and what it shows and was last asked for.
#include "meetings/teams/video_subscriptions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvn::telemost {
class VideoReceiver;
}

namespace kvn::teams {

struct VideoSlot {
    std::uint32_t ssrc = 0;
    std::uint32_t rtxSsrc = 0;
    std::shared_ptr<telemost::VideoReceiver> receiver;
    std::string mid;
    SlotSubscription view;  // stream id, share flag, owner, source, request, generation
};

}  // namespace kvn::teams
