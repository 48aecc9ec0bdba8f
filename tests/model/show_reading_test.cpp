// Reading the show's records from documents: what each record makes of
// missing, wrongly typed and unknown values.
#include "show_fixture.h"

#include "model/json_fields.h"
#include "model/production_state.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

// Takes start by value, so the record a test passes in stays unchanged and can serve several
// reads. What the document leaves alone shows through from start; without one, the defaults do.
template <class T> T read(const char* doc, T start = T{})
{
    from_json(parseJson(doc), start);
    return start;
}

// Compact text, for checks where a whole record or the absence of a member is easier to see than
// in a Json value.
template <class T> std::string write(const T& r) { return dumpJson(test::writeRecord(r)); }

// Json keeps its members sorted by name, so the expected lists below are in byte order, capitals
// before small letters, whatever order the writer sets them in.
std::vector<std::string> memberNames(const Json& object)
{
    std::vector<std::string> names;
    for (auto it = object.begin(); it != object.end(); ++it)
        names.push_back(it.key());
    return names;
}

TEST(ShowReading, ConstructedShowWritesOnlyItsSavedMembers)
{
    ProductionState show;
    // Run-time fields stay out of the document whatever they hold.
    show.unsaved = show.transitionActive = true;
    // Every run-time number gets a value other than its default, so one that slipped into the
    // document would also break the comparison after reopening.
    show.transitionProgress = show.fadeLevel = show.fps = show.renderMs = show.cpuTotal = 0.5;
    show.droppedFrames = 3;
    show.outputsStatus.recording = true;
    show.ui.closedInputs.resize(2);
    const Json j = test::writeRecord(show);
    // The full list is compared, so a new saved member has to be added here and a run-time one
    // that gets written is caught.
    EXPECT_EQ(memberNames(j), (std::vector<std::string>{
                                  "audio", "categoryNames", "dataSources", "dynamic", "ext", "fadeToBlack", "inputs",
                                  "mergeOnTop", "overlaySettings", "overlays", "playLists", "presetName",
                                  "selectedPlayList", "streamingDestinations", "streamingProfile", "tbar",
                                  "transitions", "ui"}));
    // An ext that nobody set is still written, as null.
    EXPECT_TRUE(j["ext"].is_null());
    EXPECT_EQ(j["overlays"].size(), 16u);
    EXPECT_EQ(dumpJson(j["overlays"][0]), R"({"phase":"off","progress":0.0})");
    // Saving and reopening never brings them back.
    EXPECT_EQ(test::readRecord<ProductionState>(j), ProductionState{});
    // The reader ignores run-time names too: a document that carries them gives a plain
    // constructed show.
    EXPECT_EQ(read<ProductionState>(R"({"unsaved": true, "fps": 5, "closedInputs": [{}]})"), ProductionState{});
}

TEST(ShowReading, BadShowMembersLeaveTheirFields)
{
    EXPECT_TRUE(read<ProductionState>(R"({"inputs": {}})").inputs.empty());
    // A number for a text, a text for a number and a boolean for the bar position each leave their
    // field at its default.
    EXPECT_EQ(read<ProductionState>(R"({"presetName": 7, "selectedPlayList": "2", "tbar": true})"),
              ProductionState{});
    EXPECT_EQ(read<ProductionState>(R"({"dynamic": 5})").dynamic, DynamicValues{});
    // The list takes its length from the document: the 3 becomes one default transition instead of
    // being dropped.
    EXPECT_EQ(read<ProductionState>(R"({"transitions": [3]})").transitions, std::vector<TransitionSetting>(1));

    // Elements that are no objects turn into default inputs, so "A" keeps index 1 and positions in
    // the document still match those in the show.
    const ProductionState show = read<ProductionState>(R"({"inputs": [5, {"title": "A"}, []]})");
    ASSERT_EQ(show.inputs.size(), 3u);
    EXPECT_EQ(show.inputs[0], InputState{});
    EXPECT_EQ(show.inputs[1].title, "A");
    EXPECT_EQ(show.inputs[2], InputState{});
}

