#pragma once
// What the video bridge says on its data channel, read into a record: which
// SSRC carries whose video or sound, and who speaks. Pure functions of the
// parsed message (any JSON); any thread.
#include "model/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvn::jitsi {

struct BridgeSource {
    std::uint32_t ssrc = 0;  // 0 when "ssrc" is no whole number in 1 … 2^32-1
    std::uint32_t rtx = 0;   // likewise
    std::string owner;       // the endpoint; empty when not a string
    std::string name;        // "source"
    // Video: a screen share unless the session knows the source better:
    // "videoType" "DESKTOP", or a named source other than the camera ("-v0").
    bool desktop = false;
};

struct BridgeMessage {
    enum class Kind { Other, VideoSources, AudioSources, DominantSpeaker };
    Kind kind = Kind::Other;
    std::string colibriClass;            // as sent; empty when not a string
    std::vector<BridgeSource> sources;   // the sources maps' object entries, in order
    std::string speaker;                 // DominantSpeaker: "dominantSpeakerEndpoint"
};
BridgeMessage readBridgeMessage(const Json& message);

}  // namespace kvn::jitsi
