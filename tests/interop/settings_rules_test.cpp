// The settings rules, one row each: the file's text read into our field and
// written back; and the rules' edge cases (values that leave a field alone).
#include "interop/settings_rules.h"

#include "interop/function_elements.h"

#include "model/app_settings.h"
#include "model/json.h"

#include <gtest/gtest.h>

#include <set>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// The two nullable columns combine. With expected null and exported set, the settings must stay
// exactly as they were. With both null, the loop only checks that other fields are unchanged, and
// the value needs a check of its own.
struct Row {
    const char* name;
    const char* fileText;
    const char* field;     // JSON pointer into the settings
    const char* expected;  // JSON of the field after import; null: unchanged
    const char* exported;  // what the rule writes after that import
};

// On/off rows use "0" or " TRUE ", so outer spaces and letter case must not matter, and export as
// False or True. Channel numbers count pairs from zero: n means channels 2n+1 and 2n+2, so "2"
// gives "5 + 6", while "x" ends as "1 + 2" and exports 0. In AudioBusSettingsXML index 0 is the
// master, 1 the headphones and 2 to 8 the buses A to G, so a Channel2 of 1 puts A on "3 + 4". The
// ShortcutsXML row must stay last, because its extra check finds it by position.
const Row kRows[] = {
        {"WebServerEnabled", "0", "/web/enabled", R"(false)", "False"},
        {"WebServerLANOnly", " TRUE ", "/web/lanOnly", R"(true)", "True"},
        {"WebServerLocalhostAccess", "0", "/web/allowLocal", R"(false)", "False"},
        {"APISecurityEnabled", " TRUE ", "/web/enhancedSecurity", R"(true)", "True"},
        {"TCPAPI", "0", "/web/tcpEnabled", R"(false)", "False"},
        {"TCPLANOnly", " TRUE ", "/web/tcpLanOnly", R"(true)", "True"},
        {"AutoAudioMixing", "0", "/audio/autoMix", R"(false)", "False"},
        {"MasterAudioMeter", " TRUE ", "/audio/showMasterMeter", R"(true)", "True"},
        {"InputAudioMeter", "0", "/audio/showMeterNextToInputs", R"(false)", "False"},
        {"FTBAudio", " TRUE ", "/audio/ftbIncludesAudio", R"(true)", "True"},
        {"SoloPFLMode", "0", "/audio/soloPfl", R"(false)", "False"},
        {"MetersPreFader", " TRUE ", "/audio/metersPreFader", R"(true)", "True"},
        {"NotificationSounds", "0", "/audio/notificationSounds", R"(false)", "False"},
        {"AudioMixerFollowsCategories", " TRUE ", "/audio/hideMixersByCategory", R"(true)", "True"},
        {"ShortcutsVoiceEnabled", "0", "/audio/voice/enabled", R"(false)", "False"},
        {"ShowQuickPlay", " TRUE ", "/options/transitionDisplay/quickPlay", R"(true)", "True"},
        {"ShowTransitions24", "0", "/options/transitionDisplay/transitions24", R"(false)", "False"},
        {"ShowFTB", " TRUE ", "/options/transitionDisplay/ftb", R"(true)", "True"},
        {"ShowTBar", "0", "/options/transitionDisplay/tbar", R"(false)", "False"},
        {"ShowProductionClocks", " TRUE ", "/options/transitionDisplay/productionClocks", R"(true)", "True"},
        {"ShowOverlayButtons", "0", "/options/transitionDisplay/overlay", R"(false)", "False"},
        {"Advanced", " TRUE ", "/options/startAdvanced", R"(true)", "True"},
        {"Maximise", "0", "/options/startMaximised", R"(false)", "False"},
        {"RememberWindowPosition", " TRUE ", "/options/rememberWindow", R"(true)", "True"},
        {"InputCloseConfirm", "0", "/options/confirmInputClose", R"(false)", "False"},
        {"RecordingConfirm", " TRUE ", "/options/confirmOutputs", R"(true)", "True"},
        {"MultiInstance", "0", "/options/multipleInstances", R"(false)", "False"},
        {"TBarTriggersEnabled", " TRUE ", "/options/triggersOnTbar", R"(true)", "True"},
        {"ControlSurfaceEnabledUser", "0", "/options/controlSurface", R"(false)", "False"},
        {"DataSourcesGlobal", " TRUE ", "/options/dataSourcesGlobal", R"(true)", "True"},
        {"PlayActive", "0", "/options/autoPlayWithTransition", R"(false)", "False"},
        {"RestartActive", " TRUE ", "/options/autoRestartWithTransition", R"(true)", "True"},
        {"PausePreview", "0", "/options/autoPauseAfterTransition", R"(false)", "False"},
        {"PreviewClick", " TRUE ", "/options/quickPlayOnPreviewClick", R"(true)", "True"},
        {"Fullscreen", "0", "/options/startFullscreen", R"(false)", "False"},
        {"External", " TRUE ", "/options/startExternal", R"(true)", "True"},
        {"SRTOutputStartup", "0", "/options/startSrt", R"(false)", "False"},
        {"SonyPTZNDIEnabled", " TRUE ", "/options/viscaOverNdi", R"(true)", "True"},
        {"CaptureLowLatency", "0", "/performance/lowLatencyCapture", R"(false)", "False"},
        {"NDIThumbnails", " TRUE ", "/performance/ndiThumbnails", R"(true)", "True"},
        {"DisableWindowsUpdate", "0", "/performance/disableUpdates", R"(false)", "False"},
        {"PerformanceAlertsUI", " TRUE ", "/performance/gpuAlerts", R"(true)", "True"},
        {"MemoryLock", "0", "/performance/memoryLock", R"(false)", "False"},
        {"OptimusCompatibility", " TRUE ", "/performance/optimus", R"(true)", "True"},
        {"HighPerformanceMode", "0", "/performance/highInputPerformance", R"(false)", "False"},
        {"HighPerformanceOutput", " TRUE ", "/performance/highOutputPerformance", R"(true)", "True"},
        {"YUVExpand", "0", "/performance/convertYuvRange", R"(false)", "False"},
        {"DisableInputEffects", " TRUE ", "/performance/disableEffectsOnPreviews", R"(true)", "True"},
        {"GTSurfaceLock", "0", "/performance/lockGt", R"(false)", "False"},
        {"MPEGDeinterlace", " TRUE ", "/decoders/vmixDeint", R"(true)", "True"},
        {"OutputSize", "1280x720", "/display/outputSize", R"("1280x720")", "1280x720"},
        {"FrameRate", "400000", "/display/frameRate", R"("PAL 25p")", "400000"},
        {"FrameRateInterlaced", "True", "/display/frameRate", nullptr, "False"},
        {"StoragePath", "/srv/rec\\day1", "/recording/folder", R"("/srv/rec/day1")", "\\srv\\rec\\day1"},
        {"Theme", "Dark", "/display/theme", R"("Dark")", "Dark"},
        {"Language", "ru", "/options/language", R"("Русский")", "ru"},
        {"InputSize", "240x180", "/display/inputSize", R"("240x180")", "240x180"},
        {"PreviewColour", "Lime", "/display/previewColour", R"("#00FF00")", "#00FF00"},
        {"ActiveColour", "#ff8c00", "/display/outputColour", R"("#FF8C00")", "#FF8C00"},
        {"AspectRatio", "2", "/display/aspect", R"("Anamorphic")", "2"},
        {"WebServerPort", "8090", "/web/port", R"(8090)", "8090"},
        {"WebServerUsername", "ops", "/web/username", R"("ops")", "ops"},
        {"WebServerPassword", "", "/web/password", R"("")", ""},
        {"DefaultAudioDelay", "5E+02", "/audio/defaultDelay", R"(500.0)", "500"},
        {"SampleRate", "44100", "/audio/sampleRate", R"(44100)", "44100"},
        {"BitRate", "24", "/audio/bitRate", R"("24 Bit PCM")", "24"},
        {"AudioSourceFormat", "Stereo", "/audio/format", R"("Stereo")", "Stereo"},
        {"ShortcutsVoiceConfidence", "0.50000", "/audio/voice/confidence", R"(0.5)", "0.5"},
        {"AudioRendererMaster", "Default Windows Playback Device", "/audioOutputs/master/device", R"("default")", "Default Windows Playback Device"},
        {"AudioRendererHeadphones", "None", "/audioOutputs/headphones/device", R"("None")", "None"},
        {"AudioChannelMaster", "2", "/audioOutputs/master/channels", R"("5 + 6")", "2"},
        {"AudioChannelHeadphones", "x", "/audioOutputs/headphones/channels", R"("1 + 2")", "0"},
        {"AudioBusSettingsXML", "<Channel2>1</Channel2><Renderer1>None</Renderer1>", "/audioOutputs",
         R"({"master":{"device":"default","channels":"1 + 2","virtualDevice":false,"virtualCable":""},
             "headphones":{"device":"None","channels":"1 + 2","virtualDevice":false,"virtualCable":""},
             "buses":{"A":{"device":"None","channels":"3 + 4","virtualDevice":false,"virtualCable":""},
                      "B":{"device":"None","channels":"1 + 2","virtualDevice":false,"virtualCable":""},
                      "C":{"device":"None","channels":"1 + 2","virtualDevice":false,"virtualCable":""},
                      "D":{"device":"None","channels":"1 + 2","virtualDevice":false,"virtualCable":""},
                      "E":{"device":"None","channels":"1 + 2","virtualDevice":false,"virtualCable":""},
                      "F":{"device":"None","channels":"1 + 2","virtualDevice":false,"virtualCable":""},
                      "G":{"device":"None","channels":"1 + 2","virtualDevice":false,"virtualCable":""}},
             "defaultBus":"Master","showAllBusButtons":false,"virtualInputs":true})",
         "<ChannelCount0>2</ChannelCount0><Channel0>0</Channel0><Renderer0>Default Windows Playback Device</Renderer0>"
         "<ChannelCount1>2</ChannelCount1><Channel1>0</Channel1><Renderer1>None</Renderer1>"
         "<ChannelCount2>2</ChannelCount2><Channel2>1</Channel2><Renderer2>None</Renderer2>"
         "<ChannelCount3>2</ChannelCount3><Channel3>0</Channel3><Renderer3>None</Renderer3>"
         "<ChannelCount4>2</ChannelCount4><Channel4>0</Channel4><Renderer4>None</Renderer4>"
         "<ChannelCount5>2</ChannelCount5><Channel5>0</Channel5><Renderer5>None</Renderer5>"
         "<ChannelCount6>2</ChannelCount6><Channel6>0</Channel6><Renderer6>None</Renderer6>"
         "<ChannelCount7>2</ChannelCount7><Channel7>0</Channel7><Renderer7>None</Renderer7>"
         "<ChannelCount8>2</ChannelCount8><Channel8>0</Channel8><Renderer8>None</Renderer8>"},
        {"DefaultAudioBus", "A", "/audioOutputs/defaultBus", R"("A")", "A"},
        {"QuickPlayTransition", "100", "/options/quickPlayTransition", R"("Cut")", "100"},
        {"QuickPlayDuration", "0.1", "/options/quickPlayDuration", R"(0.1)", "0.1"},
        {"FTBDuration", "0", "/options/ftbDuration", R"(0.0)", "0"},
        {"PreviewSkip", "2", "/performance/previewSkip", R"(2)", "2"},
        {"ProcessPriority", "128", "/performance/priority", R"("High")", "128"},
        {"MpegVideoDecoder", "LAV", "/decoders/mpeg2", R"("LAV")", "LAV"},
        {"MpegAudioDecoder", "LAV Audio", "/decoders/mpegAudio", R"("LAV Audio")", "LAV Audio"},
        {"H264VideoDecoder", "x", "/decoders/x264", R"("x")", "x"},
        {"FFMpegExtensions", "*.mov\n\n*.mp4", "/decoders/ffmpegTypes", R"("*.mov,*.mp4")", "*.mov\n*.mp4"},
        {"BlockedFilters", "a\nb", "/decoders/blocked", R"(["a","b"])", "a\nb"},
        {"RecordingFilenameFormat", "{0}", "/recording/filenameFormat", R"("{0}")", "{0}"},
        {"RecordingMemoryBuffer", "20", "/recording/memoryBuffer", R"(20)", "20"},
        {"MultiViewLayout", "3", "/outputs/multiView/0/preset", R"(3)", "3"},
        {"AlertsXML",
         "<VolumeEnabled>1</VolumeEnabled><VolumeLevel>1.0</VolumeLevel><VolumeSeconds>2</VolumeSeconds>"
         "<FTBEnabled>1</FTBEnabled><RecordingEnabled>0</RecordingEnabled>",
         "/alerts", R"({"volume":true,"volumeDb":0.0,"volumeSeconds":2.0,"ftb":true,"noRecording":false})",
         "<VolumeEnabled>1</VolumeEnabled><VolumeLevel>1</VolumeLevel><VolumeSeconds>2</VolumeSeconds>"
         "<FTBEnabled>1</FTBEnabled><RecordingEnabled>0</RecordingEnabled>"},
        {"ShortcutsXML",
         "<ArrayOfShortcut><Shortcut><ID>s1</ID><Key>F1, Control</Key><Function>Cut</Function><Mix>1</Mix></Shortcut></ArrayOfShortcut>",
         "/shortcuts", nullptr, nullptr},};

