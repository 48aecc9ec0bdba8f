/*
 * Holds the fixed tables behind the streaming choices and the lookups over them. The tables refer
 * to one another by exact text: a platform's kind is also the key to its server address, and a
 * bandwidth level names rows of the stream quality table. Searches compare case-sensitively and
 * answer null or an empty string for a text they do not know. The help line, the placeholder and
 * the switch between landscape and vertical are built from these searches and choose their
 * fallback by that empty answer.
 */
#include "model/streaming_presets.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kvn {

namespace {

// A stream stores the name, so renaming a row leaves saved streams without a match, and
// streamQuality then keeps the numbers of the stored record. The names in kBandwidthLevels and the
// default quality of StreamingDestination must stay rows here. A row counts as vertical by its
// width and height, not by its name.
constexpr StreamingQualityPreset kStreamingProfiles[] = {
    {"H264 720p 2.5mbps AAC 128kbps", "H264", 1280, 720, 2500, 128, "Baseline"},
    {"H264 720p 1.5mbps AAC 96kbps", "H264", 1280, 720, 1500, 96, "Baseline"},
    {"Facebook H264 720p 1.5mbps AAC 128kbps", "H264", 1280, 720, 1500, 128, "Baseline"},
    {"Facebook H264 720p 2.5mbps AAC 128kbps", "H264", 1280, 720, 2500, 128, "Baseline"},
    {"Facebook H264 720p 3.5mbps AAC 128kbps", "H264", 1280, 720, 3500, 128, "Baseline"},
    {"Facebook H264 1080p 4.5mbps AAC 128kbps", "H264", 1920, 1080, 4500, 128, "Baseline"},
    {"Facebook H264 1080p 6mbps AAC 128kbps", "H264", 1920, 1080, 6000, 128, "Baseline"},
    {"H264 480p 1mbps AAC 96kbps", "H264", 854, 480, 1000, 96, "Baseline"},
    {"H264 480p 500kbps AAC 96kbps", "H264", 854, 480, 500, 96, "Baseline"},
    {"H264 360p 750kbps AAC 96kbps", "H264", 640, 360, 750, 96, "Baseline"},
    {"H264 360p 400kbps AAC 96kbps", "H264", 640, 360, 400, 96, "Baseline"},
    {"H264 240p 400kbps AAC 96kbps", "H264", 426, 240, 400, 96, "Baseline"},
    {"H264 240p 300kbps AAC 96kbps", "H264", 426, 240, 300, 96, "Baseline"},
    {"H264 1080p 6mbps AAC 128kbps", "H264", 1920, 1080, 6000, 128, "Baseline"},
    {"H264 1080p 4.5mbps AAC 128kbps", "H264", 1920, 1080, 4500, 128, "Baseline"},
    {"H264 1080p 3mbps AAC 128kbps", "H264", 1920, 1080, 3000, 128, "Baseline"},
    {"Twitch H264 1080p60 6mbps High AAC 128kbps", "H264", 1920, 1080, 6000, 128, "High"},
    {"Twitch H264 1080p30 4.5mbps High AAC 128kbps", "H264", 1920, 1080, 4500, 128, "High"},
    {"Twitch H264 720p60 4.5mbps High AAC 128kbps", "H264", 1280, 720, 4500, 128, "High"},
    {"Twitch H264 720p30 3.5mbps High AAC 128kbps", "H264", 1280, 720, 3500, 128, "High"},
    {"Twitter Low H264 720p 900kbps AAC 96kbps", "H264", 1280, 720, 900, 96, "Baseline"},
    {"Twitter Recommended H264 720p 2.5mbps AAC 128kbps", "H264", 1280, 720, 2500, 128, "Baseline"},
    {"Twitter Max H264 720p 4mbps AAC 128kbps", "H264", 1280, 720, 4000, 128, "Baseline"},
    {"Vertical H264 1280p 2.5mbps Main AAC 128kbps", "H264", 720, 1280, 2500, 128, "Main"},
    {"Vertical H264 1280p 3.5mbps Main AAC 128kbps", "H264", 720, 1280, 3500, 128, "Main"},
    {"Vertical H264 1920p 4.5mbps Main AAC 128kbps", "H264", 1080, 1920, 4500, 128, "Main"},
    {"Vertical H264 1920p 6mbps Main AAC 128kbps", "H264", 1080, 1920, 6000, 128, "Main"},
    {"H264 2160p 8mbps AAC 128kbps", "H264", 3840, 2160, 8000, 128, "Baseline"},
    {"H264 2160p 13mbps AAC 128kbps", "H264", 3840, 2160, 13000, 128, "Baseline"},
};

// streamQuality and orientedQuality search only the table above, so a name from here, such as
// "HEVC 4mbps AAC 128kbps", finds nothing there.
constexpr StreamingQualityPreset kSrtQualityPresets[] = {
    {"H264 2mbps AAC 128kbps", "H264", 1920, 1080, 2000, 128, "Baseline"},
    {"HEVC 8mbps AAC 384kbps", "HEVC", 1920, 1080, 8000, 384, "Baseline"},
    {"HEVC 4mbps AAC 128kbps", "HEVC", 1920, 1080, 4000, 128, "Baseline"},
    {"HEVC 2mbps AAC 128kbps", "HEVC", 1920, 1080, 2000, 128, "Baseline"},
    {"HEVC 1.5mbps AAC 128kbps", "HEVC", 1920, 1080, 1500, 128, "Baseline"},
    {"HEVC 800kbps AAC 64kbps", "HEVC", 1920, 1080, 800, 64, "Baseline"},
    {"HEVC 500kbps AAC 64kbps", "HEVC", 1920, 1080, 500, 64, "Baseline"},
    {"H264 10mbps AAC 384kbps", "H264", 1920, 1080, 10000, 384, "Baseline"},
    {"H264 8mbps AAC 384kbps", "H264", 1920, 1080, 8000, 384, "Baseline"},
    {"H264 6mbps AAC 128kbps", "H264", 1920, 1080, 6000, 128, "Baseline"},
    {"H264 4mbps AAC 128kbps", "H264", 1920, 1080, 4000, 128, "Baseline"},
    {"H264 2.5mbps AAC 128kbps", "H264", 1920, 1080, 2500, 128, "Baseline"},
    {"H264 1.5mbps AAC 128kbps", "H264", 1920, 1080, 1500, 128, "Baseline"},
};

// The address map, the platform table and defaultDestination repeat these texts byte for byte, so
// a spelling changed here must change there too.
constexpr std::string_view kStreamDestinationKinds[] = {
    "Custom RTMP Server", "Custom SRT Server", "None",     "Stream 1 Multi-Bitrate",
    "VK Video",           "Rutube",            "Custom Multi-Bitrate", "Castr",
    "DaCast",             "DaCast API",        "ESPxCloud", "Facebook Stream Key",
    "Facebook",           "IBM Cloud Video",   "Lightcast", "LiveLAN",
    "Meridix",            "ministerioTV",      "Restream",  "ScaleEngine",
    "Trovo.live",         "Kick.com",          "Twitch",    "Ustream",
    "Vimeo",              "Wowza Cloud",       "YouTube Live Stream Now", "YouTube Live",
    "YouTube Live RTMPS"};

// The kind must equal a text of kStreamDestinationKinds. The label is only shown: "YouTube" stands
// for the kind "YouTube Live".
constexpr StreamPlatform kStreamPlatforms[] = {
    {"YouTube", "YouTube Live", "", "YouTube Studio ▸ Go live ▸ Stream ▸ Stream key"},
    {"VK Video", "VK Video",
     "Paste the server URL from VK Video ▸ Create broadcast ▸ Streaming software (rtmp://…)",
     "VK Video ▸ Create broadcast ▸ Streaming software ▸ Stream key"},
    {"Rutube", "Rutube", "Paste the server URL from Rutube Studio ▸ Broadcast ▸ Encoder settings (rtmp://…)",
     "Rutube Studio ▸ Broadcast ▸ Encoder settings ▸ Stream key"},
    {"Twitch", "Twitch", "", "Twitch Creator Dashboard ▸ Settings ▸ Stream ▸ Primary Stream key"},
    {"Facebook", "Facebook Stream Key", "", "Facebook Live Producer ▸ Streaming software ▸ Stream key"},
    {"Custom RTMP", "Custom RTMP Server", "rtmp://server/app", "The stream name or key your server expects"},
    {"Custom SRT", "Custom SRT Server", "srt://host:port?streamid=…", ""},
};

// The order matters: orientedQuality takes entry 1, "Standard", as its fallback, and that entry
// needs a vertical quality for the fallback to give a name. An empty vertical quality sends the
// level to that fallback.
constexpr BandwidthLevel kBandwidthLevels[] = {
    {"Low", "H264 480p 1mbps AAC 96kbps", "", "weak or mobile internet"},
    {"Standard", "H264 720p 2.5mbps AAC 128kbps", "Vertical H264 1280p 2.5mbps Main AAC 128kbps",
     "ordinary home or office internet"},
    {"Good", "Facebook H264 720p 3.5mbps AAC 128kbps", "Vertical H264 1280p 3.5mbps Main AAC 128kbps",
     "steady home internet"},
    {"High", "H264 1080p 4.5mbps AAC 128kbps", "Vertical H264 1920p 4.5mbps Main AAC 128kbps",
     "good wired internet"},
    {"Very high", "H264 1080p 6mbps AAC 128kbps", "Vertical H264 1920p 6mbps Main AAC 128kbps",
     "fast wired internet"},
    {"4K", "H264 2160p 13mbps AAC 128kbps", "", "very fast wired internet, and a platform that takes 4K"},
};

// The services' public ingest addresses.
const std::map<std::string_view, std::string>& serverUrls()
{
    // Built on the first call and only read afterwards. The keys are views of string literals, so
    // they stay valid for the whole run.
    static const std::map<std::string_view, std::string> urls = {
        {"Twitch", "rtmp://live.twitch.tv/app"},
        {"YouTube Live", "rtmp://a.rtmp.youtube.com/live2"},
        {"YouTube Live Stream Now", "rtmp://a.rtmp.youtube.com/live2"},
        {"YouTube Live RTMPS", "rtmps://a.rtmps.youtube.com:443/live2"},
        {"Facebook Stream Key", "rtmps://live-api-s.facebook.com:443/rtmp/"},
        {"Facebook", "rtmps://live-api-s.facebook.com:443/rtmp/"},
        {"Custom SRT Server", "srt://"},
        {"Vimeo", "rtmps://rtmp-global.cloud.vimeo.com:443/live"},
        {"Restream", "rtmp://live.restream.io/live"},
    };
    return urls;
}

// Null is an ordinary answer: "Vimeo" has a server address but no platform entry.
const StreamPlatform* platformOf(std::string_view kind)
{
    for (const StreamPlatform& p : kStreamPlatforms)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

const StreamingQualityPreset* streamingRow(std::string_view name)
{
    return findQualityPreset(QualityPresetTable(kStreamingProfiles), name);
}

}  // namespace

// constinit makes the compiler reject a run-time initialization, so the initializers of globals in
// other source files can read these spans whatever order they run in.
constinit const QualityPresetTable streamingProfiles{kStreamingProfiles};
constinit const QualityPresetTable outputQualityPresets{kSrtQualityPresets};
constinit const OptionTable streamDestinationKinds{kStreamDestinationKinds};
constinit const std::span<const StreamPlatform> streamPlatforms{kStreamPlatforms};
constinit const std::span<const BandwidthLevel> bandwidthLevels{kBandwidthLevels};

const StreamingQualityPreset* findQualityPreset(QualityPresetTable table, std::string_view name)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [name](const StreamingQualityPreset& row) { return row.name == name; });
    // The pointer leads into the array behind the span, so it outlives the by-value `table` but
    // not that array.
    return it == table.end() ? nullptr : &*it;
}

