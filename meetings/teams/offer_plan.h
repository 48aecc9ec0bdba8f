#pragma once
// The service's offer for the main leg as the leg builder needs it: the
// video slots in line order, the accepted lines, codecs, extension ids,
// the data line and the media address. Pure; any thread.
#include "meetings/media/payload_map.h"
#include "platform/rtc/description.h"
#include "meetings/teams/video_slot.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kvn::teams {

// What the main leg's offer tells beyond its slots.
struct OfferPlan {
    std::vector<VideoSlot> slots;  // no receivers yet
    std::map<std::string, std::string> labelByMid;
    std::uint32_t audioSsrc = 0;
    telemost::PayloadMap audioPayloads;
    telemost::PayloadMap videoPayloads;
    int twccId = 0, midId = 0, ridId = 0, layersId = 0;
    std::int32_t dataStreamId = -2;
    std::string remoteAddress;  // the first kept candidate's address
    std::set<std::string> acceptedVideoMids;  // every share, the first six cameras
    std::string videoMid;                     // the first camera line's; empty when all are shares
    int opusPayload = -1;  // the highest Opus type of the audio
    int h264Payload = -1;  // the videoMid line's H.264 that suits our encoder (rtc::bestH264)
};
// The service's offer (its dialect, as the WebRTC layer read it) into a plan.
OfferPlan planOffer(const rtc::Description& offer);

}  // namespace kvn::teams