// Finds a rule by its exact name. The reference points into the table that rules() returns, so
// that table has to outlive its use in the test.
const Rule& rule(const char* name) {
    for (const Rule& r : rules())
        if (QString::fromLatin1(r.name) == QString::fromLatin1(name)) return r;
    // A misspelt name ends the running test with the name as the message, instead of letting it go
    // on with a wrong rule.
    throw std::runtime_error(name);
}

// Exports from the same settings the value was just imported into, so the result shows what a load
// followed by a save would write. The caller's settings are changed and can be inspected
// afterwards. The map carries the file's other settings for rules that depend on a neighbour; by
// default it is empty, as if the value stood alone.
QString importAndExport(AppSettings& settings, const char* name, const QString& value, const SettingMap& map = {}) {
    const Rule& r = rule(name);
    r.importValue(settings, value, map);
    return r.exportValue(settings);
}

}  // namespace

// Runs each row on fresh settings and compares them as JSON, which lets one loop reach fields of
// different types through a pointer. The checks after the loop tie the rows to the rule table in
// both directions.
TEST(SettingsRules, EveryRuleReadsAndWritesItsField) {
    std::set<std::string> covered;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        covered.insert(row.name);
        AppSettings settings;
        // MultiViewLayout points at /outputs/multiView/0/preset. Without an entry there, looking
        // the field up would throw, and the rule would have nowhere to store its value.
        settings.outputs.multiView.resize(1);
        const Json before = settings;
        // The text written need not equal the text read. A folder given as /srv/rec\day1 is held
        // with forward slashes and written with backslashes throughout, and Lime comes back as
        // #00FF00.
        const QString exported = importAndExport(settings, row.name, QString::fromUtf8(row.fileText));
        const Json after = settings;
        const Json::json_pointer field(row.field);
        // The field is compared as parsed JSON, so spacing and line breaks in the expected text
        // don't matter, as in the long audio outputs row.
        if (row.expected)
            EXPECT_EQ(after.at(field), Json::parse(row.expected));
        else if (row.exported)
            EXPECT_EQ(after, before);
        // The export is compared as exact text, so number formats count: "5E+02" has to come back
        // as 500, and a blank line between two extensions has to be gone.
        if (row.exported) EXPECT_EQ(exported, QString::fromUtf8(row.exported));
        // Puts the old value back into a copy of the result. If the copy then equals the starting
        // settings, nothing outside the field was touched. For the audio outputs and alerts rows
        // the field is a whole object, so changes inside it are judged by the expected value
        // alone.
        Json rest = after;
        rest[field] = before.at(field);
        EXPECT_EQ(rest, before) << "only the rule's own field changes";
    }
    // A row naming an unknown rule has already thrown in rule(), and the next line requires a row
    // for each rule. Equal sizes then also mean that no two rules share a name.
    EXPECT_EQ(covered.size(), rules().size());
    for (const Rule& r : rules()) EXPECT_TRUE(covered.count(r.name)) << r.name;
    // Both ends of the table are pinned, so a rule placed before OutputSize or after ShortcutsXML
    // fails here even if it has its row.
    EXPECT_EQ(QString::fromLatin1(rules().front().name), "OutputSize");
    EXPECT_EQ(QString::fromLatin1(rules().back().name), "ShortcutsXML");
    // A new rule therefore needs two edits in this test file: a row in kRows and this count.
    EXPECT_EQ(rules().size(), 89u);

    // Shortcuts are checked apart from the loop, since their row gives neither an expected value
    // nor an export.
    AppSettings withShortcut;
    const QString xml = importAndExport(withShortcut, "ShortcutsXML", QString::fromUtf8(kRows[std::size(kRows) - 1].fileText));
    // Ends the test if the import gave no shortcut, because the next lines index the first one.
    ASSERT_EQ(withShortcut.shortcuts.size(), 1u);
    // "F1, Control" is split into the key F1 and the modifier Ctrl, and the file's Mix 1 becomes 2
    // at the end of the identity. The ID s1 is not part of it, so it is looked for in the exported
    // text instead.
    EXPECT_EQ(shortcutIdentity(withShortcut.shortcuts[0]), R"(["F1",["Ctrl"],"Cut","","",0.0,false,true,"Default",null,false,2])");
    // The export has to undo both conversions: Ctrl goes back to Control after the key, and the
    // mix goes back to 1. Only these pieces are searched for, so other elements in the output
    // don't matter here.
    EXPECT_TRUE(xml.contains("<ID>s1</ID>") && xml.contains("<Key>F1, Control</Key>") && xml.contains("<Mix>1</Mix>")) << xml.toStdString();
}