TEST(ShowReading, DynamicInputsWriteUnsetSlotsAsNull)
{
    ProductionState show = read<ProductionState>(R"({"dynamic": {"input": ["k"], "value": "x"}})");
    // Does the filling up to four slots. Unset inputs become null and unset values empty texts;
    // "value" held a text instead of a list, so all four of its slots are empty.
    show.normalize();
    EXPECT_EQ(dumpJson(test::writeRecord(show)["dynamic"]), R"({"input":["k",null,null,null],"value":["","","",""]})");
}

TEST(ShowReading, UnknownEnumerationTextsAreKeptAsRead)
{
    // None of these texts is meant to be a known choice. The fields hold plain texts, so the
    // reader has no reason to replace them.
    const char* doc = R"({"inputs": [{"aspect": "Ultra", "state": "Exploded", "type": "Hologram",
        "source": {"streamType": "Carrier pigeon"}, "audio": {"channelMode": "Quad"},
        "mask": {"shape": "Star"}, "colourKey": {"antiAliasingLevel": "Ultra"}}],
        "ui": {"waveform": "Sonar"}, "overlays": [{"phase": "sideways"}]})";
    const ProductionState show = read<ProductionState>(doc);
    const InputState& input = show.inputs.at(0);
    EXPECT_EQ(input.aspect, "Ultra");
    EXPECT_EQ(input.state, "Exploded");
    EXPECT_EQ(input.type, "Hologram");
    EXPECT_EQ(input.source.streamType, "Carrier pigeon");
    EXPECT_EQ(input.audio.channelMode, "Quad");
    EXPECT_EQ(input.mask.shape, "Star");
    EXPECT_EQ(input.colourKey.antiAliasingLevel, "Ultra");
    EXPECT_EQ(show.ui.waveform, "Sonar");
    EXPECT_EQ(show.overlays.at(0).phase, "sideways");
    // Writing and reading again must not lose them either, or saving a show would change values
    // this program does not know.
    EXPECT_EQ(test::readRecord<ProductionState>(test::writeRecord(show)), show);
}

TEST(ShowReading, OutputsStatusQueryForm)
{
    OutputsStatus status;
    // Both fields are set away from their defaults, yet neither appears in the list of members
    // below: the query form leaves them out.
    status.recordingError = "disk full";
    status.virtualCameraOn[1] = true;
    const Json j = test::writeRecord(status);
    EXPECT_EQ(memberNames(j), (std::vector<std::string>{
                                  "external", "fullscreen", "fullscreenOn", "multiCorder", "ndiOff", "omtOff",
                                  "playList", "playListIndex", "recording", "recordingStart", "srt", "srtConnected",
                                  "streaming", "streamingDown", "streamingStart"}));
    // Also fixes the lengths: each list is written in full with false entries, five for streaming,
    // eight for each of the two SRT lists and four for fullscreen.
    EXPECT_EQ(j["streaming"], Json(std::vector<bool>(5)));
    EXPECT_EQ(j["srt"], Json(std::vector<bool>(8)));
    EXPECT_EQ(j["srtConnected"], Json(std::vector<bool>(8)));
    EXPECT_EQ(j["fullscreenOn"], Json(std::vector<bool>(4)));
}

TEST(InputReading, DefaultInputWritesItsFortyFiveMembers)
{
    const Json j = test::writeRecord(InputState{});
    // Goes with the list of absent names at the end: the count notices an added member, the names
    // say which optional ones must stay out.
    EXPECT_EQ(j.size(), 45u);
    EXPECT_EQ(j["type"], "Blank");
    EXPECT_EQ(j["state"], "Paused");
    // Compared as text because 1 and 1.0 are equal as Json values; rate and the marks must be
    // written with a fraction, width and height without.
    EXPECT_EQ(dumpJson(j["rate"]), "1.0");
    EXPECT_EQ(dumpJson(j["markIn"]), "-1.0");
    EXPECT_EQ(dumpJson(j["markOut"]), "-1.0");
    EXPECT_EQ(j["aspect"], "Source");
    EXPECT_EQ(j["mouseClickAction"], "Preview");
    EXPECT_EQ(j["goAction"], "QuickPlay");
    EXPECT_EQ(j["autoPlay"], true);
    EXPECT_EQ(j["autoPause"], true);
    EXPECT_EQ(j["hasVideo"], true);
    EXPECT_EQ(dumpJson(j["width"]), "1920");
    EXPECT_EQ(dumpJson(j["height"]), "1080");
    EXPECT_EQ(dumpJson(j["audioSourceChannels"]), "2");
    EXPECT_EQ(j["layers"].size(), 10u);
    for (const char* absent : {"gt", "list", "mix", "ptz", "filters", "goShortcut", "tallyNumber", "comPort", "error"})
        EXPECT_FALSE(j.contains(absent)) << absent;
}

