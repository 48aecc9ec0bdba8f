// Switching through the named functions and the engine's operations: cuts,
// timed runs on any mix, stingers with their layers and fallback, the T-bar,
// fade to black and value fades, on the real engine and compositor with
// simulated time.
#include "engine/mix_auto_flags.h"
#include "engine_fixture.h"
#include "engine_test_tools.h"
#include "function_test_calls.h"
#include "model/api_error.h"
#include "remote/api_backend.h"
#include "remote/api_function.h"
#include "render/render_plan.h"
#include "sources/source_registry.h"

namespace kvn::test {
namespace {

// What the "Clip" sources of each input key were asked to do, in order.
std::map<std::string, std::vector<std::string>>& clipEvents()
{
    // One map serves the whole process and outlives each fixture, so events recorded by one test
    // stay until SetUp or the test clears them.
    static std::map<std::string, std::vector<std::string>> events;
    return events;
}

// Logs the calls made on it under its id, which the tests look up by input key. The log shows the
// order of calls, which the playing flag alone could not.
class ClipSource : public FakeSource {
public:
    using FakeSource::FakeSource;
    void play() override
    {
        // The base call and the log entry come before the hook, so a switch made from inside
        // onPlay finds this source already started and its play already recorded.
        FakeSource::play();
        clipEvents()[id].push_back("play");
        if (onPlay)
            onPlay();
    }
    void pause() override
    {
        // Sets the flag directly instead of calling the base class, so a pause has no effect here
        // beyond the flag and the log entry.
        playing = false;
        clipEvents()[id].push_back("pause");
    }
    // Leaves the playing flag alone: a rewind is visible in the event list and nowhere else.
    void restart() override { clipEvents()[id].push_back("restart"); }
    // Empty unless a test sets it. It runs inside play(), so it can call the switcher while the
    // switch that started the source is still in progress.
    std::function<void()> onPlay;
};

// Starts each test with four Clip inputs, 1 on air and 2 on preview, and an empty event log. Some
// tests go through run(), which takes the named function path, and others call the switcher
// directly to pass a mix, effect or duration unchanged.
class Switching : public EngineFixture {
protected:
    void SetUp() override
    {
        // Registered before a Clip input exists, so that this factory is in place when the engine
        // needs a source for one.
        sourceRegistry().add("Clip", [](const InputState& input) { return std::make_unique<ClipSource>(input); });
        // Empties the list the base fixture may have filled, so that Clip 1 to Clip 4 sit at
        // indexes 0 to 3, which key() relies on.
        store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
        for (int n = 1; n <= 4; ++n)
            addInput("Clip", "Clip " + std::to_string(n));
        store.patch(
            [this](ProductionState& show) {
                show.active = key(1);
                show.preview = key(2);
                show.inputs[0].state = "Running";  // on air
            },
            true);
        // The engine starts after the show is complete, and the log is cleared after settling;
        // clearing earlier would leave the start-up play in the first list a test compares.
        start();
        settle();
        clipEvents().clear();  // input 1's source started playing when it was made
        // A round second makes fade levels easy to read: 200 ms into the fade is level 0.2.
        store.settings.options.ftbDuration = 1000;
    }

    // Numbers count from 1, so key(1) reads inputs[0]. The number must name an existing input, as
    // the index is not checked. Mix inputs are appended, so 1 to 4 keep naming the clips.
    std::string key(int number) const { return store.state.inputs[std::size_t(number - 1)].key; }
    std::string run(const std::string& name, const std::string& inputText = {}, const std::string& value = {},
                    const std::map<std::string, std::string>& extra = {})
    {
        return engine->execute(functionCall(name, inputText, value, extra));
    }
    // Moves simulated time on from where it stands. Tests that need exact positions store the
    // start time and use runUntil with absolute times instead, so that steps do not add up from a
    // later moment.
    void advance(double ms) { clock->runUntil(clock->now + ms); }
    // Gives null when the input has no source or one of another type; the callers dereference it
    // at once, so they must pass the number of a Clip input.
    ClipSource* clip(int number) { return dynamic_cast<ClipSource*>(engine->sources().sourceFor(key(number))); }
    // Looking up an input without events inserts an empty list. A test that checks
    // clipEvents().empty() must therefore not call this between its clear and that check.
    std::vector<std::string>& events(int number) { return clipEvents()[key(number)]; }
    // Main mix: `active` on air, `preview` next, no run.
    void resetMain(int active, int preview)
    {
        // The order matters. The cut completes a run left by an earlier case and may move the old
        // programme to preview, so the preview is set after it. The log is cleared last because
        // the cut itself can play and pause clips.
        engine->switcher().cut("main", key(active));
        engine->switcher().setPreview("main", key(preview));
        clipEvents().clear();
    }
    // Returns the new Mix input's key. The mix gets its own programme and preview, given as clip
    // numbers, while the main mix's pair stays as it was.
    std::string addMix(int active, int preview)
    {
        const std::string mix = addInput("Mix", "Mix");
        store.patch(
            [&](ProductionState& show) {
                // The input was just appended, so it is the last one in the list.
                show.inputs.back().mix = MixState{.preview = key(preview), .active = key(active)};
            },
            true);
        return mix;
    }
    // Stinger slots follow the first eight overlay settings: stinger 1 is index 8 and stinger 8 is
    // index 15. The same index appears as the entry of a stinger's layer.
    TransitionSlot& stingerSlot(int n) { return store.state.overlaySettings[std::size_t(7 + n)]; }
    // Null when the main mix has no run. Tests ask again after each step, since a run ends when it
    // completes.
    const TransitionRun* mainRun() const { return engine->switcher().run("main"); }
};

TEST_F(Switching, FadeRunsForItsDurationThenSwapsPreviewAndProgramme)
{
    engine->switcher().setPreview("main", key(3));
    // The backend is shared by the whole process, so the current one is kept to be put back
    // afterwards.
    const net::ApiBackend previous = net::apiBackend();
    net::ApiBackend backend = previous;  // the function API answers with this engine
    backend.execute = [this](const FunctionCall& call, const Caller& caller) { return engine->execute(call, caller); };
    backend.settings = [this]() -> const AppSettings& { return store.settings; };
    net::setApiBackend(backend);
    // Taken before the call, so that 500 ms later is exactly half of the 1000 ms run.
    const double started = clock->now;
    const HttpReply reply = net::runApiFunction(functionCall("Fade", "3", "", {{"Duration", "1000"}}), Caller{.origin = CallOrigin::Http});
    // Restored before the first ASSERT, which would leave the test on failure. The lambdas hold
    // this fixture's pointer, which must not stay in the shared backend after the fixture is gone.
    net::setApiBackend(previous);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "Function completed successfully.");

    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->effect, "Fade");
    EXPECT_TRUE(store.state.transitionActive);
    EXPECT_EQ(events(3), std::vector<std::string>{"play"});  // started by its auto play at once