// A value that can't be read must leave the setting as it was, not reset it to zero or empty.
TEST(SettingsRules, ValuesThatDoNotReadLeaveTheFieldAlone) {
    struct Case { const char* name; const char* value; const char* field; };
    // Numbers have to be read whole and be finite: "80a" has a trailing letter, "0,5" a decimal
    // comma, and "1e999" is too large for a double. A number that reads but is not in the list,
    // such as 3 for AspectRatio or 33 for ProcessPriority, is ignored too. Device names are
    // matched by letter case, so "none" is not taken for "None".
    const Case cases[] = {
        {"WebServerEnabled", "maybe", "/web/enabled"}, {"WebServerPort", "80a", "/web/port"},
        {"DefaultAudioDelay", "0,5", "/audio/defaultDelay"}, {"DefaultAudioDelay", "NaN", "/audio/defaultDelay"},
        {"DefaultAudioDelay", "1e999", "/audio/defaultDelay"}, {"StoragePath", "", "/recording/folder"},
        {"StoragePath", "C:\\Users\\Public", "/recording/folder"}, {"AspectRatio", "3", "/display/aspect"},
        {"AspectRatio", "-1", "/display/aspect"}, {"BitRate", "0", "/audio/bitRate"}, {"BitRate", "x", "/audio/bitRate"},
        {"ProcessPriority", "33", "/performance/priority"}, {"QuickPlayTransition", "9", "/options/quickPlayTransition"},
        {"AudioRendererMaster", "Speakers (Realtek)", "/audioOutputs/master/device"},
        {"AudioRendererMaster", "none", "/audioOutputs/master/device"}, {"PreviewColour", "", "/display/previewColour"},
        {"FFMpegExtensions", "\n\n", "/decoders/ffmpegTypes"}, {"FrameRateInterlaced", "True", "/display/frameRate"},
    };
    for (const Case& c : cases) {
        // New settings for each case, so a value wrongly accepted in one can't hide or cause a
        // failure in the next.
        AppSettings settings;
        const Json before = settings;
        // The empty map matters for FrameRateInterlaced: with no FrameRate beside it, the flag
        // alone must not change the rate.
        rule(c.name).importValue(settings, QString::fromUtf8(c.value), {});
        // Compares the settings as a whole, so a write to some other field would fail as well.
        EXPECT_EQ(Json(settings), before) << c.name << " " << c.value;
    }
}