TEST(InputReading, OptionalSubRecords)
{
    // An empty list is a value and clears the ten default layers, while an absent one, on the next
    // line, leaves them.
    EXPECT_TRUE(read<InputState>(R"({"layers": []})").layers.empty());
    EXPECT_EQ(read<InputState>(R"({})").layers.size(), 10u);
    // The mere presence of "list" or "mix" makes the sub-record, and an empty object or a wrong
    // type fills it with defaults.
    EXPECT_EQ(read<InputState>(R"({"list": {}})").list, ListState{});
    EXPECT_TRUE(read<InputState>(R"({"list": {}})").list->autoPlayNext);
    EXPECT_EQ(read<InputState>(R"({"mix": 5})").mix, MixState{});
    EXPECT_EQ(read<InputState>(R"({"mix": 5})").mix->duration, 500.0);
    // Plain optional values differ from sub-records: a text for a number or a number for a text
    // leaves them unset.
    EXPECT_FALSE(read<InputState>(R"({"tallyNumber": "3", "comPort": 4})").tallyNumber);

    const InputState title = read<InputState>(R"({"gt": 5})");
    // Asserted before the optional is used, since reading through an empty one is undefined.
    ASSERT_TRUE(title.gt);
    EXPECT_EQ(title.gt->tickerSpeed, 3.0);
    EXPECT_EQ(title.gt->countdown.format, "mm:ss");
    EXPECT_EQ(title.gt->countdown.duration, 0.0);
    // A title state is replaced whole, and removed by an absent or null "gt".
    InputState held = read<InputState>(R"({"gt": {"templateId": "t", "tickerSpeed": 9}})");
    // The held speed of 9 does not carry over. The document names only the template, so the speed
    // is the default 3.0 of a new title state.
    EXPECT_EQ(read<InputState>(R"({"gt": {"templateId": "u"}})", held).gt->tickerSpeed, 3.0);
    EXPECT_FALSE(read<InputState>(R"({})", held).gt);
    EXPECT_FALSE(read<InputState>(R"({"gt": null})", held).gt);

    const InputState triggers = read<InputState>(R"({"triggers": [5], "mixAuto": ["x"], "list": {"items": [1]}})");
    EXPECT_EQ(triggers.triggers, std::vector<InputTrigger>(1));
    EXPECT_TRUE(triggers.triggers[0].enabled);
    EXPECT_EQ(triggers.mixAuto, std::vector<MixAuto>(1));
    EXPECT_EQ(triggers.list->items, std::vector<ListItem>(1));
}

TEST(SourceReading, OptionalFieldsAndSubRecords)
{
    // All members of a source are optional, so an untouched one writes an empty object.
    EXPECT_EQ(write(InputSource{}), "{}");
    EXPECT_EQ(read<InputSource>("{}"), InputSource{});

    // Copies the sub-record out, because the source that read() returns is gone at the end of this
    // statement and a reference into it would dangle.
    const SrtSourceSettings srt = *read<InputSource>(R"({"srt": {}})").srt;
    EXPECT_EQ(srt.port, 5000);
    EXPECT_EQ(srt.latency, 200);
    EXPECT_EQ(srt.decoderDelay, 0);
    EXPECT_EQ(srt.keyLength, 32);
    EXPECT_EQ(srt.audioTrack, "All");
    EXPECT_TRUE(srt.hwDecoder);
    EXPECT_EQ(read<InputSource>(R"({"call": true})").call, CallSource{});

    // null means no parameters, whereas any other value is kept just as it came, even the bare 5
    // below, and is written back the same.
    EXPECT_FALSE(read<InputSource>(R"({"params": null})").params);
    const InputSource five = read<InputSource>(R"({"params": 5})");
    EXPECT_EQ(five.params->get(), Json(5));
    EXPECT_EQ(write(five), R"({"params":5})");
    // The number is not turned into a text; path simply stays unset.
    EXPECT_FALSE(read<InputSource>(R"({"path": 5, "buffer": "300", "files": ["a", 1]})").path);
}

