// What each multiview tile shows, from the multiview settings and the show.
#include "engine/audio_mix.h"
#include "engine/multiview_build.h"
#include "engine/view_demand.h"
#include "engine_fixture.h"
#include "model/app_settings.h"
#include "model/production_state.h"

#include "render/view_kind.h"

#include <gtest/gtest.h>

namespace kvn {

namespace {

// Checks how multiview settings and the show become tiles with a view, a label, a tally and a
// meter level. The first tests change the fields of a Show and call build(), which passes
// buildMultiviewOverlay references and callbacks into that same Show, so a change counts from the
// next build on. The EngineMultiview tests ask a running engine for its overlay instead. There the
// tally comes from computeTally and the alert from tick, so these run before a test reads them.
struct Show {
    AppSettings settings;
    ProductionState show;
    // These sets decide the tally of a tile, while show.active and show.preview decide what the
    // programme tiles are labelled with.
    std::set<std::string> programme{"k1"};
    std::set<std::string> preview{"k2"};
    // The master's levels are stored under the character with value 0, not under the digit '0'.
    // Buses use their letter.
    std::map<char, StereoLevel> levels{{0, {0.5f, 0.25f}}, {'C', {0.1f, 0.2f}}};

    // Makes twelve inputs but fills eight slots, so a test can point a slot at an input that no
    // slot shows yet.
    Show()
    {
        for (int n = 1; n <= 12; ++n) {
            InputState input;
            input.key = "k" + std::to_string(n);
            input.number = n;
            input.title = "Cam " + std::to_string(n);
            show.inputs.push_back(input);
        }
        // This is k4, the one Mix input, which a multiview reaches as mix 2.
        show.inputs[3].type = "Mix";
        show.active = "k1";
        show.preview = "k2";
        // With a single entry, index 0 is the one multiview that can be built.
        settings.outputs.multiView = {MultiViewConfig{}};
        for (int n = 1; n <= 8; ++n)
            settings.outputs.multiView[0].slots.push_back({"Input", std::to_string(n)});
    }
    MultiViewConfig& config() { return settings.outputs.multiView[0]; }