std::string defaultServerUrl(std::string_view kind)
{
    const auto& urls = serverUrls();
    const auto it = urls.find(kind);
    return it == urls.end() ? std::string() : it->second;
}

int requiredUploadMbps(int videoKbps, int audioKbps)
{
    // Widened before adding, because two large int rates could overflow an int sum.
    const long long kbps = static_cast<long long>(videoKbps) + audioKbps;
    // For 2500 and 128 kbit/s, 2628 times 1.5 is 3942 kbit/s, or 3.942 Mbit/s, which rounds up to
    // 4.
    return int(std::ceil(double(kbps) * 1.5 / 1000.0));
}

std::string streamHelpLine(std::string_view kind)
{
    const StreamPlatform* platform = platformOf(kind);
    if (!platform)
        return {};
    // Stays empty for a platform without a key hint, so "Custom SRT Server" gets no help line at
    // all.
    std::string keyHelp;
    if (!platform->keyHint.empty())
        keyHelp = "Stream key: " + std::string(platform->keyHint) + ".";
    // A platform with a server hint but no fixed address hands out a server per broadcast: "VK
    // Video" and "Rutube" pass, while "Twitch" has an address and gets the key text alone. "Custom
    // RTMP Server" also has a hint and no address, but its hint is a pattern to type, not a place
    // to copy from, so it is excluded by name.
    const bool ownServerPerBroadcast = defaultServerUrl(kind).empty() && !platform->serverHint.empty() &&
                                       kind != "Custom RTMP Server" && kind != "Custom SRT Server";
    if (!ownServerPerBroadcast)
        return keyHelp;
    return std::string(platform->label) +
           " gives every broadcast its own server: copy the server URL and the stream key from there. " + keyHelp;
}