TEST(SourceReading, ReplayRecord)
{
    // null counts as no replay, while an empty object makes one with all its defaults.
    EXPECT_FALSE(read<InputSource>(R"({"replay": null})").replay);
    const ReplaySource empty = *read<InputSource>(R"({"replay": {}})").replay;
    EXPECT_EQ(empty, ReplaySource{});
    EXPECT_EQ(empty.tags, (std::vector<std::string>{"-", "GOAL", "FOUL", "SAVE"}));
    EXPECT_EQ(empty.quality, "HQ");
    EXPECT_EQ(empty.channel, "AB");

    // The null is kept as an empty slot, so "Output" stays third; dropping it would move the
    // cameras after it.
    const ReplaySource cams = read<ReplaySource>(R"({"cameras": ["k", null, "Output"], "events": [5]})");
    EXPECT_EQ(cams.cameras, (std::vector<std::optional<std::string>>{"k", {}, "Output"}));
    EXPECT_EQ(dumpJson(test::writeRecord(cams)["cameras"]), R"(["k",null,"Output"])");
    ASSERT_EQ(cams.events.size(), 1u);
    // The 5 in the list of events becomes one default event, with id 0 and camera 1.
    EXPECT_EQ(cams.events[0].id, 0);
    EXPECT_EQ(cams.events[0].camera, 1);
}

TEST(PictureReading, RecordsReadInPlaceAndListsAsAWhole)
{
    // Only alpha is in the document; whiteStretch shows that the other members keep their
    // defaults.
    const ColourAdjust adjust = read<InputState>(R"({"colourAdjust": {"alpha": 128}})").colourAdjust;
    EXPECT_EQ(adjust.alpha, 128.0);
    EXPECT_EQ(adjust.whiteStretch, 255.0);
    EXPECT_EQ(read<InputState>(R"({"colourAdjust": 5})").colourAdjust, ColourAdjust{});

    // Starts with values of its own, so the lines below can tell a value that was left alone from
    // one that was reset.
    ColourCorrection start;
    start.lift = {0.5, 0.5, 0.5};
    start.match.matrix = {1, 2};
    // A fixed array is read position by position: 0.1 and 0.2 replace the first two, and the third
    // keeps its 0.5.
    EXPECT_EQ(read<ColourCorrection>(R"({"lift": [0.1, 0.2]})", start).lift, (std::array<double, 3>{0.1, 0.2, 0.5}));
    EXPECT_EQ(read<ColourCorrection>(R"({"lift": "x"})", start).lift, start.lift);
    // A list of free length is all or nothing: one text among the numbers and the old matrix stays
    // whole.
    EXPECT_EQ(read<ColourCorrection>(R"({"match": {"matrix": [1, 0, "a"]}})", start).match.matrix, start.match.matrix);
    // An empty list has no wrong element, so it is accepted and clears the matrix.
    EXPECT_TRUE(read<ColourCorrection>(R"({"match": {"matrix": []}})", start).match.matrix.empty());
    EXPECT_EQ(read<ColourCorrection>(R"({"match": {"orientation": 5.7}})").match.orientation, 5);

    // An empty object and a wrong type must give the same effect, a default one that still counts
    // as an entry.
    for (const char* doc : {R"({"effects": [{}]})", R"({"effects": [3]})"}) {
        const std::vector<EffectState> effects = read<InputState>(doc).effects;
        ASSERT_EQ(effects.size(), 1u) << doc;
        EXPECT_EQ(effects[0], EffectState{});
        EXPECT_EQ(effects[0].type, "GaussianBlur");
        EXPECT_EQ(effects[0].strength, 0.5);
        EXPECT_FALSE(effects[0].file);
    }
    const LayerState layer = read<LayerState>(R"({"enabled": false})");
    EXPECT_FALSE(layer.enabled);
    EXPECT_FALSE(layer.input);
    EXPECT_EQ(layer.position, Position{});
    EXPECT_EQ(layer.border, LayerBorder{});
    // Unset optional members must be missing from the text altogether, so the quoted name is
    // searched for.
    EXPECT_EQ(write(LayerState{}).find("\"input\""), std::string::npos);
    EXPECT_EQ(write(ColourKey{}).find("keyFillInput"), std::string::npos);
    EXPECT_EQ(write(EffectState{}).find("\"file\""), std::string::npos);
}

