// The built-in controller templates (counts, fresh ids, the rows that share a
// key or a button), the gamepad button reader, and the shortcut editor's
// target and mix lists, input rewriting and one-line summaries.
#include "model/input_defaults.h"
#include "ui/controls/controller_templates.h"
#include "ui/controls/shortcut_targets.h"

#include <gtest/gtest.h>

#include <set>

namespace kvn {
namespace {

// Calls each template twice and collects all ids in a set. The six lists hold 153 rows, so 306
// different ids must result; one repeat, within a list or between two calls, makes the set smaller
// than the total.
TEST(ControllerTemplates, SixTemplatesWithFreshIdsOnEveryCall)
{
    const std::vector<Template> templates = builtinTemplates();
    const std::vector<std::pair<const char*, std::size_t>> expected = {
        {"Default Keyboard", 36}, {"Numeric Keypad", 15}, {"Audio AKAI APC Mini", 45},
        {"X-Keys 24", 24},        {"Stream Deck 15", 15}, {"PTZ Joystick - XBOX Controller", 18}};
    // Stops here on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(templates.size(), expected.size());
    std::set<std::string> ids;
    std::size_t total = 0;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const Template& t = templates[i];
        EXPECT_EQ(t.name, expected[i].first);
        EXPECT_TRUE(controllerModels().contains(t.display)) << t.display.toStdString();
        std::vector<Shortcut> first = t.shortcuts();
        std::vector<Shortcut> second = t.shortcuts();
        ASSERT_EQ(first.size(), expected[i].second) << expected[i].first;
        ASSERT_EQ(second.size(), first.size());
        for (std::size_t j = 0; j < first.size(); ++j) {
            ids.insert(first[j].id);
            ids.insert(second[j].id);
            // The ids are meant to differ, so they are made equal before the comparison.
            // Everything else must match from call to call.
            second[j].id = first[j].id;
            EXPECT_EQ(second[j], first[j]) << expected[i].first << " row " << j + 1;
            // Built-in triggers carry channel 0, whereas the file reader fills in 1 when the
            // channel is missing.
            if (first[j].midi)
                EXPECT_EQ(first[j].midi->channel, 0);
        }
        total += 2 * first.size();
    }
    EXPECT_EQ(ids.size(), total);
    EXPECT_EQ(controllerModels().size(), 12);
}

TEST(ControllerTemplates, RowsThatShareAKeyOrAButton)
{
    const std::vector<Template> templates = builtinTemplates();
    const std::vector<Shortcut> deck = templates[4].shortcuts();
    // Rows 12 to 14 reuse the keys of rows 0 to 2 and differ by Shift, which is how fifteen
    // buttons manage with twelve function keys.
    for (int row : {0, 1, 2}) {
        EXPECT_EQ(deck[row].key, deck[row + 12].key);
        EXPECT_TRUE(deck[row].modifiers.empty());
        EXPECT_EQ(deck[row + 12].modifiers, std::vector<std::string>{"Shift"});
    }
    // The keys run on from F13, so index 5 is F18.
    EXPECT_EQ(deck[5].key, "F18");
    EXPECT_EQ(deck[5].title, "CUT 1");

    const std::vector<Shortcut> pad = templates[5].shortcuts();
    EXPECT_EQ(pad[7].key, "JoystickPadUpLeft");
    EXPECT_EQ(pad[7].fn, "PTZMoveUpLeft");
    EXPECT_EQ(pad[7].value, "0.5");
    EXPECT_EQ(pad[13].key, "JoystickButtonDown");
    EXPECT_EQ(pad[15].key, "JoystickButtonUp");
    // Rows 13 and 15 are the press and the release of the same button, so both must give 4.
    EXPECT_EQ(controls::joystickButtonOf(pad[13]), 4);
    EXPECT_EQ(controls::joystickButtonOf(pad[15]), 4);
    EXPECT_EQ(controls::joystickButtonOf(pad[17]), 9);
    // From row 9 on the rows are buttons. Their number is stored in extraKeys, and the button
    // member stays unset.
    for (std::size_t i = 9; i < pad.size(); ++i) {
        EXPECT_EQ(pad[i].extraKeys.size(), 1u);
        EXPECT_FALSE(pad[i].button.has_value());
    }

    const std::vector<Shortcut> xkeys = templates[3].shortcuts();
    EXPECT_EQ(xkeys[5].midi, (MidiTrigger{0, 5, "Note"}));
    // Notes count from 0 and inputs from 1, so note 5 selects input 6.
    EXPECT_EQ(xkeys[5].input, "6");
    EXPECT_EQ(xkeys[23].fn, "StartStopStreaming");
    const std::vector<Shortcut> apc = templates[2].shortcuts();
    EXPECT_EQ(apc[8].midi, (MidiTrigger{0, 56, "ControlChange"}));
    EXPECT_EQ(apc[40].fn, "Solo");
    EXPECT_EQ(apc[40].midi->note, 23);
    const std::vector<Shortcut> keyboard = templates[0].shortcuts();
    EXPECT_EQ(keyboard[3].duration, 4000);
    EXPECT_EQ(keyboard[14].key, "P");
    EXPECT_EQ(keyboard[14].input, "10");
}

TEST(ControllerTemplates, JoystickButtonOf)
{
    struct Case {
        const char* key;
        std::vector<std::string> extraKeys;
        std::optional<int> button;
        int expected;
    };
    // The key must be a joystick button and its extra key must be a number as a whole: "4a" gives
    // 0, not 4. A number too large for an int gives 0 as well. The button member is not consulted,
    // so a 7 stored there still yields 0.
    const Case cases[] = {
        {"JoystickButtonDown", {"12"}, {}, 12},
        {"JoystickButtonUp", {"4a"}, {}, 0},
        {"JoystickButtonUp", {""}, {}, 0},
        {"JoystickButtonUp", {}, {}, 0},
        {"MIDINoteOn", {"3"}, {}, 0},
        {"JoystickButtonDown", {}, 7, 0},
        {"JoystickButtonDown", {"99999999999999"}, {}, 0},
    };
    for (const Case& c : cases) {
        Shortcut s = newShortcut();
        s.key = c.key;
        s.extraKeys = c.extraKeys;
        s.button = c.button;
        EXPECT_EQ(controls::joystickButtonOf(s), c.expected) << c.key << " " << ::testing::PrintToString(c.extraKeys);
    }
    const Shortcut fresh = newShortcut();
    EXPECT_EQ(fresh.key, "None");
    EXPECT_FALSE(fresh.id.empty());
    EXPECT_NE(fresh.id, newShortcut().id);
}

// Four inputs shared by the tests below, with mixes at numbers 2 and 4. The keys are overwritten
// with "key-1" to "key-4" so that the tables can name them.
std::vector<InputState> production()
{
    std::vector<InputState> inputs = {makeInputState("Colour", 1, "Red"), makeInputState("Mix", 2, "Studio"),
                                      makeInputState("Colour", 3, "Camera 3"), makeInputState("Mix", 4, "Backup")};
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputs[i].key = "key-" + std::to_string(i + 1);
    return inputs;
}

// Follows a stored input through the editor: first to the form it is opened in, then from that
// form to what is saved, by key or by number. The conversion is given the opened text, not the
// stored one.
TEST(ShortcutTargets, NormaliseAndConvertInput)
{
    const std::vector<InputState> inputs = production();
    struct Case {
        const char* stored;
        const char* opened;
        const char* savedByKey;
        const char* savedByNumber;
    };
    // Preview is the empty text, whatever its case or surrounding spaces. "3" and "Camera 3" both
    // open as "key-3" and are saved by number as "3". What matches nothing, such as "5" or
    // "dynamic5", passes through unchanged, so opening and saving does not lose it.
    const Case cases[] = {
        {"", "", "", ""},
        {"0", "", "", ""},
        {"  preview ", "", "", ""},
        {"PREVIEW", "", "", ""},
        {"ACTIVE", "Output", "Output", "Output"},
        {"-1", "Output", "Output", "Output"},
        {"output", "Output", "Output", "Output"},
        {"dynamic3", "Dynamic3", "Dynamic3", "Dynamic3"},
        {"dynamic5", "dynamic5", "dynamic5", "dynamic5"},
        {"3", "key-3", "key-3", "3"},
        {"5", "5", "5", "5"},
        {"Camera 3", "key-3", "key-3", "3"},
        {"key-2", "key-2", "key-2", "2"},
        {"Self", "Self", "Self", "Self"},
    };
    for (const Case& c : cases) {
        const std::string opened = normalizeShortcutInput(inputs, c.stored);
        EXPECT_EQ(opened, c.opened) << c.stored;
        EXPECT_EQ(convertShortcutInput(inputs, opened, false), c.savedByKey) << c.stored;
        EXPECT_EQ(convertShortcutInput(inputs, opened, true), c.savedByNumber) << c.stored;
    }
}

TEST(ShortcutTargets, TargetAndMixLists)
{
    const std::vector<InputState> inputs = production();
    const std::vector<TargetItem> known = shortcutTargets(inputs, "key-3");
    // Six fixed choices, Preview to Dynamic4, come before the four inputs, so input 3 is at index
    // 6 + 2 = 8.
    ASSERT_EQ(known.size(), 10u);
    EXPECT_EQ(known[0].text, "Preview");
    EXPECT_EQ(known[5].value, "Dynamic4");
    EXPECT_EQ(known[8].text, "3 Camera 3");
    EXPECT_EQ(shortcutTargetIndex(known, "key-3"), 8);

    // No input has number 5, so an eleventh entry is added for it. The stored value can then still
    // be shown and selected.
    const std::vector<TargetItem> number = shortcutTargets(inputs, "5");
    ASSERT_EQ(number.size(), 11u);
    EXPECT_EQ(number.back().text, "5 (Input 5)");
    EXPECT_EQ(shortcutTargetIndex(number, "5"), 10);
    EXPECT_EQ(shortcutTargets(inputs, "Nothing").back().text, "Nothing");

    const std::vector<MixItem> mixes = shortcutMixes(inputs);
    ASSERT_EQ(mixes.size(), 16u);
    EXPECT_EQ(mixes[0].text, "1  Main (Preview / Output)");
    // Mixes are numbered by their order among the Mix inputs, not by input number: inputs 2 and 4
    // become mixes 2 and 3. Places without a Mix input are listed all the same, up to 16.
    EXPECT_EQ(mixes[1].text, "2  Studio");
    EXPECT_EQ(mixes[2].text, "3  Backup");
    EXPECT_EQ(mixes[3].text, "4  (no Mix input yet)");
    EXPECT_EQ(mixes[15].value, 16);
    // The index is the mix less one, held between 0 and 15, so 0 and -3 give the first entry and
    // 17 the last.
    for (auto [mix, index] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {-3, 0}, {2, 1}, {17, 15}})
        EXPECT_EQ(shortcutMixIndex(mix), index) << mix;
    // The first choice is stored as 0, while the others keep their number.
    EXPECT_EQ(mixOfChoice(1), 0);
    EXPECT_EQ(mixOfChoice(5), 5);
}

