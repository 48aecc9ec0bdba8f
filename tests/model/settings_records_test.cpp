// Readers and writers of the machine settings and their sections.
#include "settings_test_support.h"

#include <gtest/gtest.h>

namespace kvn {

namespace {

// Compact text of the record, so two records can be compared byte for byte as they would be
// written.
std::string written(const AppSettings& s) { return dumpJson(test::toJsonValue(s)); }

// A record with a value in every kind of field, for round trips.
AppSettings busySettings()
{
    // Starts from normalised settings and is not normalised again afterwards, so the values set
    // below, blank list elements included, stay exactly as they are put here.
    AppSettings s = test::loadSettings("{}");
    s.display.theme = "Blue";
    s.outputs.slots[2].srtSettings.passphrase = "pass phrase";
    s.options.transitionDisplay.position = "Bottom Left";
    s.options.photosSlides = {"Fade", 750.0};
    s.decoders.blocked = {"Filter A"};
    s.recording.recorders[1].wmvQuality = 50;
    s.external.outputs[3].audioDelay = 12.5;
    s.audioOutputs.buses.G.virtualCable = "Cable";
    s.web.allowWithoutLogin = {"API", "Tally"};
    Shortcut cut;
    cut.key = "F1";
    cut.fn = "Cut";
    cut.colour = "#FF0000";
    // A present zero, which a writer that tested the number instead of the optional would drop.
    cut.button = 0;
    cut.midi = MidiTrigger{3, 36, "ControlChange"};
    // The second shortcut has none of its optional members, so both forms go through the round
    // trip side by side.
    s.shortcuts = {cut, Shortcut{}};
    s.activators = {Activator{}};
    s.scripts = {UserScript{"id", "name", "code", true}};
    s.streaming.profiles[0].qualities = {StreamingQualitySettings{}};
    // maximized is false because the default is true; a lost member would otherwise come back
    // looking right.
    s.window = WindowGeometry{10, 20, 800, 600, false};
    s.recentPresets = {"/a.kavr", "/b.kavr"};
    s.showAdvanced = true;
    s.vst.folders = {"/vst"};
    s.ext = Json{{"osc", {{"port", 9000}}}};
    return s;
}

}  // namespace

TEST(SettingsRecords, WriteReadGivesAnEqualRecord)
{
    const AppSettings s = busySettings();
    // Reading starts from constructed settings, so a field the writer forgot returns as its
    // default and differs wherever busySettings() chose another value.
    EXPECT_EQ(test::readSettings(written(s)), s);
    EXPECT_EQ(written(test::readSettings(written(s))), written(s));

    // ext is kept as it was read even when it is no object: a list, a number and a text all come
    // back unchanged.
    for (const Json& ext : {Json::array({1, 2}), Json(5), Json("text")}) {
        AppSettings e;
        e.ext = ext;
        EXPECT_EQ(test::readSettings(written(e)).ext.get(), ext);
    }
}

TEST(SettingsRecords, SectionsThatAreNotObjectsAreSkippedWhole)
{
    // Three sections of the wrong type stand before a good one, to show that reading goes on past
    // them and that each keeps its constructed values.
    const AppSettings s = test::readSettings(R"({"display": 5, "audio": "x", "web": [], "tally": {"radioFar": true}})");
    const AppSettings constructed;
    EXPECT_EQ(s.display, constructed.display);
    EXPECT_EQ(s.audio, constructed.audio);
    EXPECT_EQ(s.web, constructed.web);
    EXPECT_TRUE(s.tally.radioFar);

    // Inside a section the loss is smaller: the wrongly typed theme falls back to its default and
    // the aspect beside it is still read.
    const AppSettings theme = test::readSettings(R"({"display": {"theme": 5, "aspect": "Normal"}})");
    EXPECT_EQ(theme.display.theme, "Charcoal8");
    EXPECT_EQ(theme.display.aspect, "Normal");

    // A document that is no object at all reads like an empty one, without an exception.
    for (const char* doc : {"[]", "5", "null"})
        EXPECT_EQ(test::readSettings(doc), AppSettings{}) << doc;
}

TEST(SettingsRecords, WindowGeometryIsAllOrNothing)
{
    // Absent and null both mean no geometry, and the writer then leaves the member out instead of
    // writing null.
    for (const char* doc : {R"({})", R"({"window": null})"}) {
        const AppSettings s = test::readSettings(doc);
        EXPECT_FALSE(s.window) << doc;
        EXPECT_EQ(written(s).find("\"window\""), std::string::npos) << doc;
    }
    // Anything else under "window" makes a geometry, with defaults for whatever could not be read.
    for (const char* doc : {R"({"window": 1})", R"({"window": {"x": "a"}})", R"({"window": []})"})
        EXPECT_EQ(test::readSettings(doc).window, WindowGeometry{}) << doc;
    // Pins the defaults that the neighbouring checks lean on.
    EXPECT_EQ(WindowGeometry{}, (WindowGeometry{0, 0, 1280, 760, true}));
    // The width 900.6 is cut to 900, not rounded to 901; x, y and height are absent and take 0, 0
    // and 760.
    EXPECT_EQ(test::readSettings(R"({"window": {"width": 900.6, "maximized": false}})").window,
              (WindowGeometry{0, 0, 900, 760, false}));
}

TEST(SettingsRecords, PartialDocumentsMergeIntoExistingSettings)
{
    AppSettings s = busySettings();
    // Calls from_json on the filled record, since readSettings() would start from a new one.
    // Members the document does not name must survive, such as the theme "Blue" next to the
    // changed aspect.
    from_json(parseJson(R"({"display": {"aspect": "Anamorphic"}, "showAdvanced": false})"), s);
    AppSettings expected = busySettings();
    expected.display.aspect = "Anamorphic";
    expected.showAdvanced = false;
    expected.window.reset();  // a document without "window" clears it
    EXPECT_EQ(s, expected);
}

TEST(SettingsRecords, ConstructedControlRecords)
{
    const Json web = test::toJsonValue(WebSettings{});
    EXPECT_EQ(web["port"], 8088);
    EXPECT_EQ(web["callPort"], 8089);
    EXPECT_EQ(web["tcpPort"], 8099);
    EXPECT_EQ(web["username"], "admin");
    EXPECT_EQ(web["password"], "");
    // web is const, and indexing a const Json requires the key to exist, so a name added here must
    // be one the record writes.
    for (const char* on : {"enabled", "allowLocal", "enhancedSecurity", "lanOnly", "tcpEnabled", "tcpLanOnly",
                           "callCloud", "telestratorHw"})
        EXPECT_EQ(web[on], true) << on;
    EXPECT_EQ(web["telestrator"], false);
    // Only the scheme and the path are fixed by this test; the host between them may change.
    EXPECT_TRUE(web["callServer"].get<std::string>().starts_with("https://"));
    EXPECT_TRUE(web["callServer"].get<std::string>().ends_with("/kavren/call"));

    const Json shortcut = test::toJsonValue(Shortcut{});
    // Unset optional members are left out of the document, not written as null.
    for (const char* absent : {"colour", "image", "button", "midi"})
        EXPECT_FALSE(shortcut.contains(absent)) << absent;
    EXPECT_EQ(shortcut["display"], "Default");
    EXPECT_EQ(shortcut["showInWeb"], true);
    EXPECT_EQ(shortcut["mix"], 0);
}

TEST(SettingsRecords, ShortcutOptionalMembers)
{
    // Starts with a colour and a button already set, so a member that gets cleared can be told
    // from one that was merely left alone.
    const auto read = [](const char* doc) {
        Shortcut s;
        s.colour = "#000000";
        s.button = 9;
        from_json(parseJson(doc), s);
        return s;
    };
    EXPECT_EQ(read(R"({"midi": {"note": 36}})").midi, (MidiTrigger{1, 36, "Note"}));
    // A "midi" of the wrong type still makes a trigger, with all defaults; only its absence gives
    // none.
    EXPECT_EQ(read(R"({"midi": 5})").midi, MidiTrigger{});
    EXPECT_EQ(read(R"({"midi": {"channel": "x"}})").midi, MidiTrigger{});
    EXPECT_FALSE(read(R"({})").midi);
    // A text is no number, and it clears the 9 from the start instead of leaving it.
    EXPECT_FALSE(read(R"({"button": "3"})").button);
    EXPECT_EQ(read(R"({"button": 3})").button, 3);
    // A boolean does count as a number here: true reads as 1.
    EXPECT_EQ(read(R"({"button": true})").button, 1);
    EXPECT_FALSE(read(R"({"colour": 7})").colour);
    EXPECT_EQ(read(R"({"colour": "#123456"})").colour, "#123456");
}

TEST(SettingsRecords, ListElementsStartFromTheirDefaults)
{
    // Nearly every list holds an element of the wrong type. Such an element keeps its place as a
    // default record, so the good activator after the 7 is still at index 1.
    const AppSettings s = test::readSettings(R"({
        "activators": [7, {"noteTo": 4}], "scripts": ["x"], "shortcuts": [null],
        "recording": {"recorders": [3]}, "outputs": {"multiView": [{"slots": [{"type": "Camera"}]}]}})");
    ASSERT_EQ(s.activators.size(), 2u);
    EXPECT_EQ(s.activators[0].control, "Note");
    EXPECT_EQ(s.activators[0].channel, 1);
    EXPECT_EQ(s.activators[1].noteTo, 4);
    EXPECT_EQ(s.scripts, std::vector<UserScript>{UserScript{}});
    EXPECT_EQ(s.shortcuts, std::vector<Shortcut>{Shortcut{}});
    // One recorder in the document gives one in the record: readSettings() does not normalise, so
    // nothing is added to the list.
    ASSERT_EQ(s.recording.recorders.size(), 1u);
    const RecorderSettings& r = s.recording.recorders[0];
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.source, "Output 1");
    EXPECT_EQ(r.format, "MP4");
    EXPECT_EQ(r.filename, "capture.mp4");
    ASSERT_EQ(s.outputs.multiView.size(), 1u);
    EXPECT_EQ(s.outputs.multiView[0].slots, (std::vector<MultiViewSlot>{{"Camera", ""}}));
}

TEST(SettingsRecords, NumbersFollowTheirFieldKinds)
{
    // Whole-number fields cut the fraction (44100.7 gives 44100, 1920.7 gives 1920), floating ones
    // accept a whole number, and the text "-12" is ignored, leaving the default of -20.
    const AppSettings s = test::readSettings(R"({
        "audio": {"sampleRate": 44100.7, "defaultDelay": 5},
        "streaming": {"profiles": [{"quality": {"width": 1920.7}}]},
        "alerts": {"volumeDb": "-12"},
        "recording": {"recorders": [{"wmvQuality": 50}]}})");
    EXPECT_EQ(s.audio.sampleRate, 44100);
    EXPECT_EQ(s.audio.defaultDelay, 5.0);
    EXPECT_EQ(s.streaming.profiles[0].quality.width, 1920);
    EXPECT_EQ(s.alerts.volumeDb, -20.0);
    EXPECT_EQ(s.recording.recorders[0].wmvQuality, 50);