TEST(AudioReading, StripFields)
{
    // Naming A does not reset the others: M is on by default and stays on.
    const InputAudio a = read<InputAudio>(R"({"buses": {"A": true}})");
    EXPECT_TRUE(a.buses.M);
    EXPECT_TRUE(a.buses.A);
    // Only a real boolean switches a bus; unlike a shortcut's button, this field makes no
    // conversion between 1 and true.
    EXPECT_FALSE(read<InputAudio>(R"({"buses": {"A": 1}})").buses.A);

    InputAudio sent;
    sent.busVolume = {{"C", 10}};
    // The text for B spoils the whole map, so not even the good 50 for A is taken and C keeps its
    // 10.
    EXPECT_EQ(read<InputAudio>(R"({"busVolume": {"A": 50, "B": "x"}})", sent).busVolume, sent.busVolume);
    // A good map replaces the old one and is not merged into it: C is gone afterwards.
    EXPECT_EQ(read<InputAudio>(R"({"busVolume": {"A": 50}})", sent).busVolume,
              (std::map<std::string, double>{{"A", 50}}));

    const InputAudio plugins = read<InputAudio>(R"({"plugins": [{"name": "X"}, 3]})");
    ASSERT_EQ(plugins.plugins.size(), 2u);
    // The document gives only the name, which is the third member; the true is the default of the
    // fifth.
    EXPECT_EQ(plugins.plugins[0], (PluginSlot{"", "", "X", "", true, ""}));
    EXPECT_EQ(plugins.plugins[1], PluginSlot{});

    sent.matrix = {{1.0}};
    // As with the volumes, one bad row leaves the old matrix as it was.
    EXPECT_EQ(read<InputAudio>(R"({"matrix": [[1, 0], "x"]})", sent).matrix, sent.matrix);
    // Reading sets no limit here: 250 is kept as given.
    EXPECT_EQ(read<InputAudio>(R"({"volume": 250})").volume, 250.0);

    InputAudio eq;
    eq.eq.enabled = true;
    eq.eq.bands.resize(2);
    // A wrong type and null part ways here: 5 resets the equaliser to its defaults, null leaves
    // the enabled one with its two bands.
    EXPECT_EQ(read<InputAudio>(R"({"eq": 5})", eq).eq, EqSettings{});
    EXPECT_EQ(read<InputAudio>(R"({"eq": null})", eq).eq, eq.eq);

    // Every member is saved; the meter levels are the engine's, not the record's.
    EXPECT_EQ(memberNames(test::writeRecord(InputAudio{})),
              (std::vector<std::string>{"agc", "autoMix", "balance", "busVolume", "buses", "channelMixer",
                                        "channelMode", "compressor", "delayMs", "denoise", "dereverb", "eq",
                                        "gainChannel1", "gainChannel2", "gainDb", "gate", "headphones",
                                        "headphonesVolume", "matrix", "matrixPreset", "muted", "pad20", "plugins",
                                        "solo", "soloPfl", "stripCollapsed", "visibleInMixer", "volume",
                                        "volumeChannel1", "volumeChannel2"}));
    EXPECT_EQ(memberNames(test::writeRecord(BusRouting{})),
              (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "M"}));
}