// Covers what the table can't: text that ends at a fallback, and field values set directly,
// without an import, and then exported.
TEST(SettingsRules, FallbacksAndExportsOfUnlistedValues) {
    AppSettings settings;
    // A language code without a match ends as English and is written as en, so "de" is not carried
    // through to the file.
    EXPECT_EQ(importAndExport(settings, "Language", "de"), "en");
    EXPECT_EQ(settings.options.language, "English");
    // Text and numbers differ here: "wide" is no number and ends as Normal, written as 0, while
    // the number 3 is ignored in the test above. QuickPlayTransition follows the same pattern with
    // "x" and 9.
    EXPECT_EQ(importAndExport(settings, "AspectRatio", "wide"), "0");
    EXPECT_EQ(settings.display.aspect, "Normal");
    EXPECT_EQ(importAndExport(settings, "QuickPlayTransition", "x"), "0");
    EXPECT_EQ(settings.options.quickPlayTransition, "Fade");
    // An unknown colour name exports as white, unlike an empty text, which leaves the field alone.
    EXPECT_EQ(importAndExport(settings, "PreviewColour", "nothing"), "#FFFFFF");

    // From here the fields are set by hand, so only the export side is tested. Deutsch still has
    // to be written as en.
    settings.options.language = "Deutsch";
    settings.performance.priority = "Below Normal";
    settings.display.aspect = "Square";
    // An empty bit rate is written as 0, a value the import side ignores, so reading it back
    // leaves the field alone.
    settings.audio.bitRate.clear();
    // The export puts the hex digits in upper case itself and doesn't rely on the import having
    // done so.
    settings.display.outputColour = "#ff8c00";
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Language", "en"}, {"ProcessPriority", "32"}, {"AspectRatio", "1"}, {"BitRate", "0"}, {"ActiveColour", "#FF8C00"}})
        EXPECT_EQ(rule(name).exportValue(settings), text) << name;

    // The reverse of the channel rows above: the first channel of the pair, less one and halved,
    // gives the index, so "7 + 8" is (7 - 1) / 2 = 3. Empty text gives 0, the same as the first
    // pair.
    for (const auto& [pair, index] : std::initializer_list<std::pair<const char*, const char*>>{
             {"1 + 2", "0"}, {"3 + 4", "1"}, {"7 + 8", "3"}, {"", "0"}}) {
        settings.audioOutputs.master.channels = pair;
        EXPECT_EQ(rule("AudioChannelMaster").exportValue(settings), index) << pair;
    }
    // Starts from a filled list, because only then can the test tell clearing from doing nothing.
    // For this rule an empty text is a valid value meaning no entries, while FFMpegExtensions
    // ignores a text of blank lines.
    settings.decoders.blocked = {"x"};
    rule("BlockedFilters").importValue(settings, "", {});
    EXPECT_TRUE(settings.decoders.blocked.empty());
    // With no multiview present the import must not create one, and the export must still give 0
    // without reading a missing first entry.
    settings.outputs.multiView.clear();
    EXPECT_EQ(importAndExport(settings, "MultiViewLayout", "4"), "0");
    EXPECT_TRUE(settings.outputs.multiView.empty());
}

