// The repair every loaded settings file gets: list entries that newer
// versions expect, and the migrations keyed by deintRev and audioRev.
#include "model/settings_file.h"
#include "settings_test_support.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace kvn {

TEST(SettingsFixUps, LegacyFileIsCompletedAndMigrated)
{
    const QString folder = test::freshFolder("legacy");
    const QString path = folder + "/settings.json";
    QFile::copy(KVN_TEST_DATA "/settings/legacy_settings.json", path);
    AppSettings s;
    QString notice;
    // Its members of the wrong kind are named, each at its default (no good
    // copy is beside it); the web port among them holds the servers.
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Mended);
    for (const char* named : {"display.theme", "web.port", "alerts.volumeDb", "window.x", "ext"})
        EXPECT_TRUE(notice.contains(named)) << named << ": " << notice.toStdString();
    EXPECT_TRUE(serversHeld(s));

    // Full-screen displays: one entry is replaced by the default four.
    ASSERT_EQ(s.display.fullscreen.size(), 4u);
    EXPECT_EQ(s.display.fullscreen[0].display, "1");
    EXPECT_EQ(s.display.fullscreen[3].display, "None");
    EXPECT_FALSE(s.display.fullscreen[0].limitedRange);
    // Wrongly typed members keep their defaults; unknown texts are kept.
    EXPECT_EQ(s.display.theme, "Charcoal8");
    EXPECT_EQ(s.display.aspect, "Ultra");
    EXPECT_EQ(s.performance.priority, "Realtime");
    EXPECT_EQ(s.web.port, 8088);
    EXPECT_EQ(s.options.quickPlayDuration, 500.0);
    EXPECT_EQ(s.alerts.volumeDb, -20.0);
    EXPECT_TRUE(s.alerts.volume);
    EXPECT_EQ(s.audio.sampleRate, 44100);
    EXPECT_EQ(s.audio.voice.confidence, 90.0);

    // Outputs: eight slots, sixteen overlay flags each, added flags true.
    ASSERT_EQ(s.outputs.slots.size(), 8u);
    EXPECT_EQ(s.outputs.slots[0].overlays,
              (std::vector<bool>{false, false, true, false, true, true, true, true, true, true, true, true, true,
                                 true, true, true}));
    EXPECT_EQ(s.outputs.slots[1].overlays, std::vector<bool>(16, false));
    EXPECT_EQ(s.outputs.slots[2].source, "Preview");
    EXPECT_EQ(s.outputs.slots[7], OutputSlot{});
    EXPECT_EQ(s.outputs.slots[0].srtSettings.passphrase, "plain-old-phrase");

    // MultiView: the short layout keeps its fields but takes the eight default slots; a second is added.
    ASSERT_EQ(s.outputs.multiView.size(), 2u);
    EXPECT_EQ(s.outputs.multiView[0].mix, 3);
    EXPECT_EQ(s.outputs.multiView[0].slots, defaultMultiView().slots);
    EXPECT_EQ(s.outputs.multiView[1], defaultMultiView());

    // Deinterlacing: exactly "Blend" migrates, once.
    EXPECT_EQ(s.decoders.deintCamera, "Motion Adaptive");
    EXPECT_EQ(s.decoders.deintVideo, "blend");
    EXPECT_EQ(s.decoders.deintRev, 1);

    // Recording: storage folder, the one disabled recorder gets a disabled second.
    EXPECT_EQ(s.recording.folder, test::kStorage);
    ASSERT_EQ(s.recording.recorders.size(), 2u);
    EXPECT_EQ(s.recording.recorders[0].format, "FFMPEG");
    EXPECT_FALSE(s.recording.recorders[0].enabled);
    EXPECT_FALSE(s.recording.recorders[1].enabled);

    // External outputs: the first four, "Master" and empty migrated to "Output".
    ASSERT_EQ(s.external.outputs.size(), 4u);
    EXPECT_EQ(s.external.outputs[0].audioChannels, "Output");
    EXPECT_EQ(s.external.outputs[1].audioChannels, "Output");
    EXPECT_EQ(s.external.outputs[2].audioChannels, "BusA");
    EXPECT_EQ(s.external.outputs[3].device, "Card 4");
    EXPECT_EQ(s.external.audioRev, 1);

    EXPECT_EQ(s.tally.arduino, defaultArduinoTable());

    // Streaming: a non-empty list gets "None" streams; an empty one starts with a custom server.
    ASSERT_EQ(s.streaming.profiles.size(), 2u);
    const auto& twitch = s.streaming.profiles[0].destinations;
    ASSERT_EQ(twitch.size(), 5u);
    EXPECT_EQ(twitch[0].destination, "Twitch");
    EXPECT_EQ(twitch[0].key, "old-plain-key");
    EXPECT_EQ(twitch[1], defaultDestination(false));
    const auto& empty = s.streaming.profiles[1].destinations;
    ASSERT_EQ(empty.size(), 5u);
    EXPECT_EQ(empty[0], defaultDestination(true));
    EXPECT_EQ(empty[4], defaultDestination(false));
    EXPECT_EQ(s.streaming.selectedProfile, 7);  // kept; its users clamp it

    EXPECT_EQ(s.multiCorder.folder, test::kStorage);
    EXPECT_EQ(s.options.language, "Русский");

    // Members of the other records.
    EXPECT_EQ(s.audioOutputs.buses.B.device, "Speakers");
    EXPECT_EQ(s.audioOutputs.buses.A.device, "None");
    ASSERT_EQ(s.activators.size(), 1u) << "the element that is no activator left out";
    EXPECT_EQ(s.activators[0].channel, 2);
    ASSERT_EQ(s.shortcuts.size(), 1u);
    EXPECT_FALSE(s.shortcuts[0].button);
    EXPECT_EQ(s.shortcuts[0].midi, MidiTrigger{});
    EXPECT_EQ(s.window, (WindowGeometry{0, 40, 1280, 760, true}));
    EXPECT_EQ(s.ext.object().size(), 1u) << "the ext that is no object is gone; the servers' hold is its member";
    EXPECT_EQ(s.web.password, "old-plain-password");

    // Unknown root keys are dropped when written.
    const std::string written = dumpJson(test::toJsonValue(s));
    EXPECT_EQ(written.find("unknownRootKey"), std::string::npos);
}