TEST(AudioReading, ProductionAudio)
{
    const ProductionAudio fresh = read<ProductionAudio>("{}");
    EXPECT_EQ(fresh.master.volume, 100.0);
    EXPECT_EQ(fresh.buses.G.volume, 100.0);
    EXPECT_FALSE(fresh.buses.A.sendToMaster);
    EXPECT_EQ(fresh.headphonesVolume, 100.0);
    EXPECT_TRUE(fresh.fx.empty());

    // X is no bus of the record and is passed over, while B beside it is still read.
    const ProductionAudio muted = read<ProductionAudio>(R"({"buses": {"B": {"muted": true}, "X": {"muted": true}}})");
    AudioBuses expected;
    expected.B.muted = true;
    EXPECT_EQ(muted.buses, expected);

    // The 7 for "bus:A" makes an entry with default effects, so there are two entries before
    // normalising.
    ProductionState show = read<ProductionState>(R"({"audio": {"fx": {"master": {"gainDb": 6}, "bus:A": 7}}})");
    EXPECT_EQ(show.audio.fx.size(), 2u);
    EXPECT_EQ(show.audio.fx.at("bus:A"), AudioFx{});
    show.normalize();
    // Normalising adds the six that are missing and must leave the existing ones alone, hence the
    // check that master still has its 6 dB.
    EXPECT_EQ(show.audio.fx.size(), 8u);
    EXPECT_EQ(show.audio.fx.at("master").gainDb, 6.0);

    // Test tones are not saved: with both set, the text must equal that of the record without
    // them.
    ProductionAudio tones = fresh;
    tones.master.testTone = 3;
    tones.headphonesTone = 1;
    EXPECT_EQ(write(tones), write(fresh));
    EXPECT_EQ(memberNames(test::writeRecord(AudioBus{})),
              (std::vector<std::string>{"collapsed", "colour", "delayMs", "muted", "name", "sendToMaster", "solo",
                                        "volume"}));
    EXPECT_EQ(memberNames(test::writeRecord(fresh)),
              (std::vector<std::string>{"buses", "fx", "headphonesMuted", "headphonesVolume", "master",
                                        "showBuses"}));
}

TEST(TitleReading, FieldsBindingsAndDataSources)
{
    const TitleField empty = read<TitleField>("{}");
    EXPECT_EQ(empty.type, "Text");
    EXPECT_TRUE(empty.visible);
    // An untouched field writes four members; size, underline and data source stay out until they
    // are set.
    EXPECT_EQ(memberNames(test::writeRecord(empty)), (std::vector<std::string>{"name", "type", "value", "visible"}));

    // Shows both kinds of optional side by side: the text "12" and the number 1 leave their plain
    // values unset, while the 5 still makes a default binding.
    const TitleField wrong = read<TitleField>(R"({"fontSize": "12", "underline": 1, "dataSource": 5})");
    EXPECT_FALSE(wrong.fontSize);
    EXPECT_FALSE(wrong.underline);
    EXPECT_EQ(wrong.dataSource, DataSourceBinding{});

    const DataSource source = read<DataSource>("{}");
    EXPECT_EQ(source.type, "Text");
    EXPECT_EQ(source.autoNextSeconds, 5.0);
    EXPECT_TRUE(source.loop);
    EXPECT_EQ(source.updateMs, 1000.0);
    EXPECT_EQ(source.options.get(), Json::object());

    // Rows and columns are replaced only when every element is a text.
    DataTable table;
    // Gives the table a row to lose, so a refused list can be told from an accepted one.
    table.rows = {{"a"}};
    // The first row is good, but the 1 in the second makes the reader refuse them all, so "b" does
    // not get in.
    EXPECT_EQ(read<DataTable>(R"({"rows": [["b"], [1]]})", table).rows, table.rows);
    EXPECT_EQ(read<DataTable>(R"({"columns": ["x", null]})", table).columns, table.columns);
    // Options that are not an object read as empty where they are used.
    EXPECT_EQ(read<DataSource>(R"({"options": 5})").options.object(), Json::object());
}

}  // namespace
}  // namespace kvn