    clock->runUntil(started + 500);
    EXPECT_DOUBLE_EQ(store.state.transitionProgress, 0.5);
    EXPECT_EQ(store.state.active, key(1));
    // One 20 ms frame before the end, the programme has still not changed; the swap belongs to the
    // frame at 1000 ms.
    clock->runUntil(started + 980);
    EXPECT_EQ(store.state.active, key(1));
    clock->runUntil(started + 1000);
    EXPECT_FALSE(mainRun());
    EXPECT_EQ(store.state.active, key(3));
    EXPECT_EQ(store.state.preview, key(1));
    EXPECT_FALSE(store.state.transitionActive);
    EXPECT_EQ(events(1), std::vector<std::string>{"pause"});  // the outgoing input's auto pause
    EXPECT_EQ(input(key(1)).state, "Paused");
}

TEST_F(Switching, EffectDurationsFromTheDurationParameter)
{
    struct Case {
        const char* duration;  // nullptr: no Duration parameter
        double runMs;          // 0: a cut
    };
    // A comma is read as the decimal point, so "1,5" runs 1.5 ms. No parameter, "nan" and "1e400",
    // which is beyond a double's range, give the default of 500 ms. Zero and negative values cut
    // without a run.
    const Case cases[] = {{nullptr, 500}, {"1,5", 1.5}, {"nan", 500}, {"1e400", 500}, {"0", 0}, {"-5", 0}, {"-1e300", 0}};
    for (const Case& c : cases) {
        resetMain(1, 2);
        // The name is given in lower case, yet the run's effect reads "Wipe": function names match
        // in any case and the effect keeps its own spelling.
        FunctionCall call = functionCall("wipe", "3");
        if (c.duration)
            call.params["Duration"] = c.duration;
        engine->execute(call);
        if (c.runMs == 0) {
            EXPECT_FALSE(mainRun()) << c.duration;
            EXPECT_EQ(store.state.active, key(3)) << c.duration;
            // Input 1 went off air but did not become the preview. The pair swaps when the target
            // is the preview; for another target the preview stays.
            EXPECT_EQ(store.state.preview, key(2)) << c.duration;  // the target was not the preview
        } else {
            ASSERT_TRUE(mainRun()) << c.duration;
            EXPECT_EQ(mainRun()->effect, "Wipe");
            EXPECT_EQ(mainRun()->duration, c.runMs) << (c.duration ? c.duration : "(none)");
            EXPECT_EQ(store.state.active, key(1));
        }
    }
}

TEST_F(Switching, CutTargetsAndTheirErrors)
{
    run("Cut", "99");  // names no input: the preview
    EXPECT_EQ(store.state.active, key(2));
    EXPECT_EQ(store.state.preview, key(1));

    // The same unknown input that Cut accepts is an error for CutDirect, and the failed call
    // leaves the programme as it was.
    EXPECT_EQ(failureOf(*engine, functionCall("CutDirect", "99")), "Input not found");
    EXPECT_EQ(store.state.active, key(2));
    run("CutDirect");  // no Input: the preview
    EXPECT_EQ(store.state.active, key(1));
    // Before this call 1 is on air and 2 on preview. Input 4 is not the preview, so 2 stays there
    // and 1 leaves the pair.
    run("CutDirect", "Clip 4");
    EXPECT_EQ(store.state.active, key(4));
    EXPECT_EQ(store.state.preview, key(2));

    // The cuts above logged plays and pauses; without this clear the final check could not tell
    // them from events of the two calls below.
    clipEvents().clear();
    run("Fade", "4");  // already on air: nothing happens
    run("Cut", "4");
    EXPECT_FALSE(mainRun());
    EXPECT_TRUE(clipEvents().empty());
}