std::string serverPlaceholder(std::string_view kind)
{
    std::string url = defaultServerUrl(kind);
    if (!url.empty())
        return url;
    const StreamPlatform* platform = platformOf(kind);
    if (platform && !platform->serverHint.empty())
        return std::string(platform->serverHint);
    return "rtmp://";
}

// Either orientation finds the same level: both "Facebook H264 720p 3.5mbps AAC 128kbps" and
// "Vertical H264 1280p 3.5mbps Main AAC 128kbps" give "Good". A preset outside the levels gives
// null even though it is a valid stream quality.
const BandwidthLevel* bandwidthLevelOf(std::string_view quality)
{
    if (quality.empty())
        return nullptr;  // not the missing vertical quality of "Low" and "4K"
    for (const BandwidthLevel& level : kBandwidthLevels)
        if (level.quality == quality || level.verticalQuality == quality)
            return &level;
    return nullptr;
}

// Moves within one level where it can: "H264 1080p 6mbps AAC 128kbps" turned vertical becomes
// "Vertical H264 1920p 6mbps Main AAC 128kbps". "Low" and "4K" have no vertical quality and take
// that of "Standard", so turning back from there gives "Standard", not the level the stream
// started with. The result views a string literal and needs no owner.
std::string_view orientedQuality(std::string_view current, bool vertical)
{
    const BandwidthLevel& standard = kBandwidthLevels[1];
    const BandwidthLevel* level = bandwidthLevelOf(current);
    const StreamingQualityPreset* row = streamingRow(current);
    // True only for a known preset lying the wrong way: 1280 by 720 is not portrait, so it differs
    // when `vertical` is true. An unknown name has no row and never counts as wrong.
    const bool otherOrientation = row && (row->width < row->height) != vertical;
    // A preset outside the levels is kept when it already lies the right way, and so is a name the
    // table does not know. A level's quality goes on even then, and comes back as the same name.
    if (!level && !otherOrientation)
        return {};
    // A preset without a level has no counterpart, so "H264 1080p 3mbps AAC 128kbps" turned
    // vertical takes the vertical quality of "Standard".
    const BandwidthLevel& from = level ? *level : standard;
    if (!vertical)
        return from.quality;
    return from.verticalQuality.empty() ? standard.verticalQuality : from.verticalQuality;
}

}  // namespace kvn