    // Checked in the text because Json holds 0 and 0.0 equal. The comma in each searched text ends
    // the number, so 48000.0 would not match.
    const std::string audio = dumpJson(test::toJsonValue(AudioSettings{}));
    EXPECT_NE(audio.find(R"("sampleRate":48000,)"), std::string::npos);
    EXPECT_NE(audio.find(R"("defaultDelay":0.0,)"), std::string::npos);
}

TEST(SettingsRecords, DocumentsListMembersInByteOrder)
{
    // The writer sets "outputs" first; the document lists "audioRev" first.
    const std::string external = dumpJson(test::toJsonValue(ExternalSettings{}));
    EXPECT_LT(external.find("\"audioRev\""), external.find("\"outputs\""));
    EXPECT_EQ(dumpJson(test::toJsonValue(MidiTrigger{})), R"({"channel":1,"note":0,"type":"Note"})");
}

TEST(SettingsRecords, StreamingDestinationFromAnEmptyObject)
{
    StreamingDestination fresh;
    from_json(parseJson("{}"), fresh);
    EXPECT_EQ(fresh.destination, "None");
    EXPECT_EQ(fresh.userAgent, "FMLE/3.0");
    EXPECT_TRUE(fresh.useStream1Quality);
    EXPECT_EQ(fresh.quality, "H264 720p 2.5mbps AAC 128kbps");
    EXPECT_EQ(fresh.application, "FFMPEG");
    EXPECT_TRUE(fresh.hwEncoder);
    // Counts all written members, four more than are checked by name above, so one added or lost
    // is noticed.
    EXPECT_EQ(test::toJsonValue(fresh).size(), 10u);
}