TEST(SettingsFixUps, DeinterlacingMigration)
{
    struct Case {
        const char* decoders;
        const char* camera;
        const char* video;
    };
    const Case cases[] = {
        {R"({"deintCamera": "Blend", "deintVideo": "Blend"})", "Motion Adaptive", "Motion Adaptive"},
        {R"({"deintCamera": "Blend", "deintRev": 0})", "Motion Adaptive", "Motion Adaptive"},
        {R"({"deintCamera": "Blend", "deintRev": -3})", "Motion Adaptive", "Motion Adaptive"},
        {R"({"deintCamera": "Blend", "deintRev": 1})", "Blend", "Motion Adaptive"},
        {R"({"deintVideo": "Blend", "deintRev": 2})", "Motion Adaptive", "Blend"},
        {R"({"deintCamera": "BLEND", "deintVideo": "Discard"})", "BLEND", "Discard"},
    };
    for (const Case& c : cases) {
        const AppSettings s = test::loadSettings(std::string(R"({"decoders": )") + c.decoders + "}");
        EXPECT_EQ(s.decoders.deintCamera, c.camera) << c.decoders;
        EXPECT_EQ(s.decoders.deintVideo, c.video) << c.decoders;
        EXPECT_GE(s.decoders.deintRev, 1) << c.decoders;
    }
}

TEST(SettingsFixUps, ExternalAudioRevision)
{
    const char* outputs = R"([{"audioChannels": "Master"}, {"audioChannels": ""}, {"audioChannels": "BusA"}])";
    const AppSettings old = test::loadSettings(std::string(R"({"external": {"outputs": )") + outputs + "}}");
    EXPECT_EQ(old.external.outputs[0].audioChannels, "Output");
    EXPECT_EQ(old.external.outputs[1].audioChannels, "Output");
    EXPECT_EQ(old.external.outputs[2].audioChannels, "BusA");
    EXPECT_EQ(old.external.outputs[3].audioChannels, "Output");
    EXPECT_EQ(old.external.audioRev, 1);

    const AppSettings current =
        test::loadSettings(std::string(R"({"external": {"audioRev": 1, "outputs": )") + outputs + "}}");
    EXPECT_EQ(current.external.outputs[0].audioChannels, "Master");
    EXPECT_EQ(current.external.outputs[1].audioChannels, "");

    // Once saved with the revision, a "Master" chosen later stays.
    AppSettings saved = old;
    saved.external.outputs[0].audioChannels = "Master";
    const AppSettings reloaded = test::loadSettings(dumpJson(test::toJsonValue(saved)));
    EXPECT_EQ(reloaded.external.outputs[0].audioChannels, "Master");
}

