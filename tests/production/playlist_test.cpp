// The play-list runner over a store of its own and an engine stand-in that
// records what would go on air: dwell times and transitions as tables,
// stepping and wrapping, and the runs that must end.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/transition_records.h"
#include "production/automation/playlist.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace kvn::automation {
namespace {

TEST(PlayListRules, DwellTimes)
{
    const struct {
        // All times are in milliseconds, and a mark of -1 is unset. The entry's own time wins over
        // everything else. Otherwise the marks cut the input's length: with a length of 10000,
        // markIn 1000 and markOut 20000, the end is held at 10000 and 9000 remain.
        double entry, duration, markIn, markOut, dwell;
        const char* what;
    } cases[] = {
        {0, 0, -1, -1, 5000, "no length of its own"},
        {0, 10000, 2000, -1, 8000, "from markIn to the end"},
        {0, 600, -1, -1, 1000, "at least a second"},
        {2500, 60000, -1, -1, 2500, "the entry's own time"},
        {0, 10000, -1, 4000, 4000, "to markOut"},
        {0, 10000, 1000, 20000, 9000, "a markOut past the end"},
        {0, 0, 500, 3000, 2500, "markOut without a length"},
    };
    for (const auto& c : cases) {
        InputState input;
        input.duration = c.duration;
        input.markIn = c.markIn;
        input.markOut = c.markOut;
        EXPECT_EQ(dwellMs(PlayListItem{"k", c.entry}, input), c.dwell) << c.what;
    }
}

TEST(PlayListRules, Transitions)
{
    // The first slot fills in what the list leaves open. Without an effect the slot supplies both
    // values, so the list's 300 ms are ignored; with an effect but a duration of 0, only the 800
    // ms come from it. With no slots the result is Fade at 500 ms.
    const std::vector<TransitionSetting> slots = {{"Wipe", 800}};
    const struct {
        const char* effect;
        double duration;
        std::vector<TransitionSetting> transitions;
        const char* wantEffect;
        double wantDuration;
    } cases[] = {
        {"", 0, slots, "Wipe", 800},  {"", 300, slots, "Wipe", 800}, {"Cut", 0, slots, "Cut", 800},
        {"Zoom", 250, slots, "Zoom", 250}, {"", 0, {}, "Fade", 500},
    };
    for (const auto& c : cases) {
        PlayList list;
        list.transition = c.effect;
        list.transitionDuration = c.duration;
        const PlayListTransition t = playListTransition(list, c.transitions);
        EXPECT_EQ(t.effect, c.wantEffect) << c.effect << " " << c.duration;
        EXPECT_EQ(t.durationMs, c.wantDuration) << c.effect << " " << c.duration;
    }
}

class PlayListTest : public ::testing::Test {
protected:
    // env() hands out the store's address and callbacks that use `onAir`. Both members are
    // declared before the runner, so they exist when it is built and outlive it.
    PlayListTest() : runner(env())
    {
        store.patch(
            [](ProductionState& show) {
                show.inputs.clear();
                for (int i = 1; i <= 3; ++i) {
                    InputState input;
                    input.key = "k" + std::to_string(i);
                    input.title = "In " + std::to_string(i);
                    input.number = i;
                    show.inputs.push_back(input);
                }
                show.playLists = {PlayList{}};
                show.playLists[0].items = {{"k1", 0}, {"k2", 0}, {"k3", 0}};
                // Keeps the entries from moving on by themselves, so that the tests step with
                // go(). The test for missing inputs turns it off.
                show.playLists[0].manual = true;
            },
            true);
    }
    PlayListEnv env()
    {
        // Each callback only notes its call, so the order in `onAir` is the order on air. The
        // transition's time is not noted.
        return {.store = &store,
                .resolveInput = [this](const std::string& key) -> const InputState* { return store.inputByKey(key); },
                .restart = [this](const std::string& key) { onAir.push_back("restart " + key); },
                .transition = [this](const std::string& effect, double ms,
                                     const std::string& key) { onAir.push_back(effect + " " + key); },
                .overlaysOut = [this] { onAir.push_back("overlays out"); }};
    }
    PlayList& list() { return store.state.playLists[0]; }
    // Runs the event loop while it waits. A plain sleep would keep the runner's timers from
    // firing.
    void waitMs(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    Store store;
    std::vector<std::string> onAir;
    PlayListRunner runner;
};

TEST_F(PlayListTest, StepsAndWraps)
{
    runner.start();
    EXPECT_TRUE(runner.running());
    EXPECT_TRUE(store.state.outputsStatus.playList);
    // The input is restarted before the transition brings it on air, so it is seen from its
    // beginning.
    EXPECT_EQ(onAir, (std::vector<std::string>{"restart k1", "Fade k1"}));
    runner.go(runner.currentEntry() - 1);
    EXPECT_EQ(runner.currentEntry(), 0) << "before the first without loop: the first again";
    runner.go(2);
    EXPECT_EQ(store.state.outputsStatus.playListIndex, 2);
    runner.go(3);
    EXPECT_FALSE(runner.running()) << "past the last without loop";
    // The runner forgets its entry when it ends, while the published status keeps index 2.
    EXPECT_EQ(runner.currentEntry(), -1);
    EXPECT_EQ(store.state.outputsStatus.playListIndex, 2) << "the last entry is kept";

    list().loop = true;
    runner.start();
    runner.go(-1);
    EXPECT_EQ(runner.currentEntry(), 2) << "before the first with loop: the last";
    runner.go(3);
    EXPECT_EQ(runner.currentEntry(), 0);
    list().items.clear();
    runner.go(1);
    EXPECT_FALSE(runner.running()) << "a list emptied while running stops at its next step";
}

TEST_F(PlayListTest, StartEntryAndOverlays)
{
    list().beginFromSelected = true;
    list().clearOverlays = true;
    store.state.preview = "k2";
    runner.start();
    EXPECT_EQ(runner.currentEntry(), 1) << "the entry holding the Preview input";
    EXPECT_EQ(onAir.front(), "overlays out");
    // Preview still holds k2, so this shows that the window's selection comes before the Preview
    // input. Starting while running begins anew.
    runner.selectedEntry = 2;
    runner.start();
    EXPECT_EQ(runner.currentEntry(), 2) << "the entry the window selected";
    runner.stop();
    EXPECT_FALSE(store.state.outputsStatus.playList);
}

TEST_F(PlayListTest, MissingInputsAreSkippedAndAPassOfThemEnds)
{
    list().manual = false;
    list().loop = true;
    // The present entry dwells for 1000 ms, so after the 100 ms wait it is still on air and the
    // loop has not come round again.
    list().items = {{"gone", 0}, {"k2", 1000}};
    runner.start();
    waitMs(100);
    EXPECT_EQ(runner.currentEntry(), 1) << "the missing entry is skipped after 10 ms";
    EXPECT_EQ(onAir.back(), "Fade k2");

    list().items = {{"gone", 0}, {"lost", 0}, {"deleted", 0}};
    runner.start();
    // Three skips of 10 ms each need about 30 ms, so 200 ms leave ample room. Without the limit of
    // one pass, the loop would skip for ever.
    waitMs(200);
    EXPECT_FALSE(runner.running()) << "a looping list of deleted inputs stops after one pass";
}

TEST_F(PlayListTest, SelectPlayListIgnoresAsciiCase)
{
    Engine engine(store);
    store.state.playLists = {PlayList{}, PlayList{}};
    store.state.playLists[1].name = "News";
    const std::vector<FunctionRegistration> functions = playListFunctions(runner, store);
    const auto run = [&](const std::string& value) {
        const FunctionCall call = makeFunctionCall("SelectPlayList", {}, value);
        // The registered function is called directly with a context built by hand, in place of a
        // dispatch through the engine.
        FunctionContext context{engine, call, "SelectPlayList", "main", value, ""};
        for (const FunctionRegistration& f : functions)
            if (f.name == "SelectPlayList")
                f.run(context);
    };
    run("nEWS");
    EXPECT_EQ(store.state.selectedPlayList, 1);
    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
    try {
        run("x");
        ADD_FAILURE() << "x was found";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "PlayList not found: x");
    }
    // A failed lookup leaves the earlier selection in place.
    EXPECT_EQ(store.state.selectedPlayList, 1);
    EXPECT_THROW(run(""), ApiError);
}

}  // namespace
}  // namespace kvn::automation
