// The view and size of an output slot: source names (Mix and Input numbers,
// the MultiViews, what is the Output), the overlay masks and the sizes.
#include "devices/netvideo/output_slots.h"

#include "model/app_settings.h"
#include "model/production_state.h"

#include <gtest/gtest.h>

namespace kvn::netout {
namespace {

// Five inputs with the keys k1 to k5, of which 2, 4 and 5 are Mixes. Input 4 is a virtual copy of
// input 2, which leaves k2 and k5 as the Mixes that count. The tests call them Mix 2 and Mix 3,
// since Mix 1 stands for the Output itself.
class OutputSlots : public ::testing::Test {
protected:
    OutputSlots()
    {
        for (const char* type : {"Colour", "Mix", "Colour", "Mix", "Mix"})
            add(type);
        state.inputs[3].virtualOf = state.inputs[1].key;  // a copy of the first Mix: not counted
        settings.outputs.slots.resize(2);
    }
    // The number is taken before the input is appended, so it is the one-based position: the first
    // input is number 1 with key k1.
    void add(const std::string& type)
    {
        InputState input;
        input.number = int(state.inputs.size()) + 1;
        input.key = "k" + std::to_string(input.number);
        input.type = type;
        state.inputs.push_back(input);
    }
    // The Output's size is odd on purpose: 1279 x 719 has to come back as 1278 x 718 wherever a
    // slot falls back to it.
    SlotContext context(double fps = 29.97) { return {state, settings, 1279, 719, fps}; }

    ProductionState state;
    AppSettings settings;
};

TEST_F(OutputSlots, SourceNamesGiveTheirViews)
{
    // A default ViewKind is the Output, which is also the answer for every name that cannot be
    // resolved.
    const ViewKind output{};
    const ViewKind firstMix{.kind = ViewKind::MixOutput, .name = "k2"};
    const ViewKind secondMix{.kind = ViewKind::MixOutput, .name = "k5"};
    // Names are case-sensitive, and the spaces before a number may be missing or repeated. After
    // the number the two kinds differ: "Mix 2 " with a trailing space is no longer a Mix, while an
    // Input name may be followed by any text. MultiView numbers are zero-based in the view, so
    // "MultiView2" gives 1.
    const std::pair<const char*, ViewKind> cases[] = {
        {"Preview", {.kind = ViewKind::Preview}},
        {"MultiView", {.kind = ViewKind::Multiview, .number = 0}},
        {"MultiView2", {.kind = ViewKind::Multiview, .number = 1}},
        {"Multiview", output},
        {"Mix2", firstMix},
        {"Mix   2", firstMix},
        {"Mix 3", secondMix},  // the virtual copy between them is not a Mix of its own
        {"Mix 1", output},
        {"Mix 0", output},
        {"Mix 9", output},
        {"Mix 2 ", output},
        {"Mix 99999999999999999999", output},  // beyond 32 bits
        {"Input 3 whatever follows", ViewKind::ofInput("k3")},
        {"Input3", ViewKind::ofInput("k3")},
        {"Input 9", output},
        {"Input", output},
        {"input 3", output},
        {"Output", output},
        {"", output},
    };
    for (const auto& [name, view] : cases)
        EXPECT_EQ(viewForSource(context(), name), view) << '"' << name << '"';
}

TEST_F(OutputSlots, TheOutputHidesTheChannelsItsSlotLeavesOut)
{
    struct Case {
        const char* source;
        std::vector<bool> overlays;
        ViewKind view;
    };
    std::vector<bool> long17(17, true);
    long17[16] = false;  // an 18th channel is never read
    // The mask has one bit per channel, and channels without an entry stay shown. {true, false}
    // clears bit 1 of 0xFFFF, which gives 0xFFFD. When no channel is hidden the view is the plain
    // Output, not a subset with a full mask.
    const Case cases[] = {
        {"Output", {}, {}},
        {"Output", std::vector<bool>(16, true), {}},
        {"Output", {true, false}, {.kind = ViewKind::OverlaySubset, .number = 0xFFFD}},
        {"Output", long17, {}},
        {"Input 1", {true, false}, ViewKind::ofInput("k1")},  // never masked
    };
    for (const Case& c : cases) {
        settings.outputs.slots[1].source = c.source;
        settings.outputs.slots[1].overlays = c.overlays;
        EXPECT_EQ(outputSlotView(context(), 1), c.view) << c.source << " with " << c.overlays.size() << " entries";
    }
    // An index outside the slots, negative ones included, gives the Output instead of failing.
    EXPECT_EQ(outputSlotView(context(), 2), ViewKind{}) << "beyond the slots";
    EXPECT_EQ(outputSlotView(context(), -1), ViewKind{});
}

TEST_F(OutputSlots, SizesAreNamedOrTheOutputsMadeEvenAndAtLeast16)
{
    struct Case {
        const char* resolution;
        double fps;
        bool named;
        int width, height;
    };
    // SD follows the frame rate: 480 lines at 29.97, 576 at 25.4 and 50. Typed sizes are rounded
    // down to even, then raised to 16: 1281x721 gives 1280 x 720 and 100x10 gives 100 x 16. A
    // zero, a negative number or an unreadable text counts as not named.
    const Case cases[] = {
        {"HD1080", 29.97, true, 1920, 1080}, {"HD720", 29.97, true, 1280, 720},  {"SD", 29.97, true, 720, 480},
        {"SD", 50, true, 720, 576},          {"SD", 25.4, true, 720, 576},       {"100x10", 29.97, true, 100, 16},
        {"1281x721", 29.97, true, 1280, 720}, {"0x720", 29.97, false, 1278, 718}, {"wide", 29.97, false, 1278, 718},
        {"Default", 29.97, false, 1278, 718}, {"-4x8", 29.97, false, 1278, 718},
    };
    for (const Case& c : cases) {
        settings.outputs.slots[0].resolution = c.resolution;
        int width = 0;
        int height = 0;
        // The result tells whether the slot named a size of its own; width and height are filled
        // in either way.
        EXPECT_EQ(outputSlotSize(context(c.fps), 0, width, height), c.named) << c.resolution;
        EXPECT_EQ(std::pair(width, height), std::pair(c.width, c.height)) << c.resolution << " at " << c.fps;
    }
    int width = 0;
    int height = 0;
    EXPECT_FALSE(outputSlotSize(context(), 7, width, height)) << "beyond the slots: Default";
    EXPECT_EQ(std::pair(width, height), std::pair(1278, 718));
}

}  // namespace
}  // namespace kvn::netout
