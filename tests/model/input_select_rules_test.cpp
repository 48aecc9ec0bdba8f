// The Add Input pages' lists and the rules that read them.
#include "model/input_kinds.h"
#include "model/input_select_rules.h"
#include "model/option_tables.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(InputSelectRules, ChosenFilesMakeTheirInputTypes)
{
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"/media/photo.JPG", "Image"},         // the suffix is lowered first
        {"/media/clip.MOV", "Video"},          //
        {"/media/show.xyz", "Video"},          // in no list: tried as a video
        {"/media/song.tar.mp3", "AudioFile"},  // the text after the last dot
        {"/media.mp3/readme", "Video"},        // a dot in a folder is not the suffix
        {"/media/noext", "Video"},             //
        {"C:\\show\\cue.WAV", "AudioFile"},    // a path with back slashes
        {"/media/frame.tga", "Image"},         //
        {"/media/.wav", "AudioFile"},          // a name that is all suffix
    };
    for (const Case& c : cases)
        EXPECT_EQ(mediaFileType(c.path), c.type) << c.path;
    // Unlike mediaFileType, which calls anything unknown a video, this check says yes only to a
    // suffix in the video list.
    EXPECT_TRUE(hasVideoExtension("/shots/intro.WEBM"));
    EXPECT_FALSE(hasVideoExtension("/shots/frame_0001.png"));
    // A name without a dot has no suffix, even when the whole name reads like one.
    EXPECT_FALSE(hasVideoExtension("/shots/ts"));
}

TEST(InputSelectRules, StreamTypesThatListenAndTheirSrtModes)
{
    struct Case {
        std::string_view type;
        bool listens;
        std::optional<SrtMode> srt;
    };
    // Listening and SRT are independent. Transport Stream over TCP listens without being SRT, and
    // SRT (Caller) is SRT without listening. No value in the last column means that the type is
    // not SRT at all.
    const Case cases[] = {
        {"RTSP over UDP", false, std::nullopt},
        {"Transport Stream over TCP", true, std::nullopt},
        {"Transport Stream over TCP Pull", false, std::nullopt},  // begins like the listening row
        {"Transport Stream over UDP", false, std::nullopt},
        {"VLC (RTMP,UDP,RTP,RTSP,TS)", false, std::nullopt},
        {"SRT (Caller)", false, SrtMode::Caller},
        {"SRT (Listener)", true, SrtMode::Listener},
        {"SRT (Rendezvous)", false, SrtMode::Rendezvous},
        {"", false, std::nullopt},
    };
    ASSERT_EQ(streamTypes.size(), 9u);
    for (const Case& c : cases) {
        EXPECT_EQ(streamListens(c.type), c.listens) << c.type;
        EXPECT_EQ(srtMode(c.type), c.srt) << c.type;
    }
    EXPECT_EQ(srtModeName(SrtMode::Rendezvous), "rendezvous");
}

TEST(InputSelectRules, AudioTrackChoices)
{
    ASSERT_EQ(audioTrackChoices.size(), 9u);
    EXPECT_EQ(audioTrackNumber("All"), std::nullopt);
    // Row n of the table holds track n, so the number can be checked against the index; row 0 is
    // not a numbered track.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(audioTrackNumber(audioTrackChoices[std::size_t(n)]), n);
    // The whole text must be a valid choice. Trailing characters, track zero and a missing number
    // all give no value, the same answer as "All".
    EXPECT_EQ(audioTrackNumber("Track 3x"), std::nullopt);
    EXPECT_EQ(audioTrackNumber("Track 0"), std::nullopt);
    EXPECT_EQ(audioTrackNumber("Track "), std::nullopt);
}

