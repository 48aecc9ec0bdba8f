// Overlay channels: in and out with their animations and events, automatic
// play, restart and pause, the preview slots, the layers the render plan
// draws, and the overlay functions that drive them.
#include "engine_fixture.h"
#include "engine_test_tools.h"
#include "model/api_error.h"

namespace kvn::test {
namespace {

// Moves inputs on and off overlay channels and checks phase, progress, playback, events and drawn
// layers. SetUp gives A and B triggers that write a note when they come in or go out, so the notes
// record the order of events. The tests set the clock by hand, and at() runs one frame to move an
// animation on. Engine calls count channels from 0 and function names count from 1, so
// overlayIn(1, a) and "OverlayInput2In" mean the same channel.
class Overlays : public EngineFixture {
protected:
    void SetUp() override
    {
        start();
        a = addInput("Video", "A");
        b = addInput("Video", "B");
        for (const auto& [key, title] : {std::pair{a, "A"}, std::pair{b, "B"}}) {
            addTrigger(store, key, makeTrigger("OnOverlayIn", "Note", std::string("in ") + title));
            addTrigger(store, key, makeTrigger("OnOverlayOut", "Note", std::string("out ") + title));
        }
        settle();
    }

    // A frame at time `t`.
    void at(double t)
    {
        // overlayIn and overlayOut are given no time, so the clock has to hold the frame's time
        // before they or the tick run.
        clock->now = t;
        engine->tick(t);
    }
    // Indexes the store directly without a bounds check, so the tests pass it existing channels
    // and no others.
    OverlayState& overlay(int channel) { return store.state.overlays[std::size_t(channel)]; }
    TransitionSlot& settings(int channel) { return store.state.overlaySettings[std::size_t(channel)]; }
    void run(const std::string& function, const std::string& inputText = {})
    {
        engine->execute(makeFunctionCall(function, inputText));
    }
    // Returns the exception's text, or "no error" when the call went through, so a call that
    // wrongly succeeds fails the comparison with a readable text.
    std::string failure(const std::string& function, const std::string& inputText = {})
    {
        try {
            run(function, inputText);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    std::string a;
    std::string b;
    CallNotes notes;
};

using Notes = std::vector<std::string>;

TEST_F(Overlays, FadeOutCaughtHalfwayInLeavesFromWhereItIs)
{
    settings(0).effect = "Fade";
    settings(0).effectDuration = 500;
    clock->now = 1000;
    engine->overlays().overlayIn(0, a);
    EXPECT_EQ(overlay(0).phase, "in");
    EXPECT_EQ(overlay(0).progress, 0.0);
    // The event comes as the animation starts, while progress is still 0.
    EXPECT_EQ(notes.values, Notes{"in A"});

    // 250 ms of a 500 ms fade have passed, so progress is 0.5.
    at(1250);
    EXPECT_DOUBLE_EQ(overlay(0).progress, 0.5);
    engine->overlays().overlayOut(0);
    EXPECT_EQ(overlay(0).phase, "out");
    // Going out starts from the progress reached so far. Starting from 1 would make the picture
    // jump.
    EXPECT_DOUBLE_EQ(overlay(0).progress, 0.5);

    at(1400);
    ASSERT_EQ(engine->overlays().overlayLayers(false).size(), 1u);
    // Going out began at 0.5 and has run for 150 ms of 500, so 0.5 - 0.3 = 0.2 is left.
    EXPECT_NEAR(engine->overlays().overlayLayers(false)[0].visibility, 0.2, 1e-9);
    // From 0.5 the way out takes 250 ms, half the full duration, so the channel is off at 1500.
    at(1500);
    EXPECT_EQ(overlay(0).phase, "off");
    EXPECT_FALSE(overlay(0).input);
    // The channel forgets its input but remembers the last one, which toggling and the Last
    // function bring back.
    EXPECT_EQ(overlay(0).lastInput, a);
    EXPECT_EQ(notes.values, (Notes{"in A", "out A"}));
}

TEST_F(Overlays, CutComesOnAndGoesOffAtOnceAndANewInputReplacesTheOld)
{
    settings(0).effect = "Cut";
    const auto revision = store.revision();
    engine->overlays().overlayIn(0, a);
    EXPECT_EQ(overlay(0).phase, "on");
    EXPECT_EQ(overlay(0).progress, 1.0);
    engine->overlays().overlayIn(0, b);  // A goes off first
    engine->overlays().overlayIn(0, b);  // the same input again replays its in
    // The old input's out is noted before the new one's in. Replaying the same input adds an in
    // without an out.
    EXPECT_EQ(notes.values, (Notes{"in A", "out A", "in B", "in B"}));
    engine->overlays().overlayOut(0);
    EXPECT_EQ(overlay(0).phase, "off");
    EXPECT_EQ(notes.values.back(), "out B");
    EXPECT_EQ(store.revision(), revision);  // overlay use never marks the show changed
}

TEST_F(Overlays, OverlayWithADurationLeavesByItself)
{
    // At 25 frames a second a frame lasts 40 ms, so 75 frames are 3000 ms and both cases share one
    // timeline.
    store.settings.display.frameRate = "PAL 25p";
    engine->pacer().applyRenderSize();
    struct Case {
        double duration;
        bool frames;
    };
    for (const Case& c : {Case{3000, false}, Case{75, true}}) {
        SCOPED_TRACE(c.frames ? "frames" : "ms");
        settings(0) = TransitionSlot{.effect = "Fade", .effectDuration = 500, .duration = c.duration,
                                     .durationFrames = c.frames};
        // Starting a second after the current clock keeps time running forward from the first case
        // into the second.
        const double start = clock->now + 1000;
        clock->now = start;
        run("OverlayInput1In", "A");
        // The duration counts from the moment the fade in is complete: 500 + 3000 = 3500 ms, so
        // the last frame here, at 3480, is still on.
        for (double t = start; t <= start + 3480; t += 20)
            at(t);
        EXPECT_EQ(overlay(0).phase, "on");  // on since start + 500
        at(start + 3500);
        EXPECT_EQ(overlay(0).phase, "out");
        // The fade out takes another 500 ms, from 3500 to 4000.
        at(start + 4000);
        EXPECT_EQ(overlay(0).phase, "off");
    }
}

TEST_F(Overlays, ToggleNeedsALastInput)
{
    settings(2).effect = "Cut";
    // With no last input there is nothing to bring in, so the toggle neither changes the phase nor
    // sends an event.
    engine->overlays().overlayToggle(2);
    EXPECT_EQ(overlay(2).phase, "off");
    EXPECT_TRUE(notes.values.empty());
    engine->overlays().overlayIn(2, a);
    engine->overlays().overlayOff(2);
    engine->overlays().overlayToggle(2);
    EXPECT_EQ(overlay(2).input, a);
    engine->overlays().overlayToggle(2);
    EXPECT_EQ(overlay(2).phase, "off");
}

TEST_F(Overlays, InputsPlayAndRestartComingInAndPauseOnlyWhenOffAir)
{
    for (int c : {0, 1, 2})
        settings(c).effect = "Cut";
    input(a).autoRestart = true;
    input(a).position = 5000;
    input(a).state = "Completed";
    // Calls are counted from here, since the source may have been played before the test began.
    const int played = fakeSourceLogs()[a].played;
    engine->overlays().overlayIn(0, a);
    // The clip was completed at 5000, and autoRestart takes it back to the start as it comes in.
    EXPECT_EQ(input(a).position, 0.0);
    EXPECT_EQ(input(a).state, "Running");
    EXPECT_EQ(fakeSourceLogs()[a].played, played + 1);
    engine->overlays().overlayOff(0);
    EXPECT_EQ(input(a).state, "Paused");

    // On the programme as well: it keeps playing, also when a virtual copy of it leaves.
    store.state.active = b;
    const std::string copy = addInput("Video", "B copy");
    input(copy).virtualOf = b;
    engine->overlays().overlayIn(1, b);
    engine->overlays().overlayOff(1);
    engine->overlays().overlayIn(2, copy);
    engine->overlays().overlayOff(2);
    EXPECT_EQ(input(b).state, "Running");

    // A title animates while it is in.
    const std::string title = addInput("Blank", "Title");
    // Holding a TitleState is what makes this input a title here, although its type is "Blank".
    input(title).gt = TitleState{};
    engine->overlays().overlayIn(0, title);
    EXPECT_TRUE(input(title).gt->animating);
    engine->overlays().overlayOff(0);
    EXPECT_FALSE(input(title).gt->animating);
}

TEST_F(Overlays, VirtualInputsCopyingEachOtherEndTheirChain)
{
    settings(0).effect = "Cut";
    input(a).virtualOf = b;
    input(b).virtualOf = a;
    // The layer adds a second path from A to B, so both the virtual chain and the layers lead
    // round in a circle. A walk that did not remember where it had been would not end.
    input(a).layers[0].input = b;
    engine->overlays().overlayIn(0, a);  // plays through the chain, tally follows it
    EXPECT_EQ(input(b).state, "Running");
    EXPECT_TRUE(engine->tally().programmeSet().contains(a) && engine->tally().programmeSet().contains(b));
    engine->overlays().overlayOff(0);
    EXPECT_EQ(input(b).state, "Paused");
}

TEST_F(Overlays, PreviewSlotsStingerEntriesAndTheLayersDrawn)
{
    engine->overlays().togglePreviewOverlay(0, a);
    engine->overlays().togglePreviewOverlay(0, a);
    // The second toggle with the same input empties the slot, which reads as an empty string.
    EXPECT_EQ(engine->overlays().previewOverlays()[0], "");
    settings(3).effect = "Wipe";
    engine->overlays().togglePreviewOverlay(3, b);
    engine->overlays().togglePreviewOverlay(8, a);   // no slot 9
    engine->overlays().overlayIn(16, a);             // no channel 17
    engine->overlays().overlayIn(-1, a);
    settings(11).effect = "Cut";
    engine->overlays().overlayIn(11, a);             // a stinger's entry: animated and announced, never drawn
    EXPECT_EQ(overlay(11).phase, "on");
    // One note in all: the calls for channels 16 and -1 were ignored without an event or an error.
    EXPECT_EQ(notes.values, Notes{"in A"});

    const RenderPlan plan = engine->planner().buildPlan();
    // Channel 11 is on at this point, yet it adds no layer to the main picture.
    EXPECT_TRUE(plan.main.overlays.empty());
    ASSERT_EQ(plan.previewOverlays.size(), 1u);
    EXPECT_EQ(plan.previewOverlays[0].input, b);
    // A preview slot is shown in full at once, without running the Wipe's animation.
    EXPECT_EQ(plan.previewOverlays[0].visibility, 1.0);
    EXPECT_EQ(plan.previewOverlays[0].effect, 2);  // "Wipe" in the transition effects
    EXPECT_EQ(plan.previewOverlays[0].settings, settings(3));
}

TEST_F(Overlays, OverlayFunctionsAsTheirTableSays)
{
    // Cut changes the phase within the call, so the checks below need no frames in between.
    for (TransitionSlot& slot : store.state.overlaySettings)
        slot.effect = "Cut";

    run("OverlayInput2", "A");
    EXPECT_EQ(overlay(1).input, a);
    run("OverlayInput2", "A");  // showing: out
    EXPECT_EQ(overlay(1).phase, "off");
    run("OverlayInput2", "nobody");  // names no input: the preview input
    EXPECT_EQ(overlay(1).input, store.state.preview);
    // The In form insists on an input that exists, unlike the plain toggle above, which falls back
    // to the preview input.
    EXPECT_EQ(failure("OverlayInput2In", "nobody"), "Input not found");

    run("OverlayInput1In", "B");
    // Function names are matched without regard to case, and Off needs no input.
    run("overlayinput1off");
    EXPECT_EQ(overlay(0).phase, "off");
    run("OverlayInput1Last");
    EXPECT_EQ(overlay(0).input, b);
    run("OverlayInput1Out");
    EXPECT_EQ(overlay(0).phase, "off");

    EXPECT_EQ(settings(2).type, "Fullscreen");
    const auto revision = store.revision();
    run("OverlayInput3Zoom");
    EXPECT_EQ(settings(2).type, "PictureInPicture");
    run("OverlayInput3Zoom");
    EXPECT_EQ(settings(2).type, "Fullscreen");
    // Each Zoom raised the revision by one. Bringing an overlay in or out leaves it alone.
    EXPECT_EQ(store.revision(), revision + 2);  // a setting of the show

    run("OverlayInput8In", "A");
    // "AllOff" covers the eight numbered channels, indexes 0 to 7, so this ninth entry must stay
    // on.
    engine->overlays().overlayIn(8, b);  // stinger 1's entry
    run("OverlayInputAllOff");
    EXPECT_EQ(overlay(7).phase, "off");
    EXPECT_EQ(overlay(1).phase, "off");
    EXPECT_EQ(overlay(8).phase, "on");

    run("PreviewOverlayInput4", "B");
    EXPECT_EQ(engine->overlays().previewOverlays()[3], b);
    run("PreviewOverlayInput4", "B");
    EXPECT_EQ(engine->overlays().previewOverlays()[3], "");
    EXPECT_EQ(failure("PreviewOverlayInput4", "nobody"), "Input not found");

    // Input A exists, so the failure is about the name: the number is outside 1 to 8 or the ending
    // is unknown.
    for (const char* name :
         {"OverlayInput0In", "OverlayInput9In", "OverlayInput17In", "OverlayInput1Sideways", "PreviewOverlayInput9"})
        EXPECT_EQ(failure(name, "A"), std::string("Function not found: ") + name);

    // No input at all: the channel goes out.
    run("OverlayInput5In", "A");
    // A call without an input would use the preview input, so that has to be empty as well.
    store.state.preview.reset();
    run("OverlayInput5");
    EXPECT_EQ(overlay(4).phase, "off");
}

TEST_F(Overlays, ATriggerThatBringsItsOwnInputInAgainStopsAtTheNestingCap)
{
    settings(0).effect = "Cut";
    // The trigger calls the very function that set it off, so each in would lead to another
    // without end if nesting had no limit.
    addTrigger(store, a, makeTrigger("OnOverlayIn", "OverlayInput1In"));
    LogCapture log;
    run("OverlayInput1In", "A");
    EXPECT_EQ(overlay(0).input, a);
    EXPECT_GE(log.count("Function calls nested too deeply: OverlayInput1In"), 1);
    // Fewer than 33 notes means 32 at most. The input still ends up on the channel, so reaching
    // the cap does not undo the call.
    EXPECT_LT(notes.values.size(), 33u);  // once per nesting level at most
}

}  // namespace
}  // namespace kvn::test