TEST_F(Switching, ANewSwitchCompletesTheRunUnderWay)
{
    run("Fade", "2", "", {{"Duration", "1000"}});
    advance(100);
    // The fade to 2 is only 100 ms old. It is completed rather than dropped, which is why the wipe
    // starts from 2 and not from 1.
    run("Wipe", "3", "", {{"Duration", "1000"}});
    EXPECT_EQ(store.state.active, key(2));  // the fade switched at once
    EXPECT_EQ(store.state.preview, key(1));
    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->from, key(2));
    EXPECT_EQ(mainRun()->to, key(3));
    // Completing the wipe puts 3 on air and leaves 1 on preview, as 3 was not the preview. The cut
    // then takes 1 and moves 3 to preview.
    run("Cut");
    EXPECT_EQ(store.state.active, key(1));  // the wipe switched, then the cut took the preview
    EXPECT_EQ(store.state.preview, key(3));
}

TEST_F(Switching, MixInputsSwitchOnTheirOwn)
{
    const std::string mix = addMix(1, 2);
    settle();
    // Mix 1 in the parameter is the first Mix input, not the main mix.
    run("Cut", "", "", {{"Mix", "1"}});
    EXPECT_EQ(input(mix).mix->active, key(2));
    EXPECT_EQ(input(mix).mix->preview, key(1));
    EXPECT_EQ(store.state.active, key(1));  // the main mix is untouched

    run("Fade", "3", "", {{"Mix", "1"}, {"Duration", "100"}});
    ASSERT_TRUE(engine->switcher().run(mix));
    EXPECT_FALSE(store.state.transitionActive);  // only the main mix's run shows there
    // One frame more than the 100 ms run, so that its last frame has certainly been ticked.
    advance(120);
    EXPECT_EQ(input(mix).mix->active, key(3));
    EXPECT_EQ(input(mix).mix->preview, key(1));

    run("Cut", "", "", {{"Mix", "2"}});  // no second Mix input: the main mix
    EXPECT_EQ(store.state.active, key(2));

    clipEvents().clear();
    // Comparing the whole state catches a change anywhere. Unlike the function above, which falls
    // back to the main mix, the switcher's own operations ignore a mix they do not know.
    const ProductionState before = store.state;
    engine->switcher().cut("no-such-mix", key(4));
    engine->switcher().transition("no-such-mix", "Fade", 500, key(4));
    engine->switcher().setTbar("no-such-mix", 0.5);
    EXPECT_EQ(store.state, before);
    EXPECT_TRUE(engine->switcher().runs().empty());
    EXPECT_TRUE(clipEvents().empty());
}

TEST_F(Switching, TransitionButtonsUseTheirStoredSettings)
{
    // The digit in the function's name picks the button, so button 2 is transitions[1].
    run("SetTransitionEffect2", "", "Slide");
    run("SetTransitionDuration2", "", "2000");
    run("Transition2", "3", "", {{"Duration", "300"}});
    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->effect, "Slide");
    EXPECT_EQ(mainRun()->duration, 2000);  // Duration is not read

    for (const char* text : {"", "abc", "nan"}) {
        // A value that no default produces, so that the 500 checked next can only come from the
        // call.
        store.state.transitions[0].duration = 1;
        run("SetTransitionDuration1", "", text);
        EXPECT_EQ(store.state.transitions[0].duration, 500) << text;
    }

    // A button whose effect is Cut switches at once. It also completes the slide still running
    // from Transition2, so no run is left.
    run("SetTransitionEffect3", "", "Cut");
    run("Transition3", "4");
    EXPECT_FALSE(mainRun());
    EXPECT_EQ(store.state.active, key(4));

    // A show whose button list is short: the missing buttons change nothing.
    store.state.transitions.resize(2);
    // Taken after the list was cut to two buttons. Button 4 then has no settings, so setting it
    // must not grow the list and pressing it must not switch.
    const ProductionState before = store.state;
    run("SetTransitionEffect4", "", "Wipe");
    run("Transition4");
    EXPECT_EQ(store.state.transitions, before.transitions);
    EXPECT_EQ(store.state.active, key(4));
}

TEST_F(Switching, StingerWithoutItsInputFallsBackToAFade)
{
    // Slot 1 has no stinger input yet, so the run becomes a plain fade to the same target with the
    // default 500 ms.
    run("Stinger1", "3");
    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->effect, "Fade");
    EXPECT_EQ(mainRun()->duration, 500);
    EXPECT_TRUE(mainRun()->stingerInput.empty());
    EXPECT_EQ(mainRun()->to, key(3));

    stingerSlot(2).stingerInput = "gone";  // names no input
    // The duration passed in is kept for the fallback: 800 ms here. No target means the preview,
    // looked up after the run under way has completed.
    engine->switcher().transition("main", "Stinger2", 800, std::nullopt);
    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->effect, "Fade");
    EXPECT_EQ(mainRun()->duration, 800);
    EXPECT_EQ(store.state.active, key(3));  // the first run switched first
    EXPECT_EQ(mainRun()->to, key(2));       // and the fallback goes to the new preview
}