TEST(ShortcutTargets, Summaries)
{
    const std::vector<InputState> inputs = production();
    struct Case {
        const char* fn;
        const char* input;
        const char* value;
        double duration;
        int mix;
        const char* expected;
    };
    // Milliseconds are shown as seconds, so 2500 gives "2.5s", and a duration of 0 is left out.
    // Mixes 0 and 1 are not mentioned, 2 is. Each function shows just the parts that apply to it:
    // PreviewInput drops its duration and SetVolume its mix. Names are case-sensitive, so "fade"
    // is treated as unknown and gets no details.
    const Case cases[] = {
        {"Fade", "", "", 1000, 0, "Fade Preview (1s)"},
        {"Cut", "key-3", "", 0, 0, "Cut 3 Input"},
        {"SetVolume", "key-2", "50", 0, 0, "SetVolume 2 Input \"50\""},
        {"Fade", "", "", 500, 2, "Fade Preview Mix 2 (0.5s)"},
        {"Merge", "7", "", 2500, 1, "Merge 7 Input (2.5s)"},
        {"PreviewInput", "", "", 1000, 0, "PreviewInput"},
        {"OverlayInput2In", "", "", 0, 0, "OverlayInput2In Preview"},
        {"FadeToBlack", "", "", 1000, 0, "FadeToBlack (1s)"},
        {"Stinger3", "Camera 3", "", 0, 0, "Stinger3 Camera 3"},
        {"Cut", "Self", "", 0, 0, "Cut Self"},
        {"SetVolume", "", "", 0, 4, "SetVolume"},
        {"fade", "", "", 1000, 0, "fade"},
    };
    for (const Case& c : cases) {
        // Starts from a plain Shortcut and sets the five members of the row, so the summary cannot
        // depend on a generated id.
        Shortcut s;
        s.fn = c.fn;
        s.input = c.input;
        s.value = c.value;
        s.duration = c.duration;
        s.mix = c.mix;
        EXPECT_EQ(shortcutSummary(s, inputs).toStdString(), c.expected);
    }
}

}  // namespace
}  // namespace kvn
