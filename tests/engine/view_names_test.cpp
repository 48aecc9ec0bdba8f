// Source names to views and channel counts, over settings and inputs of the
// test's own.
#include "engine/view_names.h"
#include "model/app_settings.h"
#include "model/input_state.h"

#include <gtest/gtest.h>

namespace kvn::test {

namespace {

InputState input(const std::string& key, int number, const std::string& type, const std::string& title)
{
    InputState in;
    in.key = key;
    in.number = number;
    in.type = type;
    in.title = title;
    return in;
}

// Each test edits settings in place and then calls view, which resolves one name against them and
// the five inputs. gtest builds a new fixture for every test, so no edit carries over.
class ViewNames : public testing::Test {
protected:
    ViewNames()
    {
        settings.outputs.slots.resize(4);
        // List order decides the mixes: k2 is the first, k4 the second. The title of k3 is "R", so
        // the lookup in view finds nothing for "Replay" and that name must resolve another way.
        inputs = {input("k1", 1, "Colour", "Red"), input("k2", 2, "Mix", "Mix A"), input("k3", 3, "Replay", "R"),
                  input("k4", 4, "Mix", "Mix B"), input("k5", 5, "Colour", "Blue")};
    }

    ViewKind view(const std::string& name)
    {
        const ViewNameContext context{settings, inputs,
                                      [this](const std::string& text) -> const InputState* {
                                          // The first input whose number, title or key equals the
                                          // text wins; null means there is none.
                                          for (const InputState& in : inputs)
                                              if (std::to_string(in.number) == text || in.title == text
                                                  || in.key == text)
                                                  return &in;
                                          return nullptr;
                                      },
                                      [this](const std::string& text) -> std::string {
                                          // std::stoi throws on text that is no number or does not
                                          // fit an int, so neither may escape from here.
                                          int n = std::stoi(text);
                                          // Counts down over the mixes alone: "1" gives k2, "2"
                                          // gives k4. Zero, a negative number or one past the last
                                          // mix falls through to "main".
                                          for (const InputState& in : inputs)
                                              if (in.isMix() && n > 0 && --n == 0)
                                                  return in.key;
                                          return "main";
                                      }};
        return viewKindFor(context, name);
    }

    AppSettings settings;
    std::vector<InputState> inputs;
};

// A default ViewKind stands for the programme, which is also what unknown names are expected to
// give.
const ViewKind kProgramme{};

ViewKind levels(ViewKind view, int black, int white)
{
    view.blackLevel = black;
    view.whiteLevel = white;
    return view;
}

}  // namespace

TEST_F(ViewNames, Names)
{
    // Slots count from 0 and names from 1, so this is Output 2, which now leads to k3.
    settings.outputs.slots[1].source = "Input 3";
    const struct {
        const char* name;
        ViewKind expected;
    } cases[] = {
        {"", kProgramme},
        {"Output", kProgramme},
        {"Preview", ViewKind{ViewKind::Preview}},
        {"MultiView", ViewKind{ViewKind::Multiview, {}, 0}},
        {"MultiView1", ViewKind{ViewKind::Multiview, {}, 0}},
        {"MultiView2", ViewKind{ViewKind::Multiview, {}, 1}},
        {"Replay", ViewKind{ViewKind::Input, "k3"}},
        {"Input 5", ViewKind{ViewKind::Input, "k5"}},
        {"Input0", kProgramme},
        {"Input 99", kProgramme},
        {"Mix 1", kProgramme},
        {"Mix 2", ViewKind{ViewKind::MixOutput, "k2"}},
        {"Mix 3", ViewKind{ViewKind::MixOutput, "k4"}},
        {"Mix 9", kProgramme},
        {"Mix 99999999999999", kProgramme},
        {"Blue", ViewKind{ViewKind::Input, "k5"}},
        {"Output 2", ViewKind{ViewKind::Input, "k3"}},
        {"Output2", ViewKind{ViewKind::Input, "k3"}},
        {"Output  2", ViewKind{ViewKind::Input, "k3"}},
        {"output 2", kProgramme},
        {"Output 9", kProgramme},
        {"Output 10", kProgramme},
        {"External 5", kProgramme},
        {"Output 6", kProgramme},  // the settings have four outputs
        {"nobody", kProgramme},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view(c.name), c.expected) << c.name;
}

TEST_F(ViewNames, OverlaysLevelsAndDepth)
{
    settings.outputs.slots[0].overlays = {true, false};
    // 0xFFFD has only bit 1 clear: the second overlay is off, and those past the end of the
    // two-entry list count as on.
    EXPECT_EQ(view("Output 1"), (ViewKind{ViewKind::OverlaySubset, {}, 0xFFFD}));

    settings.outputs.slots[0].overlays.assign(16, true);
    settings.outputs.slots[0].blackLevel = 16;
    settings.outputs.slots[0].whiteLevel = 235;
    // With all 16 overlays on, the view is the plain programme again, not a subset.
    EXPECT_EQ(view("Output 1"), levels(kProgramme, 16, 235));
    settings.external.outputs[0].blackLevel = 16;
    settings.external.outputs[0].whiteLevel = 235;
    // The two ranges nest: 16 + 16 * 219 / 255 gives 29 and 16 + 235 * 219 / 255 gives 217, both
    // cut to whole numbers.
    EXPECT_EQ(view("External 1"), levels(kProgramme, 29, 217));
    settings.outputs.slots[0].blackLevel = 300;
    settings.outputs.slots[0].whiteLevel = 10;
    // Levels out of range or crossed are clamped so that white stays above black: 300 becomes 254,
    // and 10 becomes 255.
    EXPECT_EQ(view("Output 1"), levels(kProgramme, 254, 255));

    // Output 1 -> 2 -> 3 -> 4: the innermost hop is the programme; the chain
    // of a loop ends the same way, each hop still applying its own levels.
    settings.outputs.slots[0] = OutputSlot{};
    settings.outputs.slots[0].source = "Output 2";
    settings.outputs.slots[1].source = "Output 3";
    settings.outputs.slots[2].source = "Output 4";
    settings.outputs.slots[3].source = "Input 1";
    EXPECT_EQ(view("Output 1"), kProgramme);
    // Output 3 reaches Input 1 through one more output; Output 1 would need three more and ends at
    // the programme first.
    EXPECT_EQ(view("Output 3"), (ViewKind{ViewKind::Input, "k1"}));
    settings.outputs.slots[1].source = "Output 1";
    settings.outputs.slots[1].overlays[1] = false;
    // Output 1 has all its overlays on, so the cleared bit comes from Output 2, one hop further
    // in.
    EXPECT_EQ(view("Output 1"), (ViewKind{ViewKind::OverlaySubset, {}, 0xFFFD}));
}

TEST(AudioSourceChannels, Names)
{
    // Bus letters count two channels each: MAB gives 6, ABCD 8. "Bus A" gives 4 but "BusC" 2, so
    // the spellings are not interchangeable.
    const struct {
        const char* name;
        int channels;
    } cases[] = {{"Master", 2}, {"Headphones", 2}, {"BusC", 2}, {"Busy", 2}, {"ch:abc", 2}, {"mm:x", 2},
                 {"MA", 4},     {"AB", 4},         {"MAB", 6},  {"ABCD", 8}, {"DEFG", 8}, {"MABC", 8},
                 {"Bus A", 4},  {"", 2},           {"X", 2},    {"M", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(audioSourceChannels(c.name), c.channels) << c.name;
}

}  // namespace kvn::test
