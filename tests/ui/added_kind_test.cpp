// A kind added with addInputKind gets the main window's behaviour from its
// descriptor alone: a playback kind made of pages gets the transport row with
// its item buttons, Pause Inputs and the card menu's slide entries, and the
// same input without its kind gets none of them.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_kinds.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "ui/kit/buttons.h"
#include "ui/main/card_menus.h"
#include "ui/main/top_bar.h"
#include "ui/main/transport_bar.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace kvn {
namespace {

class AddedKindTest : public ::testing::Test {
protected:
    AddedKindTest()
    {
        // Before the engine, as every kind is added.
        addInputKind({.name = "Flipbook",
                      .playback = true,
                      .slides = Slides::Pages,
                      .transportItems = true,
                      .cardMenu = CardMenu::Slides});
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
        key = engine->inputList().addInput("Flipbook", InputSource{}, "Book").key;
        store.patch(
            [&](ProductionState& show) {
                show.preview = key;
                show.inputs[0].state = "Running";
            },
            true);
    }
    ~AddedKindTest() override { removeInputKind("Flipbook"); }

    std::vector<std::string> menuTexts()
    {
        QMenu menu;
        fillInputMenu(&menu, key, *engine, items, nullptr);
        std::vector<std::string> texts;
        for (const QAction* action : menu.actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return texts;
    }

    Store store;
    std::unique_ptr<Engine> engine;
    InputMenuRegistry items;
    std::string key;
};

TEST_F(AddedKindTest, ItsRowGivesTheTransportPauseInputsAndTheSlideEntries)
{
    TransportBar preview(false, nullptr, *engine);
    EXPECT_FALSE(preview.bar->isHidden());
    EXPECT_FALSE(preview.playButton->isHidden());
    EXPECT_FALSE(preview.nextButton->isHidden());
    EXPECT_FALSE(preview.previousButton->isHidden());
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"First Slide", "Previous", "Next", "SlideShow Settings", "-",
                                                     "Reset"}));
    pausePlayingInputs(*engine);
    EXPECT_EQ(store.state.inputs[0].state, "Paused");
}

TEST_F(AddedKindTest, WithoutItsRowTheInputIsPlain)
{
    removeInputKind("Flipbook");
    TransportBar preview(false, nullptr, *engine);
    EXPECT_TRUE(preview.bar->isHidden());
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Reset"}));
    pausePlayingInputs(*engine);
    EXPECT_EQ(store.state.inputs[0].state, "Running");
}

}  // namespace
}  // namespace kvn