TEST(SettingsFixUps, ListLengths)
{
    // Full-screen displays: fewer than two are replaced, more are padded to four.
    const AppSettings three = test::loadSettings(
        R"({"display": {"fullscreen": [{"display": "2"}, {"display": "3"}, {"display": "1"}]}})");
    ASSERT_EQ(three.display.fullscreen.size(), 4u);
    EXPECT_EQ(three.display.fullscreen[0].display, "2");
    EXPECT_EQ(three.display.fullscreen[2].display, "1");
    EXPECT_EQ(three.display.fullscreen[3].display, "None");
    EXPECT_EQ(test::loadSettings(R"({"display": {"fullscreen": []}})").display.fullscreen,
              defaultSettings(test::kDocuments).display.fullscreen);

    // Recorders: an empty list becomes an enabled and a disabled one.
    const AppSettings none = test::loadSettings(R"({"recording": {"recorders": []}})");
    ASSERT_EQ(none.recording.recorders.size(), 2u);
    EXPECT_TRUE(none.recording.recorders[0].enabled);
    EXPECT_FALSE(none.recording.recorders[1].enabled);
    EXPECT_EQ(test::loadSettings(R"({"recording": {"recorders": [{}, {}, {}]}})").recording.recorders.size(), 3u);

    // Output slots: cut to eight.
    EXPECT_EQ(test::loadSettings(R"({"outputs": {"slots": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}]}})")
                  .outputs.slots.size(),
              8u);

    // Tally: only an empty table is replaced, whatever the length of another.
    EXPECT_EQ(test::loadSettings(R"({"tally": {}})").tally.arduino.size(), 10u);
    EXPECT_EQ(test::loadSettings(R"({"tally": {"arduino": [{"tally": 3}]}})").tally.arduino,
              (std::vector<ArduinoTally>{{3, 0, 0}}));
    EXPECT_EQ(test::loadSettings(R"({"tally": {"arduino": [5]}})").tally.arduino,
              (std::vector<ArduinoTally>{{0, 0, 0}}));

    // Streaming: longer destination lists are not shortened.
    const AppSettings six = test::loadSettings(
        R"({"streaming": {"profiles": [{"destinations": [{}, {}, {}, {}, {}, {"destination": "Vimeo"}]}]}})");
    EXPECT_EQ(six.streaming.profiles[0].destinations.size(), 6u);
    const AppSettings noProfiles = test::loadSettings(R"({"streaming": {"profiles": []}})");
    ASSERT_EQ(noProfiles.streaming.profiles.size(), 1u);
    EXPECT_EQ(noProfiles.streaming.profiles[0].name, "Default");
    EXPECT_EQ(noProfiles.streaming.profiles[0].destinations[0].destination, "Custom RTMP Server");
    EXPECT_EQ(noProfiles.streaming.profiles[0].destinations[1].destination, "None");
}

TEST(SettingsFixUps, FullscreenLevelsMigration)
{
    struct Case {
        int black, white;
        int wantBlack, wantWhite;
    };
    const Case cases[] = {{0, 255, 16, 235}, {-5, 300, 16, 235}, {10, 240, 10, 240}, {0, 254, 0, 254}};
    for (const Case& c : cases) {
        const std::string screen = R"({"limitedRange": true, "blackLevel": )" + std::to_string(c.black) +
                                   R"(, "whiteLevel": )" + std::to_string(c.white) + "}";
        const AppSettings s = test::loadSettings(R"({"display": {"fullscreen": [)" + screen + "," + screen + "]}}");
        EXPECT_EQ(s.display.fullscreen[1].blackLevel, c.wantBlack) << screen;
        EXPECT_EQ(s.display.fullscreen[1].whiteLevel, c.wantWhite) << screen;
        EXPECT_FALSE(s.display.fullscreen[1].limitedRange) << screen;
    }
    // Without the flag the levels are the user's own.
    const AppSettings plain = test::loadSettings(
        R"({"display": {"fullscreen": [{}, {"blackLevel": 0, "whiteLevel": 255}]}})");
    EXPECT_EQ(plain.display.fullscreen[1].blackLevel, 0);
}

TEST(SettingsFixUps, Language)
{
    const std::pair<const char*, const char*> cases[] = {
        {"English", "English"}, {"Русский", "Русский"}, {"русский", "Русский"},
        {"english", "English"}, {"Deutsch", "English"}, {"", "English"},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(test::loadSettings(std::string(R"({"options": {"language": ")") + stored + "\"}}").options.language,
                  expected)
            << stored;
}

TEST(SettingsFixUps, FoldersAreFilledOnlyWhenEmpty)
{
    const AppSettings s =
        test::loadSettings(R"({"recording": {"folder": "/media/rec"}, "multiCorder": {"folder": ""}})");
    EXPECT_EQ(s.recording.folder, "/media/rec");
    EXPECT_EQ(s.multiCorder.folder, test::kStorage);
}

}  // namespace kvn