TEST_F(Switching, StingerPlaysItsClipForItsLengthAndRewindsIt)
{
    run("SetStingerGTInput1", "Clip 4");
    EXPECT_EQ(stingerSlot(1).stingerInput, key(4));
    // Set before the run starts, because the run takes its duration from the clip's length at that
    // moment.
    clip(4)->durationMs = 1200;
    const double started = clock->now;
    run("Stinger1");
    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->effect, "Stinger1");
    EXPECT_EQ(mainRun()->duration, 1200);
    // With no cut point set in the slot, the switch falls half way through the clip: 1200 / 2 =
    // 600 ms.
    EXPECT_EQ(mainRun()->cutPoint, 600);
    EXPECT_EQ(mainRun()->stingerInput, key(4));
    ASSERT_EQ(mainRun()->layers.size(), 1u);
    EXPECT_EQ(mainRun()->layers[0].input, key(4));
    EXPECT_EQ(mainRun()->layers[0].entry, 8);
    EXPECT_EQ(mainRun()->layers[0].cutPoint, 600);
    // Rewound before it plays, so the clip starts at its beginning wherever it was left.
    EXPECT_EQ(events(4), (std::vector<std::string>{"restart", "play"}));
    EXPECT_EQ(input(key(4)).state, "Running");

    clock->runUntil(started + 1200);
    EXPECT_FALSE(mainRun());
    EXPECT_EQ(store.state.active, key(2));
    // The end pauses the clip and then rewinds it, which leaves it ready at its first frame for
    // the next use.
    EXPECT_EQ(events(4), (std::vector<std::string>{"restart", "play", "pause", "restart"}));
    EXPECT_EQ(input(key(4)).state, "Paused");

    EXPECT_EQ(failureOf(*engine, functionCall("SetStingerGTInput1", "99")), "Input not found");
    // The failed call must keep the earlier choice instead of clearing it.
    EXPECT_EQ(stingerSlot(1).stingerInput, key(4));
}

TEST_F(Switching, StingerLengthAndCutPoint)
{
    struct Case {
        double sourceMs, inputMs, effectMs;
        bool frames;
        double cutPoint;
        double expectedLength, expectedCut;
    };
    // The length is the first one above zero of the source's, the input's and the slot's effect
    // duration, or else 1000 ms. A cut point of 0 ms means half the length, but 0 frames means the
    // very start. 25 frames at 50 a second are 500 ms.
    const Case cases[] = {
        {1200, 0, 0, false, 0, 1200, 600}, {0, 900, 0, false, 0, 900, 450}, {0, 0, 700, false, 300, 700, 300},
        {0, 0, 0, false, 0, 1000, 500},    {1200, 0, 0, true, 0, 1200, 0},  {1200, 0, 0, true, 25, 1200, 500},
    };
    for (const Case& c : cases) {
        resetMain(1, 2);
        clip(4)->durationMs = c.sourceMs;
        input(key(4)).duration = c.inputMs;
        TransitionSlot& slot = stingerSlot(2);
        // Resets the whole slot, so that a cut point or frames setting of the previous case does
        // not carry over.
        slot = TransitionSlot{};
        slot.effectDuration = c.effectMs;
        slot.stingerInput = key(4);
        slot.stingerCutPoint = c.cutPoint;
        slot.stingerFrames = c.frames;
        engine->switcher().transition("main", "Stinger2", 0, std::nullopt);  // 50 frames/s
        ASSERT_TRUE(mainRun());
        EXPECT_EQ(mainRun()->duration, c.expectedLength) << c.sourceMs << " " << c.inputMs << " " << c.effectMs;
        EXPECT_EQ(mainRun()->cutPoint, c.expectedCut) << c.cutPoint << (c.frames ? " frames" : " ms");
        EXPECT_EQ(mainRun()->layers.at(0).cutPoint, c.expectedCut);
    }
}

