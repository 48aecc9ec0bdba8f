#pragma once
// The streaming profiles of the machine settings: per profile the
// destinations of Stream 1 to 5 and the encoder qualities, and the rules by
// which a stream picks its quality.
#include "model/json.h"
#include "model/streaming_destination.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct StreamingQualityPreset;

struct StreamingQualitySettings {
    int videoKbps = 2500;
    int width = 1280;
    int height = 720;
    int audioKbps = 128;
    std::string source = "Output 1";
    std::string format = "H264";
    std::string profile = "Baseline";
    std::string level = "3.1";
    std::string preset = "veryfast";
    std::string aspect = "Original";
    std::string channels = "Master";
    std::string keyframe = "2 seconds";
    double delay = 0.0;  // seconds
    int threads = 4;
    int networkBuffer = 20;
    bool strictCbr = false;
    bool nalCbr = false;
    bool keyframeAligned = false;

    bool operator==(const StreamingQualitySettings&) const = default;
};
KVN_DECLARE_RECORD(StreamingQualitySettings);

struct StreamingProfile {
    std::string name = "Default";
    std::vector<StreamingDestination> destinations;  // Stream 1, Stream 2, ...
    StreamingQualitySettings quality;                // also the settings every stream shares
    std::vector<StreamingQualitySettings> qualities;  // entry i: Stream i+1's own quality

    bool operator==(const StreamingProfile&) const = default;
};
KVN_DECLARE_RECORD(StreamingProfile);

struct StreamingSettings {
    std::vector<StreamingProfile> profiles;
    int selectedProfile = 0;  // clamped by its users

    bool operator==(const StreamingSettings&) const = default;
};
KVN_DECLARE_RECORD(StreamingSettings);

// "selectedProfile" limited to the profiles present; -1 without profiles.
int selectedProfileIndex(const StreamingSettings& streaming);
// The profile in use: the selected one, or a default profile when there is none.
const StreamingProfile& profileInUse(const StreamingSettings& streaming);

// Seconds between key frames of a "keyframe" text such as "2 seconds": its
// leading number, or 2 when that is not above 0.
double keyframeSeconds(std::string_view keyframe);

// Copies the settings every stream of a profile shares (key frames, delay,
// threads, network buffer, the CBR flags) from `from` into `into`.
void takeSharedSettings(StreamingQualitySettings& into, const StreamingQualitySettings& from);

// Copies a named quality's codec, size, bit rates and profile into `quality`.
void applyQualityPreset(StreamingQualitySettings& quality, const StreamingQualityPreset& preset);

// The encoder settings of Stream `stream` (1-based) of a profile whose
// destinations are `destinations`: the stream's quality record (or Stream 1's
// when it shares it), its named quality applied over it, and the settings
// every stream shares taken from the profile's base quality.
StreamingQualitySettings streamQuality(const StreamingProfile& profile,
                                       const std::vector<StreamingDestination>& destinations, int stream);

}  // namespace kvn
