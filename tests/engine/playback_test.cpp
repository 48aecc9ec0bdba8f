// Playback of inputs: the engine's controls and the functions that call
// them keep the show's playback fields and the running source in step.
#include "engine_fixture.h"
#include "function_test_calls.h"

#include <climits>

namespace kvn::test {
namespace {

// Plays, pauses, seeks, marks and steps inputs through named functions and the engine's source
// controls, then compares the store's fields with what the fake source logged. SetUp builds the
// show before the engine starts, with one clip and one camera, and makes sure that both have a
// source. A test usually writes a starting state straight into the store, makes a call and checks
// both sides. Virtual copies, live inputs, titles and inputs without a source take paths of their
// own.
class Playback : public EngineFixture {
protected:
    void SetUp() override
    {
        // Emptying the show first makes the clip input number 1, which a later call uses as its
        // name.
        store.state.inputs.clear();
        clip = addInput("Video", "Clip");
        camera = addInput("Camera", "Cam");
        input(camera).state = "Running";
        start();
        // Tests dereference fake() unchecked, so a missing source has to end the test here.
        ASSERT_TRUE(fake(clip));
        ASSERT_TRUE(fake(camera));
    }

    std::string run(const std::string& function, const std::string& target, const std::string& value = {})
    {
        return engine->execute(makeFunctionCall(function, target, value));
    }

    FakeSourceLog& log(const std::string& key) { return fakeSourceLogs()[key]; }

