// Streaming vocabularies and how a stream picks its quality.
#include "model/streaming_presets.h"
#include "model/streaming_settings.h"

#include <gtest/gtest.h>

namespace kvn {

// The sizes are asserted before anything is indexed, because an ASSERT ends the test at once while
// an EXPECT would go on to read past the end of a shorter table. The fixed positions also pin the
// order of the rows, not just their presence.
TEST(StreamingPresets, Tables)
{
    ASSERT_EQ(streamingProfiles.size(), 29u);
    ASSERT_EQ(outputQualityPresets.size(), 13u);
    ASSERT_EQ(streamDestinationKinds.size(), 29u);
    ASSERT_EQ(streamPlatforms.size(), 7u);
    ASSERT_EQ(bandwidthLevels.size(), 6u);

    const StreamingQualityPreset& first = streamingProfiles[0];
    EXPECT_EQ(first.name, "H264 720p 2.5mbps AAC 128kbps");
    EXPECT_EQ(first.width, 1280);
    EXPECT_EQ(first.videoKbps, 2500);
    EXPECT_EQ(streamingProfiles[28].name, "H264 2160p 13mbps AAC 128kbps");
    // The lookup returns a pointer that is null when no row has the name, hence the ASSERT before
    // each dereference. Names match exactly: the first profile's name in lower case finds nothing.
    const StreamingQualityPreset* twitch = findQualityPreset(streamingProfiles, "Twitch H264 720p60 4.5mbps High AAC 128kbps");
    ASSERT_TRUE(twitch);
    EXPECT_EQ(twitch->profile, "High");
    const StreamingQualityPreset* vertical = findQualityPreset(streamingProfiles, "Vertical H264 1920p 6mbps Main AAC 128kbps");
    ASSERT_TRUE(vertical);
    EXPECT_LT(vertical->width, vertical->height);
    EXPECT_FALSE(findQualityPreset(streamingProfiles, "h264 720p 2.5mbps aac 128kbps"));

    for (const StreamingQualityPreset& row : outputQualityPresets) {
        EXPECT_EQ(row.width, 1920) << row.name;
        EXPECT_EQ(row.height, 1080) << row.name;
        EXPECT_TRUE(row.name.starts_with(row.codec)) << row.name;
    }
    EXPECT_EQ(outputQualityPresets[0].name, "H264 2mbps AAC 128kbps");
    EXPECT_EQ(streamDestinationKinds[2], "None");
    EXPECT_EQ(streamDestinationKinds[28], "YouTube Live RTMPS");

    // Every quality a bandwidth level names is a row.
    for (const BandwidthLevel& level : bandwidthLevels) {
        EXPECT_TRUE(findQualityPreset(streamingProfiles, level.quality)) << level.level;
        // A level may come without a vertical quality, and an empty name is no row, so it is
        // skipped here.
        if (!level.verticalQuality.empty()) {
            EXPECT_TRUE(findQualityPreset(streamingProfiles, level.verticalQuality)) << level.level;
        }
    }
    // Every platform's kind is a destination kind.
    for (const StreamPlatform& p : streamPlatforms)
        EXPECT_TRUE(hasRow(streamDestinationKinds, p.kind)) << p.label;
    EXPECT_EQ(streamPlatforms[0].kind, "YouTube Live");
}

// The addresses are checked by scheme and ending, so the host may change without touching this
// test. A kind with no known server gives an empty string and not a guess, and so does a known
// kind in the wrong case, such as "youtube live".
TEST(StreamingPresets, ServerAddresses)
{
    for (const char* kind : {"Custom RTMP Server", "None", "LiveLAN", "youtube live", ""})
        EXPECT_EQ(defaultServerUrl(kind), "") << kind;
    EXPECT_EQ(defaultServerUrl("Custom SRT Server"), "srt://");
    EXPECT_EQ(defaultServerUrl("YouTube Live"), defaultServerUrl("YouTube Live Stream Now"));
    EXPECT_EQ(defaultServerUrl("Facebook"), defaultServerUrl("Facebook Stream Key"));
    EXPECT_TRUE(defaultServerUrl("Twitch").starts_with("rtmp://"));
    EXPECT_TRUE(defaultServerUrl("Twitch").ends_with("/app"));
    EXPECT_TRUE(defaultServerUrl("YouTube Live").ends_with("/live2"));
    EXPECT_TRUE(defaultServerUrl("YouTube Live RTMPS").starts_with("rtmps://"));
    EXPECT_TRUE(defaultServerUrl("YouTube Live RTMPS").ends_with(":443/live2"));
    EXPECT_TRUE(defaultServerUrl("Facebook").ends_with(":443/rtmp/"));
    EXPECT_TRUE(defaultServerUrl("Vimeo").ends_with(":443/live"));
    EXPECT_TRUE(defaultServerUrl("Restream").ends_with("/live"));

    // A kind with a default server shows that same address as its placeholder. The custom RTMP
    // kind, whose default is empty, shows a sample form instead, and Castr shows just the scheme.
    EXPECT_EQ(serverPlaceholder("Twitch"), defaultServerUrl("Twitch"));
    EXPECT_EQ(serverPlaceholder("Custom RTMP Server"), "rtmp://server/app");
    EXPECT_EQ(serverPlaceholder("Castr"), "rtmp://");
}

TEST(StreamingPresets, HelpLines)
{
    EXPECT_EQ(streamHelpLine("Twitch"), "Stream key: Twitch Creator Dashboard ▸ Settings ▸ Stream ▸ Primary Stream key.");
    EXPECT_EQ(streamHelpLine("VK Video"),
              "VK Video gives every broadcast its own server: copy the server URL and the stream key from there. "
              "Stream key: VK Video ▸ Create broadcast ▸ Streaming software ▸ Stream key.");
    EXPECT_EQ(streamHelpLine("Custom RTMP Server"), "Stream key: The stream name or key your server expects.");
    EXPECT_EQ(streamHelpLine("Custom SRT Server"), "");
    EXPECT_EQ(streamHelpLine("Castr"), "");
}

TEST(StreamingPresets, UploadNeeded)
{
    // The rows fit one and a half times the summed video and audio rate, rounded up to whole
    // megabits. For 2500 and 128 kbps that is 2628 x 1.5 = 3942 kbps, so 4. For 2000 and 0 it is
    // exactly 3000, which stays 3, so an exact result must not be rounded up further.
    const std::tuple<int, int, int> cases[] = {{2500, 128, 4}, {6000, 128, 10}, {13000, 128, 20},
                                               {0, 0, 0},      {500, 96, 1},    {2000, 0, 3}};
    for (const auto& [video, audio, mbps] : cases)
        EXPECT_EQ(requiredUploadMbps(video, audio), mbps) << video << "+" << audio;
}

TEST(StreamingPresets, SwitchingOrientation)
{
    struct Case {
        const char* current;
        bool vertical;
        std::string_view expected;  // empty: keeps its quality
    };
    // The switch goes through the bandwidth level that names the current quality, and takes that
    // level's quality for the other orientation. A known landscape quality with no vertical
    // partner falls back to the 1280p 2.5mbps vertical one, as the two Twitch and 2160p rows
    // turned vertical show. A name that is no row gives an empty result, which leaves a user's own
    // quality alone.
    const Case cases[] = {
        {"H264 720p 2.5mbps AAC 128kbps", true, "Vertical H264 1280p 2.5mbps Main AAC 128kbps"},
        {"Vertical H264 1920p 6mbps Main AAC 128kbps", false, "H264 1080p 6mbps AAC 128kbps"},
        {"H264 480p 1mbps AAC 96kbps", true, "Vertical H264 1280p 2.5mbps Main AAC 128kbps"},  // "Low" has none
        {"H264 2160p 13mbps AAC 128kbps", true, "Vertical H264 1280p 2.5mbps Main AAC 128kbps"},
        {"Twitch H264 1080p60 6mbps High AAC 128kbps", true, "Vertical H264 1280p 2.5mbps Main AAC 128kbps"},
        {"Twitch H264 1080p60 6mbps High AAC 128kbps", false, ""},  // already landscape, in no level
        {"My own quality", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orientedQuality(c.current, c.vertical), c.expected) << c.current << " " << c.vertical;
    // A level is found by its vertical name as well as its landscape one. An empty name must still
    // find none, although a level without a vertical quality holds an empty string there.
    EXPECT_EQ(bandwidthLevelOf("Vertical H264 1280p 3.5mbps Main AAC 128kbps")->level, "Good");
    EXPECT_FALSE(bandwidthLevelOf(""));
}

TEST(StreamingSettings, ProfileInUseIsClamped)
{
    StreamingSettings s;
    // With no profiles there is no valid index, so -1 is returned and profileInUse gives a default
    // profile instead of indexing an empty list.
    EXPECT_EQ(selectedProfileIndex(s), -1);
    EXPECT_EQ(profileInUse(s), StreamingProfile{});
    s.profiles = {StreamingProfile{}, StreamingProfile{}};
    s.profiles[1].name = "Second";
    // An index outside the list moves to the nearest end: with two profiles, 7 becomes 1 and -3
    // becomes 0. A stale selection thus still names a real profile.
    const std::pair<int, int> cases[] = {{7, 1}, {-3, 0}, {0, 0}, {1, 1}};
    for (const auto& [selected, index] : cases) {
        s.selectedProfile = selected;
        EXPECT_EQ(selectedProfileIndex(s), index) << selected;
    }
    s.selectedProfile = 9;
    EXPECT_EQ(profileInUse(s).name, "Second");
}

TEST(StreamingSettings, KeyframeSeconds)
{
    // The number in front of the unit counts only if it is finite and above zero. Zero, negative,
    // missing and infinite values all give 2 seconds, and fractions such as 1.5 are kept.
    const std::pair<const char*, double> cases[] = {
        {"2 seconds", 2}, {"4 seconds", 4}, {"0 seconds", 2}, {"-1 seconds", 2},
        {"1.5 seconds", 1.5}, {"seconds", 2}, {"", 2}, {"inf seconds", 2}};
    for (const auto& [text, seconds] : cases)
        EXPECT_DOUBLE_EQ(keyframeSeconds(text), seconds) << text;
}

TEST(StreamingSettings, StreamQualityFollowsStream1WhenShared)
{
    StreamingProfile profile;
    // Keyframe and threads belong to the profile as a whole. They differ from the values in the
    // per-stream entries, so the checks below can tell which side won.
    profile.quality.keyframe = "4 seconds";
    profile.quality.threads = 8;
    StreamingQualitySettings own;
    own.width = 640;
    own.height = 360;
    own.videoKbps = 800;
    own.threads = 1;
    // A default destination shares Stream 1's quality until useStream1Quality is cleared. Streams
    // are numbered from 1, so stream 3 is d[2] here.
    std::vector<StreamingDestination> d(3, defaultDestination(false));
    d[0] = defaultDestination(true);
    // A destination's named quality overrides the numbers of its stream's entry. "Custom" matches
    // no row, so the 640x360 at 800 kbps set above stays in force for Stream 1.
    d[0].quality = "Custom";
    d[2].quality = "H264 1080p 6mbps AAC 128kbps";  // ignored while it shares Stream 1's

    // No per-stream qualities: every stream uses the profile's quality.
    EXPECT_EQ(streamQuality(profile, d, 3).width, 1280);

    // One entry per stream, in stream order. Only the first carries unusual numbers, so a width of
    // 640 proves that entry 0 was used.
    profile.qualities = {own, StreamingQualitySettings{}, StreamingQualitySettings{}};
    const StreamingQualitySettings shared = streamQuality(profile, d, 3);
    EXPECT_EQ(shared.width, 640);         // entry 0, Stream 1's
    EXPECT_EQ(shared.videoKbps, 800);     // "Custom" names no row
    EXPECT_EQ(shared.keyframe, "4 seconds");  // shared settings from the profile
    EXPECT_EQ(shared.threads, 8);

    // Once apart, stream 3 starts from entry 2 and its named row then sets 1920 wide at 6000 kbps.
    // Threads stay 8, since the profile's shared settings apply on this path too.
    d[2].useStream1Quality = false;
    const StreamingQualitySettings apart = streamQuality(profile, d, 3);
    EXPECT_EQ(apart.width, 1920);  // its own named row over entry 2
    EXPECT_EQ(apart.videoKbps, 6000);
    EXPECT_EQ(apart.threads, 8);

    // A stream past the destination list counts as a default one.
    EXPECT_EQ(streamQuality(profile, d, 5).width, 640);
}

}  // namespace kvn