TEST(SettingsRecords, AudioOutputs)
{
    const AudioOutputs outputs;
    EXPECT_EQ(outputs.master.device, "default");
    EXPECT_EQ(outputs.headphones.device, "default");
    // The seven buses start at "None", unlike master and headphones, which start on the default
    // device.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(outputs.buses.bus(i).device, "None") << i;

    AudioOut out;
    EXPECT_FALSE(makesBusActive(out));
    // The text "None" counts as no cable, just like a cable that was never set.
    out.virtualCable = "None";
    EXPECT_FALSE(makesBusActive(out));
    // The unary plus turns each lambda into a plain function pointer; without it the four would
    // have different types and could not share one list.
    for (auto make : {+[](AudioOut& o) { o.device = "Speakers"; }, +[](AudioOut& o) { o.device = "Enabled"; },
                      +[](AudioOut& o) { o.virtualDevice = true; }, +[](AudioOut& o) { o.virtualCable = "Cable"; }}) {
        // A new output for each case, so every one of the four settings has to make the bus active
        // alone.
        AudioOut active;
        make(active);
        EXPECT_TRUE(makesBusActive(active));
    }
}

TEST(SettingsRecords, ConstructedPerformanceSection)
{
    const Json j = test::toJsonValue(PerformanceSettings{});
    for (const auto& [key, value] : j.items()) {
        if (!value.is_boolean())
            continue;
        // Lists the switches that start on. All other boolean members must be off, so a new one
        // that starts on fails here until it is added.
        const bool on = key == "ndiThumbnails" || key == "disableUpdates" || key == "convertYuvRange" ||
                        key == "flipFullscreen" || key == "flipPreviews";
        EXPECT_EQ(value.get<bool>(), on) << key;
    }
    EXPECT_EQ(j["displayMethod"], "Auto");
    EXPECT_EQ(j["clockAdjustment"], 0.0);
    EXPECT_EQ(j["priority"], "Normal");
}

}  // namespace kvn
