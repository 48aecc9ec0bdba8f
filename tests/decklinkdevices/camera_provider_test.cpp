// What the Camera page offers of DeckLink devices: sizes and rates in the
// production's order, the embedded pairs, key sources and the claim of a
// system camera.
#include "devices/decklink/camera_provider.h"

#include "records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::decklink {
namespace {

using test::modeOf;

using Strings = std::vector<std::string>;

// The display name is built from the key and the label is given apart, so a test can tell which of
// the two was shown. No modes are set; tests that need them add their own.
DeviceInfo capture(const char* key, const char* label, int channels = 2)
{
    DeviceInfo d;
    d.key = QString::fromUtf8(key);
    d.displayName = QStringLiteral("Display of ") + d.key;
    d.label = QString::fromUtf8(label);
    d.canCapture = true;
    d.maxAudioChannels = channels;
    // These two bits are what the expectations below list as SDI and HDMI, after "Default".
    d.inputConnections = 1 | 2;
    return d;
}

TEST(CameraProvider, SizesAndRatesInTheProductionsOrder)
{
    DeviceInfo d = capture("pid:1", "Card");
    d.card = "card 1";
    // An interlaced mode carries its frame rate, 25 for 1080i50, yet is offered by its fields as
    // "PAL 50i". 1080i50 stands before 1080p50, which decides their order when they tie.
    d.inputModes = {modeOf("1080p25", 1920, 1080, 25),     modeOf("1080i50", 1920, 1080, 25, true),
                    modeOf("1080p2997", 1920, 1080, 29.97), modeOf("720p50", 1280, 720, 50),
                    modeOf("1080p50", 1920, 1080, 50),     modeOf("720p60", 1280, 720, 60),
                    modeOf("PAL", 720, 576, 25, true),     modeOf("1080p24", 1920, 1080, 24)};
    // at(0) throws when the device is not offered, which fails the test at once.
    const auto listed = [&](ProductionFormat production) { return providerDevices({d}, production).at(0); };

    const CameraDeviceRegistry::Device at720 = listed({"1280x720", "NTSC 29.97p", 29.97});
    EXPECT_EQ(at720.id, "pid:1");
    EXPECT_EQ(at720.name, "Card");
    EXPECT_EQ(at720.label, "card 1");
    EXPECT_EQ(at720.inputs, (Strings{"Default", "SDI", "HDMI"}));
    EXPECT_EQ(at720.resolutions, (Strings{"1280x720", "1920x1080", "720x576"}));
    // Distances from 29.97 are 4.97 for 25p, 5.97 for 24p and 20.03 for both 50i and 50p. The
    // interlaced mode therefore counts as 50 and not as 25, and the tie leaves 50i ahead because
    // its mode comes first.
    EXPECT_EQ(at720.frameRates.at("1920x1080"), (Strings{"NTSC 29.97p", "PAL 25p", "FILM 24p", "PAL 50i", "PAL 50p"}))
        << "the production's rate name first, then by closeness, ties in mode order";
    EXPECT_EQ(at720.pixelFormats, (Strings{"Default", "UYVY"}));

    const CameraDeviceRegistry::Device at1080 = listed({"1920x1080", "PAL 50p", 50});
    EXPECT_EQ(at1080.resolutions, (Strings{"1920x1080", "1280x720", "720x576"}));
    // 50i and 50p are both at distance 0 and 50i comes first among the modes, so only the match
    // with the production's rate name puts 50p in front.
    EXPECT_EQ(at1080.frameRates.at("1920x1080"), (Strings{"PAL 50p", "PAL 50i", "NTSC 29.97p", "PAL 25p", "FILM 24p"}));
    EXPECT_EQ(at1080.frameRates.at("720x576"), (Strings{"PAL 50i"}));

    EXPECT_EQ(listed({"3840x2160", "", 25}).resolutions, (Strings{"1920x1080", "1280x720", "720x576"}))
        << "larger first when the production's size is not offered";
}

TEST(CameraProvider, EmbeddedPairsAndKeySources)
{
    const std::vector<CameraDeviceRegistry::Device> one = providerDevices({capture("a", "A", 16)}, {});
    ASSERT_EQ(one.size(), 1u);
    // Sixteen channels make 8 pairs; with "Default" in front and "All Channels" at the end that is
    // 10 entries.
    EXPECT_EQ(one[0].audioInputs.size(), 10u);
    EXPECT_EQ(one[0].audioInputs[1], "Embedded 1/2");
    EXPECT_EQ(one[0].audioInputs[8], "Embedded 15/16");
    EXPECT_EQ(one[0].audioInputs[9], "All Channels");
    EXPECT_TRUE(one[0].keySources.empty()) << "a single device has no key source";
    EXPECT_EQ(providerDevices({capture("a", "A", 2)}, {})[0].audioInputs,
              (Strings{"Default", "Embedded 1/2", "All Channels"}));
    // Without the limit 64 channels would give 32 pairs and 34 entries.
    EXPECT_EQ(providerDevices({capture("a", "A", 64)}, {})[0].audioInputs.size(), 10u) << "at most 16 channels offered";

    DeviceInfo player = capture("p", "Player");
    player.canCapture = false;
    DeviceInfo unlabelled = capture("b", "");
    // The playback-only device sits in the middle, so index 1 below shows that it is skipped and
    // leaves no gap.
    const std::vector<CameraDeviceRegistry::Device> two = providerDevices({capture("a", "A"), player, unlabelled}, {});
    ASSERT_EQ(two.size(), 2u) << "the playback-only device is not offered";
    EXPECT_EQ(two[1].name, "Display of b") << "the display name when there is no label";
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A key source is another offered device, given as its id and shown name. Neither the device
    // itself nor the player appears.
    EXPECT_EQ(two[0].keySources, (Pairs{{"b", "Display of b"}}));
    EXPECT_EQ(two[1].keySources, (Pairs{{"a", "A"}}));
}

TEST(CameraProvider, MakesTheInputOfTheChoices)
{
    DeviceInfo d = capture("pid:1", "Card");
    d.inputModes = {modeOf("1080i50", 1920, 1080, 25, true), modeOf("1080p50", 1920, 1080, 50)};
    // The second device has no modes; it is here to serve as a key source.
    const std::vector<DeviceInfo> known = {d, capture("pid:2", "Other")};
    const std::vector<CameraDeviceRegistry::Device> listed = providerDevices(known, {});
    CameraDeviceRegistry::Choices choices;
    choices.input = "SDI";
    choices.resolution = "1920x1080";
    choices.frameRate = "PAL 50p";
    choices.videoFormat = "UYVY";
    choices.audioInput = "Embedded 3/4";
    choices.audioEnabled = false;
    // The size and rate chosen by name are turned back into one of the device's modes: 1920x1080
    // with "PAL 50p" becomes 1080p50. The modes come from the known devices, not from the listed
    // entry.
    NewInput made = makeDeckLinkInput(listed[0], choices, known);
    EXPECT_EQ(made.type, "DeckLink");
    EXPECT_EQ(made.title, "Card");
    EXPECT_EQ(made.source.deviceId, "pid:1");
    EXPECT_EQ(made.source.deviceLabel, "Card");
    EXPECT_EQ(made.source.resolution, "1080p50");
    EXPECT_EQ(made.source.videoFormat, "UYVY");
    // Compared as a whole object, so this also shows that no key entries are written while no key
    // source is chosen.
    EXPECT_EQ(made.source.params->get(),
              (nlohmann::json{{"connection", "SDI"}, {"audio", false}, {"audioInput", "Embedded 3/4"}}));

    choices.frameRate = "PAL 50i";
    EXPECT_EQ(makeDeckLinkInput(listed[0], choices, known).source.resolution, "1080i50");
    choices.frameRate = "NTSC 29.97p";
    EXPECT_EQ(makeDeckLinkInput(listed[0], choices, known).source.resolution, "Auto") << "no such mode";
    // The listed entry is still the same but the device is no longer known, as when it goes away
    // after the page was filled.
    EXPECT_EQ(makeDeckLinkInput(listed[0], choices, {}).source.resolution, "Auto") << "the device is gone";

    // The key's label is looked up by its id, and the title gains "+ Key".
    choices.keySource = "pid:2";
    made = makeDeckLinkInput(listed[0], choices, known);
    EXPECT_EQ(made.title, "Card + Key");
    EXPECT_EQ(made.source.params->get()["keyDevice"], "pid:2");
    EXPECT_EQ(made.source.params->get()["keyLabel"], "Other");
    // An id that is not among the offered key sources is dropped without an error, and the input
    // is made as if none had been chosen.
    choices.keySource = "pid:9";
    made = makeDeckLinkInput(listed[0], choices, known);
    EXPECT_EQ(made.title, "Card") << "a key source the device does not offer";
    EXPECT_FALSE(made.source.params->get().contains("keyDevice"));
}

TEST(CameraProvider, ClaimsDeckLinkCamerasWhileTheDriverIsThere)
{
    // The second and third rows share one name and differ only in whether the driver is there, so
    // the name alone does not claim a camera. The lower-case spelling has to match too.
    const struct {
        const char* name;
        bool available;
        bool claimed;
    } cases[] = {{"Blackmagic WDM Capture", true, true}, {"decklink video capture", true, true},
                 {"decklink video capture", false, false}, {"USB Camera", true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(claimsCamera(c.name, c.available), c.claimed) << c.name << " " << c.available;
}

}  // namespace
}  // namespace kvn::decklink