    std::optional<MultiviewOverlay> build(int index = 0)
    {
        // mixPA answers k5 for preview and k6 for output, whichever mix it is asked about. Both
        // differ from the main mix's k2 and k1, so a mixed-up source shows.
        const MultiviewSources sources{
            .settings = settings,
            .show = show,
            .mixPA = [](const std::string&) { return std::pair{std::optional<std::string>("k5"), std::optional<std::string>("k6")}; },
            .resolve = [this](const std::string& text) -> const InputState* {
                // Compares the whole text with the number or the title. "Input12" matches neither,
                // so the builder has to take the prefix off before it asks.
                for (const InputState& input : show.inputs)
                    if (std::to_string(input.number) == text || input.title == text)
                        return &input;
                return nullptr;
            },
            .programme = programme,
            .preview = preview,
            .levels = [this](char bus) { return levels.count(bus) ? levels[bus] : StereoLevel{}; },
            .alert = "NO RECORDING",
        };
        return buildMultiviewOverlay(sources, index);
    }
};

// Lists the views in tile order, so one comparison checks both the order and the number of tiles.
std::vector<std::string> views(const MultiviewOverlay& overlay)
{
    std::vector<std::string> out;
    for (const MultiviewTile& tile : overlay.tiles)
        out.push_back(tile.view);
    return out;
}

}  // namespace

TEST(MultiviewBuild, PreviewAndOutputThenTheSlotsInLayoutOrder)
{
    Show s;
    EXPECT_FALSE(s.build(1)) << "no second entry";
    const auto overlay = s.build();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(views(*overlay),
              (std::vector<std::string>{"preview", "output", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"}));
    // The title in a programme tile's label is that of the input behind it, while the view stays
    // the general "preview" or "output".
    EXPECT_EQ(overlay->tiles[0].label, "Preview - Cam 2");
    EXPECT_EQ(overlay->tiles[1].label, "Output - Cam 1");
    EXPECT_EQ(overlay->tiles[0].tally, TileTally::Preview);
    EXPECT_EQ(overlay->tiles[1].tally, TileTally::Programme);
    EXPECT_EQ(overlay->tiles[2].label, "1 Cam 1");
    EXPECT_EQ(overlay->tiles[2].tally, TileTally::Programme);
    EXPECT_EQ(overlay->tiles[3].tally, TileTally::Preview);
    EXPECT_EQ(overlay->tiles[4].tally, TileTally::None);
    EXPECT_EQ(overlay->tiles[1].levelLeft, 0.5f) << "the output is metered with the master";
    // -1 means that the tile has no meter. A metered tile without sound reads 0 instead.
    EXPECT_EQ(overlay->tiles[0].levelLeft, -1.0f) << "no meter";
    EXPECT_EQ(overlay->tiles[2].levelLeft, -1.0f);
    EXPECT_EQ(overlay->alert, "NO RECORDING");
    EXPECT_EQ(overlay->previewColour, "#E08000") << "the default orange keeps the built-in colour";
    EXPECT_EQ(overlay->programColour, "#C00000");
    EXPECT_TRUE(overlay->titleTop);
}

TEST(MultiviewBuild, SettingsChangeLayoutLabelsColoursAndMeters)
{
    Show s;
    s.config().preset = 7;
    s.config().titleLocation = "Bottom";
    // With this heading the output tile is labelled like a slot, "1 Cam 1", and no longer "Output
    // - Cam 1".
    s.config().headings = "Input";
    s.config().meters = "Bus C";
    s.config().slots[0] = {"Input", "Input12"};
    s.config().slots[1] = {"Input", "12"};
    // The type decides: with "None" the tile stays empty although 3 is the number of an input.
    s.config().slots[2] = {"None", "3"};
    s.config().slots[3] = {"Input", "nobody"};
    s.settings.display.outputColour = "#006400";
    s.settings.display.previewColour = "#00ff00";
    const auto overlay = s.build();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->layout, 7);
    EXPECT_FALSE(overlay->titleTop);
    // Two programme tiles and six slots fill this layout, so slots[0] is found at tile 2 and the
    // last two slots are not shown.
    ASSERT_EQ(overlay->tiles.size(), 8u);
    EXPECT_EQ(overlay->tiles[0].view, "output") << "Output Large puts the programme first";
    EXPECT_EQ(overlay->tiles[0].label, "1 Cam 1");
    EXPECT_EQ(overlay->tiles[1].view, "preview");
    EXPECT_EQ(overlay->tiles[0].levelLeft, 0.1f) << "bus C";
    EXPECT_EQ(overlay->tiles[2].view, "k12");
    EXPECT_EQ(overlay->tiles[3].view, "k12") << "\"Input12\" and \"12\" name one input";
    EXPECT_EQ(overlay->tiles[4].view, "");
    EXPECT_EQ(overlay->tiles[5].view, "") << "an unknown input shows nothing";
    // The output colour set above is not passed on: this value gives the built-in red. The preview
    // colour is used as it was written.
    EXPECT_EQ(overlay->programColour, "#C00000");
    EXPECT_EQ(overlay->previewColour, "#00ff00");

    s.config().meters = "Bus CD";
    EXPECT_EQ(s.build()->tiles[0].levelLeft, 0.5f) << "not one bus letter: the master";
    // levels has no 'G', so the callback returns a default StereoLevel. The tile is still metered,
    // hence 0 and not -1.
    s.config().meters = "Bus G";
    EXPECT_EQ(s.build()->tiles[0].levelLeft, 0.0f) << "a bus without levels";
}

TEST(MultiviewBuild, InputsOnlyMixesAndLayoutsWithoutProgramme)
{
    Show s;
    s.config().preset = 4;
    s.config().showInputsOnly = true;
    EXPECT_EQ(views(*s.build()), (std::vector<std::string>{"k1", "k2", "k3", "k4"}));
    // The layout fixes the number of tiles, so a shorter show leaves empty tiles at the end and
    // does not remove them.
    s.show.inputs.resize(2);
    EXPECT_EQ(views(*s.build()), (std::vector<std::string>{"k1", "k2", "", ""})) << "beyond the last input: empty";

    // A fresh Show is needed because the resize above dropped k4, the Mix input.
    Show m;
    m.config().mix = 2;  // the first Mix input, k4
    const auto overlay = m.build();
    EXPECT_EQ(overlay->tiles[0].view, "k5");
    EXPECT_EQ(overlay->tiles[0].label, "Preview (Mix 2) - Cam 5");
    // The output tile shows the Mix input itself, k4, but its label names the input on air in that
    // mix, k6. The preview tile shows k5 directly.
    EXPECT_EQ(overlay->tiles[1].view, "k4");
    EXPECT_EQ(overlay->tiles[1].label, "Output (Mix 2) - Cam 6");
    EXPECT_EQ(overlay->tiles[1].levelLeft, 0.5f);
    m.config().mix = 3;  // no second Mix input: the main mix
    EXPECT_EQ(m.build()->tiles[0].view, "preview");
}

TEST(MultiviewBuild, OddSettingsStillGiveAMultiview)
{
    Show s;
    s.config().preset = 40;  // beyond the table: as many tiles as the last layout, no programme tiles
    auto overlay = s.build();
    EXPECT_EQ(overlay->layout, 40) << "passed on raw";
    // The show has just twelve inputs, so the count of 25 comes from the layout.
    EXPECT_EQ(overlay->tiles.size(), 25u);
    EXPECT_EQ(overlay->tiles[0].view, "k1");
    s.config().preset = -3;
    // A negative preset gives ten tiles, as many as the default layout, but the first is k1
    // because the programme tiles are left out.
    EXPECT_EQ(s.build()->tiles.size(), 10u);
    EXPECT_EQ(s.build()->tiles[0].view, "k1");

    s.config().preset = 0;
    s.config().slots[0] = {"Input", "Input"};  // names no input
    // The main mix is number 1, so zero and negative numbers name no mix and fall back to it.
    for (int mix : {0, -5}) {
        s.config().mix = mix;
        overlay = s.build();
        EXPECT_EQ(overlay->tiles[0].view, "preview") << "mix " << mix << ": the main mix";
        EXPECT_EQ(overlay->tiles[2].view, "");
    }
    s.config().meters = "Bus";
    EXPECT_EQ(s.build()->tiles[1].levelLeft, 0.5f) << "\"Bus\" alone meters the master";
    s.config().meters = "Bus C";
    EXPECT_EQ(s.build()->tiles[1].levelRight, 0.2f);
    // The levels callback reads the map when it is called, so the next build already misses the
    // bus.
    s.levels.erase('C');
    EXPECT_EQ(s.build()->tiles[1].levelLeft, 0.0f) << "bus C without levels";
    EXPECT_EQ(s.build()->tiles[1].levelRight, 0.0f);
    s.settings.display.outputColour = "#00ff00";
    EXPECT_EQ(s.build()->programColour, "#00ff00") << "used as written";
}

// The engine's own multiview: built for its users, with the engine's tally,
// mixes and the blinking status alert.
class EngineMultiview : public test::EngineFixture {
protected:
    void SetUp() override
    {
        start();
        for (const char* title : {"Red", "Blue", "Green"})
            keys.push_back(addInput("Colour", title));
        engine->switcher().cut("main", keys[0]);
        engine->switcher().setPreview("main", keys[0]);  // on preview and on air
        // The slots name Blue before Red, the reverse of the order they were added in, so tiles
        // that follow the show's order would fail. One slot has the "Input" prefix and the other a
        // bare number.
        store.settings.outputs.multiView[0].slots = {{"Input", "Input" + number(1)}, {"Input", number(0)}};
    }
    // Asks the store for the number, since an input's place in keys need not match its number in
    // the show.
    std::string number(std::size_t i) { return std::to_string(input(keys[i]).number); }
    std::vector<std::string> keys;
};

TEST_F(EngineMultiview, OnlyForItsUsersOrOnDemand)
{
    EXPECT_FALSE(engine->buildMultiview(0, false)) << "no multiview is watched";
    EXPECT_TRUE(engine->buildMultiview(0, true)) << "asked for";
    EXPECT_FALSE(engine->buildMultiview(2, true)) << "no third entry";
    // Building an overlay on demand does not count as watching it, so the render plan still leaves
    // the multiview out.
    EXPECT_FALSE(engine->planner().buildPlan().multiview1);

    const ViewKind multiview{.kind = ViewKind::Multiview};
    // The view counts as watched until the matching releaseView below, after which the overlay is
    // no longer built.
    engine->views().useView(multiview);
    const RenderPlan plan = engine->planner().buildPlan();
    ASSERT_TRUE(plan.multiview1);
    EXPECT_TRUE(plan.multiview2);
    // SetUp changed programme and preview, so the tally is worked out anew before the overlay
    // reads it.
    engine->tally().computeTally();
    const auto overlay = engine->buildMultiview(0, false);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->tiles[2].view, keys[1]);
    EXPECT_EQ(overlay->tiles[2].label, number(1) + " Blue");
    EXPECT_EQ(overlay->tiles[3].view, keys[0]);
    // Red is in both roles, and the programme tally wins over the preview one.
    EXPECT_EQ(overlay->tiles[3].tally, TileTally::Programme) << "on preview and on air";
    EXPECT_EQ(overlay->tiles[4].view, store.state.inputs[2].key) << "no third slot: the third input";
    engine->views().releaseView(multiview);
    EXPECT_FALSE(engine->buildMultiview(0, false));
}

TEST_F(EngineMultiview, TheAlertBlinksEveryHalfSecond)
{
    store.settings.alerts.noRecording = true;
    // The alert shows while the number of whole half seconds is even. 1499 / 500 gives 2, so it
    // shows; 1500 / 500 gives 3, so it is blank; 2000 / 500 gives 4, so it shows again.
    const std::pair<double, const char*> times[] = {
        {1000, "NO RECORDING"}, {1499, "NO RECORDING"}, {1500, ""}, {1999, ""}, {2000, "NO RECORDING"}};
    for (const auto& [now, alert] : times) {
        // The clock is moved first, so that it and the tick agree on the time.
        clock->runUntil(now);
        engine->tick(now);
        EXPECT_EQ(engine->buildMultiview(0, true)->alert, alert) << now << " ms";
    }
    store.settings.alerts.noRecording = false;
    engine->tick(2001);
}

TEST_F(EngineMultiview, AnotherMixShowsItsOwnPreviewAndOutput)
{
    const std::string mix = addInput("Mix", "Studio B");
    input(mix).mix = MixState{.preview = keys[2], .active = keys[1]};
    // This refers to the store's own settings, so the later change to config.mix reaches the
    // engine without another call.
    MultiViewConfig& config = store.settings.outputs.multiView[0];
    config.mix = 2;
    auto overlay = engine->buildMultiview(0, true);
    EXPECT_EQ(overlay->tiles[0].view, keys[2]);
    EXPECT_EQ(overlay->tiles[0].label, "Preview (Mix 2) - Green");
    EXPECT_EQ(overlay->tiles[1].view, mix);
    EXPECT_EQ(overlay->tiles[1].label, "Output (Mix 2) - Blue");
    // The level itself does not matter here. Zero or more tells a metered tile from the -1 of one
    // without a meter.
    EXPECT_GE(overlay->tiles[1].levelLeft, 0.0f) << "the mix's output is metered";
    config.mix = 3;
    EXPECT_EQ(engine->buildMultiview(0, true)->tiles[0].view, "preview") << "no second Mix input";
}

}  // namespace kvn