TEST_F(Switching, StingerNumbersSecondStingersAndMattes)
{
    // Only the first and last slots get a clip, so the clip that plays tells to which end the
    // number was moved.
    stingerSlot(1).stingerInput = key(3);
    stingerSlot(8).stingerInput = key(4);
    struct Case {
        const char* effect;
        std::string stinger;
    };
    // The number after "Stinger" is held between 1 and 8: 9 and the overlong number give 8, while
    // 0, -2 and text without a number give 1.
    const Case cases[] = {{"Stinger9", key(4)}, {"Stinger0", key(3)}, {"Stinger-2", key(3)},
                          {"StingerX", key(3)}, {"Stinger", key(3)},  {"Stinger99999999999999", key(4)}};
    for (const Case& c : cases) {
        resetMain(1, 2);
        engine->switcher().transition("main", c.effect, 0, std::nullopt);
        ASSERT_TRUE(mainRun()) << c.effect;
        EXPECT_EQ(mainRun()->stingerInput, c.stinger) << c.effect;
    }

    resetMain(1, 2);
    engine->switcher().transition("main", "stinger1", 300, std::nullopt);  // not a stinger: an effect of that name
    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->effect, "stinger1");
    EXPECT_EQ(mainRun()->duration, 300);
    EXPECT_TRUE(mainRun()->stingerInput.empty());

    // Stinger 1 with a luma matte, played together with stinger 3.
    TransitionSlot& first = stingerSlot(1);
    // The matte is input 2 and the clip input 3, so the events of the two can be told apart. Luma
    // together with the invert flag becomes the single mode InvertedLuma.
    first.stingerMatte = key(2);
    first.matteChannel = "Luma";
    first.matteInvert = true;
    first.matteOver = true;
    // Names the second stinger by its number, counted from 1; its layer then has entry 7 + 3 = 10.
    first.stingerAlso = 3;
    stingerSlot(3).stingerInput = key(4);
    stingerSlot(3).displayUnderneath = true;
    resetMain(1, 2);
    engine->switcher().transition("main", "Stinger1", 0, key(4));
    ASSERT_TRUE(mainRun());
    ASSERT_EQ(mainRun()->layers.size(), 2u);
    const StingerLayer& matted = mainRun()->layers[0];
    EXPECT_EQ(matted.matte, key(2));
    EXPECT_EQ(matted.matteMode, MatteMode::InvertedLuma);
    EXPECT_TRUE(matted.matteOver);
    const StingerLayer& also = mainRun()->layers[1];
    EXPECT_EQ(also.input, key(4));
    EXPECT_EQ(also.entry, 10);
    EXPECT_TRUE(also.underneath);
    EXPECT_TRUE(also.matte.empty());
    // The clips and the matte start once each, in layer order.
    EXPECT_EQ(events(3), (std::vector<std::string>{"restart", "play"}));
    EXPECT_EQ(events(2), (std::vector<std::string>{"restart", "play"}));
    // Input 4 is the second clip and also the run's target, so its restarts are counted instead of
    // comparing its whole list.
    EXPECT_EQ(std::count(events(4).begin(), events(4).end(), "restart"), 1);

    // A second slot with only a matte adds a matte layer; pointing at itself adds nothing.
    stingerSlot(3).stingerInput.reset();
    stingerSlot(3).stingerMatte = key(2);
    resetMain(1, 2);
    engine->switcher().transition("main", "Stinger1", 0, std::nullopt);
    ASSERT_EQ(mainRun()->layers.size(), 2u);
    EXPECT_TRUE(mainRun()->layers[1].input.empty());
    EXPECT_EQ(mainRun()->layers[1].matte, key(2));
    // 1 is the slot itself, and 9 and -1 are no slots. Here a number out of range is ignored, not
    // moved to the nearest slot as in the effect's name.
    for (const int also : {1, 9, -1}) {
        first.stingerAlso = also;
        resetMain(1, 2);
        engine->switcher().transition("main", "Stinger1", 0, std::nullopt);
        EXPECT_EQ(mainRun()->layers.size(), 1u) << also;
    }
}

TEST_F(Switching, StingerToTheInputOnAirLeavesThePair)
{
    stingerSlot(1).stingerInput = key(4);
    clip(4)->durationMs = 400;
    // A fade to the input on air does nothing, but a stinger still runs, since its clip is worth
    // showing by itself.
    run("Stinger1", "1");
    ASSERT_TRUE(mainRun());
    advance(420);
    EXPECT_FALSE(mainRun());
    EXPECT_EQ(store.state.active, key(1));
    EXPECT_EQ(store.state.preview, key(2));
    EXPECT_EQ(events(1), std::vector<std::string>{});  // neither started nor paused
}

TEST_F(Switching, ASwitchReenteredByItsOwnStartIsIgnored)
{
    int plays = 0;
    // A switch calls play() on the incoming source, and this hook asks for the same switch again
    // from within. Unless the nested calls were ignored, they would start a run or play the clip
    // again.
    clip(2)->onPlay = [&] {
        ++plays;
        engine->switcher().cut("main", key(2));
        engine->switcher().transition("main", "Fade", 500, key(2));
    };
    run("Cut", "2");
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(store.state.active, key(2));
    EXPECT_EQ(store.state.preview, key(1));
    EXPECT_FALSE(mainRun());

    // Re-entered while a run starts: the cut completes that run at once.
    resetMain(1, 2);
    // Set outright so that the fade finds input 2 stopped and starts it, which is what calls the
    // hook.
    input(key(2)).state = "Paused";
    // Unlike the cut above, a run exists when the hook fires, so the nested cut has something to
    // complete and the switch is done before Fade returns.
    clip(2)->onPlay = [&] { engine->switcher().cut("main", key(2)); };
    run("Fade", "2");
    EXPECT_FALSE(mainRun());
    EXPECT_FALSE(store.state.transitionActive);
    EXPECT_EQ(store.state.active, key(2));
    EXPECT_EQ(store.state.preview, key(1));
}