// Two rules share the field display.frameRate, so each must take the other's value into account or
// the one imported last would win.
TEST(SettingsRules, FrameRateAndItsInterlacedFlagAgreeInEitherOrder) {
    // The map holds the same two values that are passed in directly, so whichever rule runs first
    // can already see its partner. Without the map, 400000 reads as PAL 25p and the flag changes
    // nothing.
    SettingMap map;
    map[QStringLiteral("FrameRate")].value = QStringLiteral("400000");
    map[QStringLiteral("FrameRateInterlaced")].value = QStringLiteral("true");
    AppSettings a, b;
    // Settings a get the rate first and settings b the flag first. Both must end as PAL 50i, so
    // callers need not import the two in a fixed order.
    rule("FrameRate").importValue(a, "400000", map);
    rule("FrameRateInterlaced").importValue(a, "true", map);
    rule("FrameRateInterlaced").importValue(b, "true", map);
    rule("FrameRate").importValue(b, "400000", map);
    EXPECT_EQ(a.display.frameRate, "PAL 50i");
    EXPECT_EQ(b.display.frameRate, "PAL 50i");
    // One field is split again into two settings: PAL 50i gives True here and 400000 for the rate.
    // PAL 25p shares that rate, so the flag is what tells them apart in the file.
    EXPECT_EQ(rule("FrameRateInterlaced").exportValue(a), "True");
    EXPECT_EQ(rule("FrameRate").exportValue(a), "400000");
}