    std::string clip;
    std::string camera;
};

TEST_F(Playback, FunctionsReachTheSourceAndTheShow)
{
    // Counts are compared with this value, since starting the engine may already have played the
    // clip.
    const int playedBefore = log(clip).played;
    EXPECT_EQ(run("Play", "Clip"), "");
    EXPECT_EQ(input(clip).state, "Running");
    EXPECT_EQ(log(clip).played, playedBefore + 1);

    run("PlayPause", "Clip");
    EXPECT_EQ(input(clip).state, "Paused");
    EXPECT_EQ(log(clip).paused, 1);
    run("PlayPause", "Clip");
    EXPECT_EQ(input(clip).state, "Running");

    run("Pause", "1");
    EXPECT_EQ(input(clip).state, "Paused");

    run("LoopOn", "Clip");
    EXPECT_TRUE(input(clip).loop);
    EXPECT_TRUE(log(clip).loop);
    run("Loop", "Clip");
    EXPECT_FALSE(input(clip).loop);
    run("LoopOff", "Clip");  // still reaches the source
    EXPECT_FALSE(log(clip).loop);

    // A completed clip restarts from its in mark, paused.
    input(clip).state = "Completed";
    // The in mark differs from both 0 and the current position, so the check tells a return to the
    // mark from a return to the start.
    input(clip).markIn = 5000;
    input(clip).position = 42000;
    run("Restart", "Clip");
    EXPECT_EQ(log(clip).restarted, 1);
    EXPECT_EQ(input(clip).position, 5000);
    EXPECT_EQ(input(clip).state, "Paused");
}

TEST_F(Playback, CompletionEndsPlaybackUnlessLooping)
{
    run("LoopOn", "Clip");
    run("Play", "Clip");
    fake(clip)->onCompleted();
    // The effect of the callback is read after settle(), which gives the engine the chance to
    // handle it.
    settle();
    EXPECT_EQ(input(clip).state, "Running");
    run("LoopOff", "Clip");
    fake(clip)->onCompleted();
    settle();
    EXPECT_EQ(input(clip).state, "Completed");
}

TEST_F(Playback, LiveInputsAreNeverPaused)
{
    // Pausing a live input is ignored without an error, and the source is not called either.
    run("Pause", "Cam");
    EXPECT_EQ(input(camera).state, "Running");
    EXPECT_EQ(log(camera).paused, 0);

    const std::string ndi = addInput("NDI", "Feed");  // live by its type, no source here
    input(ndi).state = "Running";
    engine->sources().pause(ndi);
    EXPECT_EQ(input(ndi).state, "Running");

    // The input's type says clip, so here the source's own word makes it live.
    fake(clip)->live = true;  // a clip whose source says it is live
    input(clip).state = "Running";
    run("Pause", "Clip");
    EXPECT_EQ(input(clip).state, "Running");
    EXPECT_EQ(log(clip).paused, 0);
}

TEST_F(Playback, LivePlayPauseFreezesALiveSource)
{
    run("LivePlayPause", "Cam");
    // A live input is frozen through the source's paused flag. Its count of pause calls is not
    // what changes.
    EXPECT_TRUE(fake(camera)->paused.load());
    EXPECT_EQ(input(camera).state, "Paused");
    run("LivePlayPause", "Cam");
    EXPECT_FALSE(fake(camera)->paused.load());
    EXPECT_EQ(input(camera).state, "Running");

    // Anything else plays or pauses.
    input(clip).state = "Paused";
    run("LivePlayPause", "Clip");
    EXPECT_EQ(input(clip).state, "Running");
    // For a clip the flag stays clear, because the function falls back to ordinary play and pause.
    EXPECT_FALSE(fake(clip)->paused.load());
}

TEST_F(Playback, VirtualInputsDriveTheInputTheyShow)
{
    engine->inputList().duplicateInput(clip);
    // The duplicate is appended, so the last input is the copy.
    const std::string copy = store.state.inputs.back().key;
    settle();
    const int playedBefore = log(clip).played;
    run("Play", copy);
    EXPECT_EQ(log(clip).played, playedBefore + 1);
    EXPECT_EQ(input(clip).state, "Running");
    run("SetPosition", copy, "1500");
    EXPECT_EQ(input(clip).position, 1500);
    EXPECT_EQ(log(clip).seeks.back(), 1500);

    // Toggling and stepping read the shown input's state and item, not the
    // copy's own, which no call through the copy changes.
    run("PlayPause", copy);
    EXPECT_EQ(input(clip).state, "Paused");
    run("PlayPause", copy);
    EXPECT_EQ(input(clip).state, "Running");
    fake(clip)->items = 5;
    // The shown input starts at item 3, so a step counted from the copy's own index would not land
    // on 4.
    engine->sources().selectIndex(clip, 3);
    run("NextItem", copy);
    EXPECT_EQ(input(clip).selectedIndex, 4);
    run("PreviousItem", copy);
    EXPECT_EQ(input(clip).selectedIndex, 3);

    // Virtual inputs that name each other: the walk ends.
    const std::string a = addInput("Video", "A");
    const std::string b = addInput("Video", "B");
    input(a).virtualOf = b;
    input(b).virtualOf = a;
    // A shows B and B shows A. The walk starts at A and stops at B, before it comes back to where
    // it began.
    engine->sources().play(a);
    EXPECT_EQ(input(b).state, "Running");
}

TEST_F(Playback, PositionsAreBoundedToTheClip)
{
    // A sign makes the value relative: 55000 + 10000 is held to the duration of 60000, and 3000 -
    // 5000 is held to 0. "-=1000" subtracts too. With a duration of 0 the clip sets no upper
    // bound, but 1e12 still does. An unreadable or empty value keeps the position, and a comma
    // works as the decimal sign.
    const struct {
        double position;
        double duration;
        const char* value;
        double expected;
    } cases[] = {
        {55000, 60000, "+10000", 60000}, {3000, 60000, "-5000", 0},     {3000, 60000, "-=1000", 2000},
        {3000, 60000, "70000", 60000},   {3000, 0, "5e9", 5e9},         {3000, 0, "1e300", 1e12},
        {3000, 60000, "nan", 3000},      {3000, 60000, "", 3000},       {3000, 60000, "12,5", 12.5},
    };
    for (const auto& c : cases) {
        input(clip).position = c.position;
        input(clip).duration = c.duration;
        run("SetPosition", "Clip", c.value);
        EXPECT_EQ(input(clip).position, c.expected) << c.value;
        // The source gets a seek even when the value cannot be read: the row before "nan" ended at
        // 1e12, so finding 3000 here takes a new one.
        EXPECT_EQ(log(clip).seeks.back(), c.expected) << c.value;
    }
}

TEST_F(Playback, RatesHaveAFloorButNoCeiling)
{
    // Zero and negative rates are raised to 0.05, so playback never stands still or runs backwards
    // through this function. Text that is not a number gives the normal rate, 1.
    const struct {
        const char* value;
        double expected;
    } cases[] = {{"0", 0.05}, {"-1", 0.05}, {"0.05", 0.05}, {"abc", 1}, {"", 1}, {"nan", 1}, {"2,5", 2.5}, {"100", 100}};
    for (const auto& c : cases) {
        run("SetRate", "Clip", c.value);
        EXPECT_EQ(input(clip).rate, c.expected) << c.value;
        EXPECT_EQ(log(clip).rate, c.expected) << c.value;
    }
    run("SetRateSlowMotion", "Clip", "0.25");
    EXPECT_EQ(input(clip).rate, 0.25);
}

TEST_F(Playback, MarksAndAutomaticFlags)
{
    input(clip).position = 1234;
    run("MarkIn", "Clip");
    input(clip).position = 5678;
    run("MarkOut", "Clip");
    EXPECT_EQ(input(clip).markIn, 1234);
    EXPECT_EQ(input(clip).markOut, 5678);
    // The three resets are independent: this one clears the in mark and leaves the out mark as it
    // was.
    run("MarkResetIn", "Clip");
    // -1 stands for no mark, since 0 is a valid position.
    EXPECT_EQ(input(clip).markIn, -1);
    EXPECT_EQ(input(clip).markOut, 5678);
    run("MarkIn", "Clip");
    run("MarkResetOut", "Clip");
    // The position is still 5678 from the earlier step, so the new in mark takes that value.
    EXPECT_EQ(input(clip).markIn, 5678);
    EXPECT_EQ(input(clip).markOut, -1);
    run("MarkOut", "Clip");
    run("MarkReset", "Clip");
    EXPECT_EQ(input(clip).markIn, -1);
    EXPECT_EQ(input(clip).markOut, -1);

    // Pointers to members let one loop check three different flags. The second function of a pair
    // must undo the first, so it is sure to change the flag.
    const struct {
        const char* function;
        bool InputState::*field;
        bool expected;
    } flags[] = {{"AutoPlayOff", &InputState::autoPlay, false},     {"AutoPlayOn", &InputState::autoPlay, true},
                 {"AutoPauseOff", &InputState::autoPause, false},   {"AutoPauseOn", &InputState::autoPause, true},
                 {"AutoRestartOn", &InputState::autoRestart, true}, {"AutoRestartOff", &InputState::autoRestart, false}};
    for (const auto& f : flags) {
        const auto revision = store.revision();
        run(f.function, "Clip");
        EXPECT_EQ(input(clip).*f.field, f.expected) << f.function;
        EXPECT_GT(store.revision(), revision) << f.function;  // a production edit
    }
}

TEST_F(Playback, ItemsWrapAroundTheSourcesList)
{
    // An index wraps round the five items: -1 becomes 4 and 12 becomes 2. INT_MIN leaves a
    // remainder of -3 in C++, to which 5 is added to give 2, so a negative remainder must not be
    // used as an index.
    fake(clip)->items = 5;
    const struct {
        int index;
        int selected;
    } wraps[] = {{-1, 4}, {12, 2}, {3, 3}, {5, 0}, {INT_MIN, 2}, {INT_MAX, 2}};
    for (const auto& w : wraps) {
        engine->sources().selectIndex(clip, w.index);
        EXPECT_EQ(log(clip).selected.back(), w.selected) << w.index;
        EXPECT_EQ(input(clip).selectedIndex, w.selected) << w.index;
    }
    engine->sources().selectIndex(clip, 4);
    run("NextItem", "Clip");
    EXPECT_EQ(input(clip).selectedIndex, 0);
    run("PreviousPicture", "Clip");
    EXPECT_EQ(input(clip).selectedIndex, 4);

    // Without a source the index is stored as it is.
    const std::string slides = addInput("Photos", "Slides");
    // With no source there is no item count to wrap by, so even -1 is kept.
    engine->sources().selectIndex(slides, -1);
    EXPECT_EQ(input(slides).selectedIndex, -1);
    input(slides).selectedIndex = INT_MAX;
    // Adding one to INT_MAX would overflow a signed int, which is undefined behaviour, so the
    // index has to stay where it is.
    engine->sources().nextItem(slides);
    EXPECT_EQ(input(slides).selectedIndex, INT_MAX);

    // Restarting slides goes back to the first.
    input(slides).selectedIndex = 3;
    engine->sources().restart(slides);
    EXPECT_EQ(input(slides).selectedIndex, 0);
}

TEST_F(Playback, SelectIndexCountsFromOne)
{
    // Values count from 1 and indexes from 0, so "3" gives 2, and "3.9" is cut down to 3 first.
    // Anything below 1, empty or not a number gives the first item. "1e300" is held to INT_MAX,
    // whose index 2147483646 wraps round 1000 items to 646.
    fake(clip)->items = 1000;
    const struct {
        const char* value;
        int index;
    } cases[] = {{"1", 0}, {"0", 0}, {"", 0}, {"3", 2}, {"3.9", 2}, {"nan", 0}, {"-1e300", 0}, {"1e300", INT_MAX % 1000 - 1}};
    for (const auto& c : cases) {
        run("SelectIndex", "Clip", c.value);
        EXPECT_EQ(input(clip).selectedIndex, c.index) << c.value;
    }
    // A running input plays on with its new item; a paused one stays paused.
    input(clip).state = "Running";
    int played = log(clip).played;
    run("SelectIndex", "Clip", "2");
    EXPECT_EQ(log(clip).played, played + 1);
    input(clip).state = "Paused";
    played = log(clip).played;
    // The paused input gets its new item without a play call.
    run("SelectIndex", "Clip", "2");
    EXPECT_EQ(log(clip).played, played);
}

TEST_F(Playback, SelectIndexOnATitleChoosesItsPreset)
{
    const std::string title = addInput("Video", "Lower Third");
    input(title).gt = TitleState{};
    TitleField headline;
    headline.name = "Headline";
    input(title).gt->fields = {headline};
    // Each preset is a JSON object keyed by field name, so choosing one fills the fields of the
    // same name.
    input(title).gt->presets = {R"({"Headline": "one"})", R"({"Headline": "two"})", R"({"Headline": "three"})"};
    input(title).state = "Running";
    settle();
    const int played = log(title).played;
    // "3" means the third preset, index 2, and its text must end up in the Headline field.
    run("SelectIndex", "Lower Third", "3");
    EXPECT_EQ(input(title).gt->selectedPreset, 2);
    EXPECT_EQ(input(title).gt->fields[0].value, "three");
    EXPECT_EQ(log(title).played, played);  // never playback
    // The source was not asked to select anything, and selectedIndex stays 0, because the preset
    // has its own index.
    EXPECT_TRUE(log(title).selected.empty());
    EXPECT_EQ(input(title).selectedIndex, 0);
}

TEST_F(Playback, UnknownInputsFailBeforeAnythingChanges)
{
    // A full copy of the show, so the comparison after the loop catches a change to a field that
    // no single check names.
    const ProductionState before = store.state;
    for (const char* function :
         {"Play", "Pause", "LivePlayPause", "PlayPause", "Restart", "Loop", "LoopOn", "LoopOff", "SetPosition",
          "SetRate", "SetRateSlowMotion", "MarkIn", "MarkOut", "MarkReset", "MarkResetIn", "MarkResetOut", "NextItem",
          "NextPicture", "PreviousItem", "PreviousPicture", "SelectIndex", "AutoPlayOn", "AutoPlayOff", "AutoPauseOn",
          "AutoPauseOff", "AutoRestartOn", "AutoRestartOff"}) {
        // A usable value is passed along, so the unknown input is the reason for the failure and
        // not a missing number.
        EXPECT_EQ(failureOf(*engine, functionCall(function, "99", "5")), "Input not found") << function;
    }
    EXPECT_TRUE(store.state == before);

    // No Input at all: the preview input.
    store.state.preview = clip;
    // An empty name falls back to the preview input, while a name that matches nothing, such as
    // "99" above, is an error.
    run("MarkIn", "");
    EXPECT_EQ(input(clip).markIn, input(clip).position);
}

}  // namespace
}  // namespace kvn::test