TEST_F(Switching, SwitchingFlagsPerMix)
{
    InputState sample;
    sample.autoPause = true;
    sample.autoRestart = false;
    sample.autoPlay = true;
    sample.audio.autoMix = false;
    // Entry 0 belongs to mix 2, because the main mix is 1 and uses the input's own flags. Its
    // values are the opposite of the input's, so each result shows which set was read.
    sample.mixAuto = {MixAuto{.audio = true, .play = false, .restart = true, .pause = false}};
    // One byte holds each flag, from the top: pause, restart, play, audio. Pause and play on
    // therefore give 0x01000100; mix 2's restart and audio give 0x00010001.
    EXPECT_EQ(mixAutoFlags(sample, 1), 0x01000100);
    EXPECT_EQ(mixAutoFlags(sample, 0), 0x01000100);
    EXPECT_EQ(mixAutoFlags(sample, 2), 0x00010001);
    EXPECT_EQ(mixAutoFlags(sample, 3), 0x01000100);  // no entry: the input's own, without audio
    sample.audio.autoMix = true;
    EXPECT_EQ(mixAutoFlags(sample, 1), 0x01000101);

    // Every byte, the top one included, tests without overflowing (checked at
    // compile time, where an overflow is an error).
    static_assert(hasAutoFlag(kAutoPauseFlag, kAutoPauseFlag));
    static_assert(hasAutoFlag(0x7f000000, kAutoPauseFlag) && hasAutoFlag(int(0xff000000u), kAutoPauseFlag));
    static_assert(!hasAutoFlag(0x00ffffff, kAutoPauseFlag));
    // The second value fills the three upper bytes and leaves the audio byte zero, so a set
    // neighbour must not count.
    static_assert(hasAutoFlag(0x01, kAutoMixFlag) && !hasAutoFlag(0x7fffff00, kAutoMixFlag));

    const std::string mix = addMix(1, 2);
    const std::string copy = addInput("Mix", "Virtual mix");
    input(copy).virtualOf = mix;
    const std::string second = addInput("Mix", "Second mix");
    // This index counts from 1 with the main mix first, and an unknown mix also gives 1. The Mix
    // parameter is one lower: "2" resolves to the input whose index is 3.
    EXPECT_EQ(engine->switcher().mixIndex("main"), 1);
    EXPECT_EQ(engine->switcher().mixIndex(mix), 2);
    EXPECT_EQ(engine->switcher().mixIndex(second), 3);  // virtual Mix inputs do not count
    EXPECT_EQ(engine->switcher().mixIndex("unknown"), 1);
    EXPECT_EQ(engine->resolveMix("2"), second);
}

TEST_F(Switching, TheIncomingInputStartsByItsFlags)
{
    // With both flags on, the rewind must come before the play.
    input(key(2)).autoRestart = true;
    run("Cut");
    EXPECT_EQ(events(2), (std::vector<std::string>{"restart", "play"}));

    resetMain(1, 3);
    input(key(3)).autoPlay = false;
    input(key(1)).autoPause = false;
    run("Cut");
    EXPECT_TRUE(events(3).empty());
    EXPECT_TRUE(events(1).empty());  // no auto pause either

    // A Mix input's switch reads the input's flags for that mix.
    resetMain(1, 2);
    // Overrides auto play for the first Mix input alone; the input's own flag, used by the main
    // mix, stays on.
    input(key(4)).mixAuto = {MixAuto{.play = false}};
    const std::string mix = addMix(1, 4);
    run("Cut", "", "", {{"Mix", "1"}});
    EXPECT_EQ(input(mix).mix->active, key(4));
    EXPECT_TRUE(events(4).empty());

    // A list that plays its first item selects the first enabled one.
    ListState list;
    // Two items with the first disabled, so the expected index 1 cannot come from simply choosing
    // the first in the list.
    list.items.resize(2);
    list.items.edit()[0].enabled = false;
    list.autoPlayFirst = true;
    input(key(2)).list = list;
    resetMain(1, 2);
    run("Cut");
    EXPECT_EQ(input(key(2)).selectedIndex, 1);
}

TEST_F(Switching, TransitionTriggersFireAtTheStartUnlessTheTbarIsExcluded)
{
    CallNotes notes;
    addTrigger(store, key(2), makeTrigger("OnTransitionIn", "Note", "in 2"));
    addTrigger(store, key(1), makeTrigger("OnTransitionOut", "Note", "out 1"));
    run("Fade", "2", "", {{"Duration", "1000"}});
    // Lets the triggers' calls come through before the notes are compared.
    settle();
    EXPECT_EQ(notes.values, (std::vector<std::string>{"in 2", "out 1"}));  // at once, not at the switch
    advance(1020);
    settle();
    // Still two after the run has ended: the switch itself fires no second pair.
    EXPECT_EQ(notes.values.size(), 2u);

    // The T-bar without its triggers still starts and pauses by the flags.
    resetMain(1, 2);
    notes.values.clear();
    store.settings.options.triggersOnTbar = false;
    input(key(2)).state = "Paused";
    // 127.5 of 255 is half way and starts the run, which plays input 2; 255 then completes it,
    // which pauses input 1.
    run("SetFader", "", "127.5");
    run("SetFader", "", "255");
    settle();
    EXPECT_TRUE(notes.values.empty());
    EXPECT_EQ(events(2), std::vector<std::string>{"play"});
    EXPECT_EQ(events(1), std::vector<std::string>{"pause"});
    store.settings.options.triggersOnTbar = true;
    // This cut brings 1 in and takes 2 out, the opposite of both triggers, so the notes stay empty
    // without another clear.
    resetMain(1, 2);
    run("SetFader", "", "255");
    settle();
    EXPECT_EQ(notes.values, (std::vector<std::string>{"in 2", "out 1"}));
}

