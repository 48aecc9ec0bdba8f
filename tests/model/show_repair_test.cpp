// The default show and the repair that every loaded or imported show gets.
#include "show_fixture.h"

#include "model/json_fields.h"
#include "model/production_defaults.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace kvn {
namespace {

// True for a lower-case version 4 UUID: regex_match must cover the whole text, the third group
// starts with 4 and the fourth with 8, 9, a or b. Upper-case digits or text around it give false.
bool isUuid(const std::string& text)
{
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(text, form);
}

// Runs the two steps in order: the JSON is read into a state as it stands, then normalize() fills,
// cuts and corrects it. The ShowRepair tests get their shows here, so what they check is the
// result of both steps.
ProductionState repaired(const std::string& doc)
{
    ProductionState show = test::readRecord<ProductionState>(parseJson(doc));
    show.normalize();
    return show;
}

// Turns each transition into one text such as "Fade 500", so a whole list compares at once with
// its order. The duration goes through int, which cuts off a fraction: 500.9 would also read as
// 500.
std::vector<std::string> effects(const std::vector<TransitionSetting>& list)
{
    std::vector<std::string> out;
    for (const auto& t : list)
        out.push_back(t.effect + " " + std::to_string(int(t.duration)));
    return out;
}

TEST(DefaultShow, TwoBlankPlaceholdersAndTheStandardButtons)
{
    const ProductionState show = defaultProductionState();
    // ASSERT ends the test when the count is wrong; the loop below would otherwise index past the
    // end of the list.
    ASSERT_EQ(show.inputs.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(show.inputs[i].number, i + 1);
        EXPECT_EQ(show.inputs[i].type, "Blank");
        EXPECT_EQ(show.inputs[i].title, "Blank");
        EXPECT_FALSE(show.inputs[i].userBlank);
        EXPECT_TRUE(isUuid(show.inputs[i].key));
        EXPECT_EQ(show.inputs[i].layers.size(), 10u);
    }
    // Active and preview name their inputs by key, so equal keys would make both point at the same
    // input.
    EXPECT_NE(show.inputs[0].key, show.inputs[1].key);
    EXPECT_EQ(show.active, show.inputs[0].key);
    EXPECT_EQ(show.preview, show.inputs[1].key);
    EXPECT_EQ(effects(show.transitions), (std::vector<std::string>{"Fade 500", "Zoom 500", "Wipe 500", "Slide 500"}));
    ASSERT_EQ(show.overlaySettings.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(show.overlaySettings[i], overlaySettingsFor(i)) << i;
    // Eight chains: the seven buses A to G and the master, the same set the hand-edited preset is
    // filled up to below.
    EXPECT_EQ(show.audio.fx.size(), 8u);
    ASSERT_EQ(show.streamingDestinations.size(), 5u);
    EXPECT_EQ(show.streamingDestinations[0], defaultDestination(true));
    EXPECT_EQ(show.streamingDestinations[4], defaultDestination(false));
    // A default show needs no repair.
    ProductionState again = show;
    // The whole states are compared, so a repair that replaced a valid key or refilled a complete
    // list would show up here.
    again.normalize();
    EXPECT_EQ(again, show);
}

// The index counts from 0. Checking 0, 7, 8 and 15 covers both ends of the two halves: indexes 0
// to 7 fade, 8 to 15 cut.
TEST(DefaultShow, OverlaySettingsAndDestinations)
{
    EXPECT_EQ(overlaySettingsFor(0).effect, "Fade");
    EXPECT_EQ(overlaySettingsFor(7).effect, "Fade");
    EXPECT_EQ(overlaySettingsFor(8).effect, "Cut");
    EXPECT_EQ(overlaySettingsFor(15).effect, "Cut");
    const TransitionSlot slot = overlaySettingsFor(3);
    EXPECT_EQ(slot.pip, (Position{.zoom = 0.5, .panX = 0.5, .panY = -0.5}));
    EXPECT_EQ(slot.type, "Fullscreen");
    EXPECT_EQ(slot.effectDuration, 500.0);
    EXPECT_EQ(slot.alpha, 255.0);

    // The flag picks the entry for the head of the list: true gives the custom server with its own
    // quality, false the "None" entry that fills the other places and follows stream 1.
    EXPECT_EQ(defaultDestination(true).destination, "Custom RTMP Server");
    EXPECT_FALSE(defaultDestination(true).useStream1Quality);
    EXPECT_EQ(defaultDestination(false).destination, "None");
    EXPECT_TRUE(defaultDestination(false).useStream1Quality);
    EXPECT_EQ(defaultDestination(false).quality, "H264 720p 2.5mbps AAC 128kbps");
}

TEST(ShowRepair, HandEditedPresetGetsTheListsTheEngineNeeds)
{
    const ProductionState show = repaired(test::readData("repair_show.json"));

    // Missing buttons are filled by position. The kept "Cut" takes the place of "Fade", and places
    // 2 to 4 get the defaults of those places; adding the default list from its start would put
    // "Fade" second.
    EXPECT_EQ(effects(show.transitions), (std::vector<std::string>{"Cut 500", "Zoom 500", "Wipe 500", "Slide 500"}));

    ASSERT_EQ(show.overlays.size(), 16u);
    EXPECT_EQ(show.overlays[0].input, "cam");
    EXPECT_EQ(show.overlays[1].phase, "in");
    EXPECT_EQ(show.overlays[2], OverlayState{});  // an element that was not an object
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(show.overlays[i], OverlayState{}) << i;

    ASSERT_EQ(show.overlaySettings.size(), 16u);
    // Index 9 keeps what the preset says, and filling begins behind it. Each added entry is the
    // default for its own index, so 10 to 15 are cuts, not fades.
    EXPECT_EQ(show.overlaySettings[9].type, "PictureInPicture");
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ(show.overlaySettings[i], overlaySettingsFor(i)) << i;

    std::set<std::string> chains;
    for (const auto& [key, fx] : show.audio.fx)
        chains.insert(key);
    // Repair adds the missing chains but removes no unknown one: "custom" stays beside the eight
    // standard names. The set makes the comparison independent of the order of the chains.
    EXPECT_EQ(chains, (std::set<std::string>{"bus:A", "bus:B", "bus:C", "bus:D", "bus:E", "bus:F", "bus:G",
                                             "custom", "master"}));
    EXPECT_EQ(show.audio.fx.at("bus:C").gainDb, 6.0);
    EXPECT_TRUE(show.audio.fx.at("custom").agc);
    EXPECT_EQ(show.audio.fx.at("master"), AudioFx{});

    ASSERT_EQ(show.streamingDestinations.size(), 5u);
    EXPECT_EQ(show.streamingDestinations[1].destination, "Twitch");
    // A list that already has entries is filled with "None" destinations; the custom server is
    // added only at the head of an empty list, as ListLengthCases shows.
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(show.streamingDestinations[i], defaultDestination(false));

    ASSERT_EQ(show.playLists.size(), 1u);
    EXPECT_EQ(show.playLists[0], PlayList{});
    // Both lists have four places. An unset input is an empty optional, which differs from an
    // empty string, while an unset value is an empty string.
    EXPECT_EQ(show.dynamic.input, (std::vector<std::optional<std::string>>{"cam", {}, {}, {}}));
    EXPECT_EQ(show.dynamic.value, std::vector<std::string>(4));
    EXPECT_EQ(show.categoryNames,
              (std::vector<std::string>{"Studio", "Red", "Green", "Orange", "Purple", "Aqua", "Blue"}));
}

TEST(ShowRepair, InputsGetNumbersUniqueKeysAndTenLayers)
{
    const ProductionState show = repaired(test::readData("repair_show.json"));
    ASSERT_EQ(show.inputs.size(), 5u);
    // A set drops duplicates, so five keys from five inputs prove that no two are equal.
    std::set<std::string> keys;
    for (size_t i = 0; i < show.inputs.size(); ++i) {
        const InputState& input = show.inputs[i];
        // The number follows from the position, index 0 giving 1.
        EXPECT_EQ(input.number, int(i) + 1);
        EXPECT_EQ(input.layers.size(), 10u) << input.title;
        keys.insert(input.key);
    }
    EXPECT_EQ(keys.size(), 5u) << "every input has its own key";
    // The first holder of a key keeps it: what points at "cam" still finds it.
    EXPECT_EQ(show.inputs[0].key, "cam");
    EXPECT_EQ(show.active, "cam");
    // The other four inputs have UUID keys. "cam" is no UUID and still stays, so repair does not
    // insist on that form for a key that is in use only once so far.
    for (int i : {1, 2, 3, 4})
        EXPECT_TRUE(isUuid(show.inputs[i].key)) << show.inputs[i].key;
    // Layers beyond ten are dropped, missing ones are default layers.
    EXPECT_FALSE(show.inputs[0].layers[9].input);
    EXPECT_EQ(show.inputs[1].layers, std::vector<LayerState>(10));
}

TEST(ShowRepair, OlderGraphicEqualiserIsReadAsBands)
{
    const ProductionState show = repaired(test::readData("repair_show.json"));
    // The older form becomes ordinary bands: 62 with 3 turns into a "Bell", 16000 with -2 into a
    // "HighShelf", and both get the same last two values, 1.1 and 12.
    const EqSettings& eq = show.inputs[0].audio.eq;
    EXPECT_TRUE(eq.enabled);
    ASSERT_EQ(eq.bands.size(), 2u);
    EXPECT_EQ(eq.bands[0], (EqBand{true, "Bell", 62, 3, 1.1, 12}));
    EXPECT_EQ(eq.bands[1], (EqBand{true, "HighShelf", 16000, -2, 1.1, 12}));
}

TEST(ShowRepair, IsIdempotentAndResetsTheOutputsStatus)
{
    ProductionState show = repaired(test::readData("repair_show.json"));
    show.outputsStatus.recording = true;
    // Nine streams marked as running make the status differ clearly from the default, so the reset
    // below cannot pass by chance.
    show.outputsStatus.streaming.resize(9, true);
    ProductionState again = show;
    again.normalize();
    EXPECT_EQ(again.outputsStatus, OutputsStatus{});
    // The status is the one part meant to change. Putting the old one back lets a single
    // comparison show that a second repair altered nothing else.
    again.outputsStatus = show.outputsStatus;
    EXPECT_EQ(again, show);
}

TEST(ShowRepair, ListLengthCases)
{
    struct Case {
        std::string doc;
        size_t overlays, overlaySettings, destinations, categories;
    };
    // A file's lists past the four transition buttons and the sixteen
    // overlay channels set nothing: cut to them, however long.
    const auto many = [](const char* member, int count) {
        // The list starts with one element and the loop adds count - 1 more: many("overlays", 3)
        // gives {"overlays": [{},{},{}]}. A count below 1 would still give one element.
        std::string list = "{}";
        for (int i = 1; i < count; ++i)
            list += ",{}";
        return std::string(R"({")") + member + R"(": [)" + list + "]}";
    };
    // Two kinds of length rule meet here. Overlays, overlay settings and transitions have a fixed
    // length, so longer lists are cut; destinations and category names have only a minimum, so six
    // destinations stay six and eight names stay eight.
    const Case cases[] = {
        {R"({})", 16, 16, 5, 7},
        {R"({"overlays": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]})", 16, 16, 5, 7},
        {R"({"overlaySettings": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]})", 16, 16, 5, 7},
        {many("overlaySettings", 10000), 16, 16, 5, 7},
        {many("transitions", 10000), 16, 16, 5, 7},
        {R"({"streamingDestinations": [{},{},{},{},{},{}]})", 16, 16, 6, 7},
        {R"({"categoryNames": ["a","b","c","d","e","f","g","h"]})", 16, 16, 5, 8},
    };
    for (const Case& c : cases) {
        const ProductionState show = repaired(c.doc);
        // A document of 10000 elements is about 30000 characters long, so failure messages show
        // only its beginning.
        const std::string doc = c.doc.substr(0, 60);
        EXPECT_EQ(show.overlays.size(), c.overlays) << doc;
        EXPECT_EQ(show.overlaySettings.size(), c.overlaySettings) << doc;
        EXPECT_EQ(show.streamingDestinations.size(), c.destinations) << doc;
        EXPECT_EQ(show.categoryNames.size(), c.categories) << doc;
        EXPECT_EQ(show.transitions.size(), 4u) << doc;
    }
    // An empty destination list starts with the custom server; eight overlay
    // settings get the stingers 9 to 16.
    const ProductionState empty = repaired(R"({"streamingDestinations": [], "overlaySettings": [{},{},{},{},{},{},{},{}]})");
    EXPECT_EQ(empty.streamingDestinations[0], defaultDestination(true));
    // Index 8 is overlay 9, the first one added behind the eight given.
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(empty.overlaySettings[i].effect, "Cut");
}

// Every live kind runs after the repair, whatever its saved state (or none);
// a clip and a slide show keep theirs.
TEST(ShowRepair, LiveInputsRun)
{
    const ProductionState show = repaired(R"({"inputs": [
        {"type": "VideoCall"}, {"type": "VideoCall", "state": "Paused"}, {"type": "Camera", "state": "Paused"},
        {"type": "DeckLink", "state": "Paused"}, {"type": "Teams", "state": "Paused"},
        {"type": "Video", "state": "Paused"}, {"type": "Photos", "state": "Completed"}]})");
    // Type and state are joined, so one comparison checks both together with the order of the
    // inputs.
    std::vector<std::string> states;
    for (const InputState& input : show.inputs)
        states.push_back(input.type + " " + input.state);
    EXPECT_EQ(states, (std::vector<std::string>{"VideoCall Running", "VideoCall Running", "Camera Running",
                                                "DeckLink Running", "Teams Running", "Video Paused",
                                                "Photos Completed"}));
}

}  // namespace
}  // namespace kvn