TEST(InputSelectRules, ListsAsThePagesOfferThem)
{
    EXPECT_EQ(audioFileExts.size(), 9u);
    EXPECT_EQ(imageFileExts.size(), 9u);
    EXPECT_EQ(videoFileExts.size(), 16u);
    EXPECT_EQ(captureResolutions.size(), 16u);
    EXPECT_EQ(captureResolutions[12], "1920x1080");
    EXPECT_EQ(capturePixelFormats.size(), 13u);
    EXPECT_EQ(capturePixelFormats.front(), "Default");
    ASSERT_EQ(replayCameraNames.size(), 18u);
    // The table counts from 0 and the names from 1, so index 15 is Camera16, the last camera
    // before the two rows that are not numbered.
    EXPECT_EQ(replayCameraNames[15], "Camera16");
    EXPECT_EQ(replayCameraNames[16], "Master");
    EXPECT_EQ(replayCameraNames[17], "Follow");
    // Suffixes are looked up in lower case and without their dot. A row with a capital or a dot
    // could never match, and its files would be treated as if the suffix were in no list.
    for (OptionTable table : {audioFileExts, imageFileExts, videoFileExts})
        for (std::string_view row : table)
            EXPECT_EQ(row.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ."), std::string_view::npos) << row;
}

// Each input type names the page that creates it; a type without one names none.
TEST(InputSelectRules, InputKindsNameTheirAddInputPage)
{
    struct Case {
        const char* type;
        const char* kind;
    };
    const Case cases[] = {
        {"Blank", "Colour"},
        {"ColourBars", "Colour"},
        {"Colour", "Colour"},
        {"DeckLink", "Camera"},
        {"AudioFile", "Audio"},
        {"Desktop", "NDI / OMT / Desktop Capture"},
        {"Browser", "Web Browser"},
        {"Jitsi", "Jitsi / Kontur Talk"},
        {"TestSignal", "Test Signals"},
        {"AudioMonitor", ""},
        {"Mix", ""},
        {"Nope", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inputKind(c.type).selectKind, c.kind) << c.type;
    // Counts the kinds that name a page. A new kind with a page, or a page name lost from a
    // descriptor, changes the sum even if the cases above do not mention that kind.
    int named = 0;
    for (const InputKind& kind : inputKinds())
        named += kind.selectKind.empty() ? 0 : 1;
    EXPECT_EQ(named, 37) << "every row of the table but Placeholder, which is not built yet";
}

TEST(InputSelectRules, AudioChannelChoicesFollowTheChannelCount)
{
    using Choices = std::vector<std::string>;
    struct Case {
        int channels;
        Choices choices;
    };
    // Pairs come first, then the single channels, then "All". An odd last channel has no partner
    // and appears only as a single, as 3 does in the third row. "All" is offered from three
    // channels up, because with two the pair already covers everything.
    const Case cases[] = {
        {0, {"1"}},  // a count below one reads as one
        {1, {"1"}},
        {2, {"1 + 2", "1", "2"}},
        {3, {"1 + 2", "1", "2", "3", "All"}},
        {6, {"1 + 2", "3 + 4", "5 + 6", "1", "2", "3", "4", "5", "6", "All"}},
        {8, {"1 + 2", "3 + 4", "5 + 6", "7 + 8", "1", "2", "3", "4", "5", "6", "7", "8", "All"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audioInputChannelChoices(c.channels), c.choices) << c.channels << " channels";
}

TEST(InputSelectRules, CamerasOfOneDescriptionAreNumbered)
{
    using Names = std::vector<std::string>;
    // The first camera keeps its bare name and the second is numbered 2, so a lone camera is never
    // numbered. The comparison minds case, which leaves "usb cam" a name of its own.
    EXPECT_EQ(numberedCameraNames({"USB Cam", "Webcam", "USB Cam", "USB Cam", "usb cam"}),
              (Names{"USB Cam", "Webcam", "USB Cam (2)", "USB Cam (3)", "usb cam"}));
    EXPECT_EQ(numberedCameraNames({}), Names{});
}

TEST(InputSelectRules, StreamHistoryKeepsTwentyAddressesOnceEach)
{
    using History = std::vector<std::string>;
    EXPECT_EQ(withAddressFirst({}, "udp://a"), History{"udp://a"});
    EXPECT_EQ(withAddressFirst({"udp://b", "udp://a", "udp://c", "udp://a"}, "udp://a"),
              (History{"udp://a", "udp://b", "udp://c"}))
        << "an address already listed moves to the front, every copy of it gone";
    History full;
    for (int i = 0; i < 20; ++i)
        full.push_back("rtsp://host/" + std::to_string(i));
    // The history is full with hosts 0 to 19. Putting one in front makes 21, so the last entry,
    // host 19, is dropped and host 18 becomes the last.
    const History after = withAddressFirst(full, "rtsp://new");
    ASSERT_EQ(after.size(), 20u);
    EXPECT_EQ(after.front(), "rtsp://new");
    EXPECT_EQ(after.back(), "rtsp://host/18") << "the oldest falls off";
}

TEST(InputSelectRules, TypedNetworkNamesChooseTheirProtocol)
{
    struct Case {
        const char* name;
        const char* kind;
    };
    const Case cases[] = {
        {"omt://studio:6400", "OMT"}, {"OMT://studio:6400", "OMT"}, {"Omt://x", "OMT"},
        {"CAMERA 1 (Output 1)", "NDI"}, {"omt:/studio", "NDI"},     {"omt", "NDI"},
        {"ndi://host", "NDI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedNetworkKind(c.name), c.kind) << c.name;
}

TEST(InputSelectRules, BrowserAddresses)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  example.com/path a  ", "https://example.com/path a"},  // trimmed, https in front
        {"HTTP://Example.com", "HTTP://Example.com"},              // any scheme's case
        {"file:///tmp/a.html", "file:///tmp/a.html"},              //
        {"about:blank", "about:blank"},                            //
        {"About:blank", "https://About:blank"},                    // "about:" is case-sensitive
        {"127.0.0.1:8080/red.html", "https://127.0.0.1:8080/red.html"},
        {"   ", ""},
    };
    for (const auto& [typed, address] : cases)
        EXPECT_EQ(browserAddress(typed), address) << typed;
}

TEST(InputSelectRules, DelayEstimates)
{
    struct Case {
        double fps;
        int width, height, seconds;
        const char* text;
    };
    // Larger pictures count as 960 x 540 at 4 bytes a pixel, which is 2073600 bytes. The first row
    // is 25 * 5 = 125 frames, or 259200000 bytes; divided by 1048576 that is 247.2, shown as 247.
    // The size is cut and not rounded: the 640 x 360 row comes to 87.9 and shows 87.
    const Case cases[] = {
        {25, 1920, 1080, 5, "125.0 frames, 5 seconds @ 25 FPS (247 MB)"},
        {59.94, 1920, 1080, 10, "599.4 frames, 10 seconds @ 59.94 FPS (1185 MB)"},
        // Below 960 x 540 a frame counts at its own size: 921600 bytes.
        {25, 640, 360, 4, "100.0 frames, 4 seconds @ 25 FPS (87 MB)"},
        {29.97, 3840, 2160, 1, "30.0 frames, 1 seconds @ 29.97 FPS (59 MB)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delayEstimate(c.fps, c.width, c.height, c.seconds), c.text) << c.fps;
}

TEST(InputSelectRules, CallPasswordsAreTenUniformDigits)
{
    // The real generator is random, so the form is checked over many passwords; the exact digits
    // are checked below with fixed draws.
    for (int i = 0; i < 1000; ++i) {
        const std::string password = newCallPassword();
        ASSERT_EQ(password.size(), 10u) << password;
        ASSERT_EQ(password.find_first_not_of("0123456789"), std::string::npos) << password;
    }
    // The top draws, which would favour 0 to 5, are drawn again.
    std::vector<std::uint32_t> draws{4294967295u, 4294967290u, 9, 10, 4294967289u, 1, 2, 3, 4, 5, 6, 7};
    std::size_t next = 0;
    // The at call throws if more draws are asked for than the list holds, so an overrun fails the
    // test instead of reading past the end.
    EXPECT_EQ(callPassword([&] { return draws.at(next++); }), "9091234567");
    // All twelve draws are used, ten for the digits and two rejected, so none is taken without
    // need.
    EXPECT_EQ(next, draws.size());
}

}  // namespace
}  // namespace kvn