TEST_F(Switching, AnOutgoingInputStillOnAirInAnOverlayIsNotPaused)
{
    // Puts the programme input in an overlay as well, so the first cut takes it off the programme
    // but not off the air.
    run("OverlayInput1In", "1");
    clipEvents().clear();
    run("Cut");
    EXPECT_EQ(store.state.active, key(2));
    EXPECT_TRUE(events(1).empty());
    run("Cut");  // input 2 leaves the air: paused
    EXPECT_EQ(events(2), (std::vector<std::string>{"play", "pause"}));
}

TEST_F(Switching, TbarHalfWayAndBackSwitchesNothing)
{
    run("SetFader", "", "127.5");
    ASSERT_TRUE(mainRun());
    EXPECT_TRUE(mainRun()->manual);
    EXPECT_EQ(mainRun()->position, 0.5);
    EXPECT_EQ(mainRun()->effect, "Fade");
    EXPECT_EQ(store.state.tbar, 0.5);
    EXPECT_TRUE(store.state.transitionActive);
    EXPECT_EQ(store.state.transitionProgress, 0.5);
    EXPECT_EQ(events(2), std::vector<std::string>{"play"});
    advance(2000);
    EXPECT_EQ(mainRun()->position, 0.5);  // time does not move a manual run

    // Going back to 0 drops the run. Nothing is swapped, although the incoming clip had already
    // started.
    run("SetFader", "", "0");
    EXPECT_FALSE(mainRun());
    EXPECT_EQ(store.state.tbar, 0);
    EXPECT_FALSE(store.state.transitionActive);
    EXPECT_EQ(store.state.active, key(1));
    EXPECT_EQ(store.state.preview, key(2));
}

TEST_F(Switching, TbarAtTheEndSwitches)
{
    struct Case {
        const char* value;
        double tbar;  // after the call
        bool switched;
    };
    // The value is divided by 255 and held between 0 and 1, so 51 gives 0.2 and 1e300 counts as
    // the end. Empty and "nan" count as 0. After a switch the T-bar reads 0 again, ready for the
    // next run.
    const Case cases[] = {{"", 0, false}, {"nan", 0, false}, {"-3", 0, false}, {"51", 0.2, false},
                          {"255", 0, true}, {"1e300", 0, true}};
    for (const Case& c : cases) {
        resetMain(1, 2);
        // Starts each case with the T-bar at 0, since the case with 51 leaves it at 0.2.
        run("SetFader", "", "0");
        run("SetFader", "", c.value);
        EXPECT_DOUBLE_EQ(store.state.tbar, c.tbar) << c.value;
        EXPECT_EQ(store.state.active, c.switched ? key(2) : key(1)) << c.value;
        if (c.switched) {
            EXPECT_FALSE(mainRun());
            EXPECT_FALSE(store.state.transitionActive);
            EXPECT_EQ(events(1), std::vector<std::string>{"pause"});
        }
    }

    // No preview: only the T-bar moves.
    resetMain(1, 2);
    // Without a preview a run has no incoming end, so none starts; the position is still stored,
    // 102 / 255 = 0.4.
    engine->switcher().setPreview("main", std::nullopt);
    run("SetFader", "", "102");
    EXPECT_FALSE(mainRun());
    EXPECT_DOUBLE_EQ(store.state.tbar, 0.4);
}

TEST_F(Switching, TbarTakesOverATimedRun)
{
    run("Fade", "2", "", {{"Duration", "1000"}});
    advance(300);
    // The timed run stands at 0.3 here. The T-bar sets its position to 0.6 and makes it manual;
    // left timed, it would have ended during the next advance.
    engine->switcher().setTbar("main", 0.6);
    ASSERT_TRUE(mainRun());
    EXPECT_TRUE(mainRun()->manual);
    advance(2000);
    EXPECT_EQ(mainRun()->position, 0.6);
    EXPECT_EQ(store.state.active, key(1));
    engine->switcher().setTbar("main", 1);
    EXPECT_EQ(store.state.active, key(2));
    EXPECT_EQ(store.state.tbar, 0);

    // On a Mix input only that mix's run moves.
    const std::string mix = addMix(1, 3);
    run("SetFader", "", "127.5", {{"Mix", "1"}});
    ASSERT_TRUE(engine->switcher().run(mix));
    // The stored T-bar position belongs to the main mix, so it stays 0 while the Mix input's run
    // is half way.
    EXPECT_EQ(store.state.tbar, 0);
    run("SetFader", "", "255", {{"Mix", "1"}});
    EXPECT_EQ(input(mix).mix->active, key(3));
}

