/*
 * Finds the streaming profile in use and works out the encoder settings of one stream.
 * streamQuality layers its sources in a fixed order on a copy: a stored quality record, then the
 * destination's named preset, then the settings shared by the whole profile. The stored profile
 * stays unchanged.
 */
#include "model/streaming_settings.h"

#include "model/json_fields.h"
#include "model/streaming_presets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kvn {

KVN_RECORD(StreamingQualitySettings, videoKbps, width, height, audioKbps, source, format, profile, level, preset,
           aspect, channels, keyframe, delay, threads, networkBuffer, strictCbr, nalCbr, keyframeAligned)

KVN_RECORD(StreamingProfile, name, destinations, quality, qualities)

KVN_RECORD(StreamingSettings, profiles, selectedProfile)

int selectedProfileIndex(const StreamingSettings& streaming)
{
    const int count = int(streaming.profiles.size());
    if (count == 0)
        return -1;
    // The empty case must return first, since std::clamp needs an upper bound not below the lower
    // one.
    return std::clamp(streaming.selectedProfile, 0, count - 1);
}

const StreamingProfile& profileInUse(const StreamingSettings& streaming)
{
    // Static, so the returned reference stays valid; otherwise it refers into `streaming` and
    // lives no longer than that profile.
    static const StreamingProfile none;
    const int index = selectedProfileIndex(streaming);
    return index < 0 ? none : streaming.profiles[size_t(index)];
}

double keyframeSeconds(std::string_view keyframe)
{
    double seconds = 0;
    // Parsing stops at the first character outside the number and ignores the locale: "2 seconds"
    // gives 2, while "0" or a text without a number falls back to 2.
    const auto [end, error] = std::from_chars(keyframe.data(), keyframe.data() + keyframe.size(), seconds);
    return error == std::errc() && std::isfinite(seconds) && seconds > 0 ? seconds : 2.0;
}

void takeSharedSettings(StreamingQualitySettings& into, const StreamingQualitySettings& from)
{
    into.keyframe = from.keyframe;
    into.delay = from.delay;
    into.threads = from.threads;
    into.networkBuffer = from.networkBuffer;
    into.strictCbr = from.strictCbr;
    into.nalCbr = from.nalCbr;
    into.keyframeAligned = from.keyframeAligned;
}

void applyQualityPreset(StreamingQualitySettings& quality, const StreamingQualityPreset& preset)
{
    quality.format = preset.codec;
    quality.width = preset.width;
    quality.height = preset.height;
    quality.videoKbps = preset.videoKbps;
    quality.audioKbps = preset.audioKbps;
    quality.profile = preset.profile;
}

StreamingQualitySettings streamQuality(const StreamingProfile& profile,
                                       const std::vector<StreamingDestination>& destinations, int stream)
{
    static const StreamingDestination defaultDestination;
    const auto destinationOf = [&](int n) -> const StreamingDestination& {
        return n >= 1 && n <= int(destinations.size()) ? destinations[size_t(n - 1)] : defaultDestination;
    };
    // Stream 1 never shares. A stream past the list gets the default destination, which shares, so
    // it follows Stream 1.
    const bool shared = stream >= 2 && destinationOf(stream).useStream1Quality;
    const size_t k = shared ? 0 : size_t(std::max(stream - 1, 0));

    // A stream without its own record starts from the profile's base quality.
    StreamingQualitySettings out = k < profile.qualities.size() ? profile.qualities[k] : profile.quality;
    const std::string& name = destinationOf(shared ? 1 : stream).quality;
    if (const StreamingQualityPreset* preset = findQualityPreset(streamingProfiles, name))
        applyQualityPreset(out, *preset);

    // Comes last so that shared values in a stream's own record never win.
    takeSharedSettings(out, profile.quality);
    return out;
}

}  // namespace kvn