TEST_F(Switching, FadeToBlackTurnsBackFromTheLevelReached)
{
    const double started = clock->now;
    run("FadeToBlack");
    EXPECT_TRUE(store.state.fadeToBlack);
    clock->runUntil(started + 200);
    EXPECT_DOUBLE_EQ(store.state.fadeLevel, 0.2);
    run("FadeToBlack");
    EXPECT_FALSE(store.state.fadeToBlack);
    // The way back takes a full duration from the level reached: 500 of 1000 ms bring 0.2 down to
    // 0.1, and it ends at 1200 ms.
    clock->runUntil(started + 700);
    EXPECT_DOUBLE_EQ(store.state.fadeLevel, 0.1);
    clock->runUntil(started + 1200);
    EXPECT_EQ(store.state.fadeLevel, 0);
    EXPECT_FALSE(engine->switcher().fadeToBlackRun().active);

    store.settings.options.ftbDuration = 0;  // at least 1 ms: black at the next frame
    run("FadeToBlack");
    advance(20);
    EXPECT_EQ(store.state.fadeLevel, 1);
    EXPECT_FALSE(engine->switcher().fadeToBlackRun().active);
}

TEST_F(Switching, ValueFadesStepInHundredthsAndEnd)
{
    // Each starts at 1000 ms from the level it has then.
    store.state.audio.master.volume = 0;
    store.state.audio.buses.A.volume = 5;
    input(key(3)).audio.volume = 20;
    // The time is set by hand because a value fade takes its start from the clock, while the ticks
    // below pass their own times.
    clock->now = 1000;
    AudioMix& fades = engine->audioMix();
    fades.startValueFade(FadedLevel::Master, "M", 100, 1000);
    fades.startValueFade(FadedLevel::Bus, "C", 0, 1000);
    fades.startValueFade(FadedLevel::Bus, "x", 10, 0);
    // An empty name is not taken as bus A; otherwise this later fade would leave it at 50 instead
    // of 10.
    fades.startValueFade(FadedLevel::Bus, "", 50, 0);
    fades.startValueFade(FadedLevel::Input, key(3), 40, 2000);
    fades.startValueFade(FadedLevel::Input, "gone", 1, 10);
    // 333.3 of 1000 ms is 0.3333: the master goes from 0 to 33.33 and bus C from 100 to 66.67.
    // Input 3 is 333.3 of 2000 ms on its way from 20 to 40, so 23.33.
    engine->tick(1333.3);
    // A reference to the live state, so the later checks see the levels after the later ticks.
    const ProductionAudio& audio = store.state.audio;
    EXPECT_EQ(audio.master.volume, 33.33);
    EXPECT_EQ(audio.buses.C.volume, 66.67);
    EXPECT_EQ(audio.buses.A.volume, 10);  // any other letter is bus A; no duration ends at once
    EXPECT_EQ(input(key(3)).audio.volume, 23.33);
    ASSERT_EQ(engine->audioMix().valueFades().size(), 3u);
    EXPECT_EQ(engine->audioMix().valueFades()[0].level, FadedLevel::Master);  // in order
    engine->tick(2000);
    EXPECT_EQ(audio.master.volume, 100);
    EXPECT_EQ(audio.buses.C.volume, 0);
    // The two 1000 ms fades end exactly on their targets at 2000 and are removed; input 3's runs
    // until 3000.
    ASSERT_EQ(engine->audioMix().valueFades().size(), 1u);
    engine->tick(3000);
    EXPECT_EQ(input(key(3)).audio.volume, 40);
    EXPECT_TRUE(engine->audioMix().valueFades().empty());
}

TEST_F(Switching, QuickPlayUsesTheDefaultEffectOnTheMainMix)
{
    store.settings.options.quickPlayTransition = "Zoom";
    store.settings.options.quickPlayDuration = 700;
    addMix(1, 2);
    // The Mix parameter is given on purpose: the run must still appear on the main mix.
    run("QuickPlay", "3", "", {{"Mix", "1"}});
    ASSERT_TRUE(mainRun());
    EXPECT_EQ(mainRun()->effect, "Zoom");
    EXPECT_EQ(mainRun()->duration, 700);
    EXPECT_EQ(mainRun()->to, key(3));
    // The unknown input is refused before the switcher is touched, so the zoom under way keeps
    // running to 3.
    EXPECT_EQ(failureOf(*engine, functionCall("QuickPlay", "99")), "Input not found");
    EXPECT_EQ(mainRun()->to, key(3));  // nothing changed
}

TEST_F(Switching, DynamicSlotsAreOperatingValues)
{
    // Cleared first, so that the checks below show whether a dynamic slot marks the show as
    // changed; neither this flag nor the revision may move.
    store.state.unsaved = false;
    const auto revision = store.revision();
    run("SetDynamicValue4", "", "hello");
    EXPECT_EQ(store.state.dynamic.value[3], "hello");
    run("SetDynamicInput2", "clip 3");
    EXPECT_EQ(store.state.dynamic.input[1], key(3));
    // The slot's name works wherever an input is named and leads to the very input stored in it,
    // hence the comparison of addresses.
    EXPECT_EQ(engine->resolveInput("Dynamic2", false), &input(key(3)));
    run("SetDynamicInput2", "clip 3", "4");  // the value wins
    EXPECT_EQ(store.state.dynamic.input[1], key(4));
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_EQ(store.revision(), revision);
    // A value that names no input empties the slot without an error, instead of keeping input 4.
    run("SetDynamicInput2", "", "nothing-like-this");
    EXPECT_FALSE(store.state.dynamic.input[1]);
}

}  // namespace
}  // namespace kvn::test
