// The input list: add, remove with undo, virtual copies, move, replace, and
// how an Input text names an input.
#include "engine_fixture.h"
#include "function_test_calls.h"

#include "model/api_error.h"
#include "model/folders.h"
#include "model/input_defaults.h"
#include "model/input_source.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <climits>

namespace kvn::test {
namespace {

// Drives the engine's input list, first by direct calls and then by dispatched text calls, and
// compares the show state, the inputsChanged signal and the undo list with what each operation
// should leave. Most tests build a show with showOf, whose one-letter titles order reads back as a
// single string, so a whole reordering is one comparison. Inputs are followed by key, because
// numbers and list positions shift as inputs come, go and move. The fixture derived from this one
// sends text through the dispatcher, which brings in parsing, placeholders and the check on who is
// calling.
class InputList : public EngineFixture {
protected:
    // A show of inputs titled by the letters of `titles`, in order.
    std::vector<std::string> showOf(const std::string& titles)
    {
        // The default show holds two blank placeholders, which would otherwise take the first
        // places. Preview and programme are emptied too, since they could name inputs that are no
        // longer listed. Overlays, dynamic inputs and the undo list are left as they are.
        store.state.inputs.clear();
        store.state.preview.reset();
        store.state.active.reset();
        std::vector<std::string> keys;
        for (char t : titles)
            keys.push_back(addInput("Video", std::string(1, t)));
        // Keys come back in title order, so after showOf("ABC") keys[1] is B wherever B later
        // stands. They are copies and stay usable after the input is removed.
        return keys;
    }

    // The titles in list order, checking that numbers are 1..n.
    std::string order()
    {
        std::string titles;
        for (std::size_t i = 0; i < store.state.inputs.size(); ++i) {
            // A wrong number is recorded without stopping, so the titles are still returned and
            // compared. The ASSERT macros could not be used here, as they need a function that
            // returns void.
            EXPECT_EQ(store.state.inputs[i].number, int(i) + 1);
            titles += store.state.inputs[i].title;
        }
        return titles;
    }
};

TEST_F(InputList, FirstInputOfAnEmptyShowGoesToPreviewAndProgramme)
{
    // Without this the two default placeholders would be there and the colour would not be the
    // first input.
    showOf("");
    QSignalSpy changed(engine.get(), &Engine::inputsChanged);
    InputSource red;
    red.colour = "#FF0000";
    const InputState& colour = engine->inputList().addInput("Colour", red, {});
    // The key is copied because the next add may move the list's elements; the reference is read
    // only before that add.
    const std::string key = colour.key;
    EXPECT_EQ(colour.title, "Colour #FF0000");
    EXPECT_EQ(colour.number, 1);
    EXPECT_FALSE(colour.userBlank);
    EXPECT_EQ(store.state.preview, key);
    EXPECT_EQ(store.state.active, key);

    const std::string blank = engine->inputList().addInput("Blank", {}, "Filler").key;
    EXPECT_TRUE(input(blank).userBlank);  // added as such: never a placeholder
    EXPECT_EQ(input(blank).number, 2);
    // The second input displaces nothing: preview and programme go to a new input only while they
    // are vacant.
    EXPECT_EQ(store.state.preview, key);
    // One signal for each of the two adds, even though the first also set preview and programme.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(InputList, NewInputsTakeTheMachineDefaults)
{
    // Both settings are changed before the add, because a new input takes its values from them as
    // it is made.
    store.settings.options.autoPlayWithTransition = false;
    store.settings.audio.defaultDelay = 40;
    const InputState& clip = engine->inputList().addInput("Video", {}, "Clip");
    EXPECT_FALSE(clip.autoPlay);
    EXPECT_EQ(clip.audio.delayMs, 40);
}

TEST_F(InputList, RemovalClearsEveryReferenceToTheInput)
{
    const auto keys = showOf("ABC");
    const std::string a = keys[0], b = keys[1], c = keys[2];
    const std::string mix = engine->inputList().addInput("Mix", {}, "M").key;
    // From here B is put wherever the show can refer to an input, mostly with A in a neighbouring
    // place. A is the control: a removal that emptied every reference, not just B's, would fail on
    // it.
    store.state.active = b;
    store.state.preview = a;
    input(c).layers[3].input = b;
    input(c).layers[4].input = a;
    input(mix).mix->preview = b;
    input(mix).mix->active = b;
    store.state.overlays[1] = {.input = b, .lastInput = b, .phase = "on", .progress = 0.7};
    // This channel shows A but had B before, so only lastInput may be cleared while the overlay
    // stays on.
    store.state.overlays[2] = {.input = a, .lastInput = b, .phase = "on", .progress = 1};
    store.state.dynamic.input[1] = b;
    engine->overlays().togglePreviewOverlay(3, b);
    engine->overlays().togglePreviewOverlay(4, a);
    input(a).triggers.push_back({});
    input(a).triggers.back().input = b;

    // Watching starts after the set-up, so the count covers the removal alone.
    QSignalSpy changed(engine.get(), &Engine::inputsChanged);
    engine->inputList().removeInput(b);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(order(), "ACM");
    EXPECT_FALSE(store.state.active);  // the programme input is gone: nothing on air
    EXPECT_EQ(store.state.preview, a);
    EXPECT_FALSE(input(c).layers[3].input);
    EXPECT_EQ(input(c).layers[4].input, a);
    EXPECT_FALSE(input(mix).mix->preview);
    EXPECT_FALSE(input(mix).mix->active);
    EXPECT_EQ(store.state.overlays[1].phase, "off");  // at once, no out animation
    EXPECT_FALSE(store.state.overlays[1].input);
    // The progress is still the 0.7 set above, which shows that the channel went straight to off
    // and was not run down step by step.
    EXPECT_EQ(store.state.overlays[1].progress, 0.7);
    EXPECT_FALSE(store.state.overlays[1].lastInput);
    EXPECT_EQ(store.state.overlays[2].input, a);
    EXPECT_FALSE(store.state.overlays[2].lastInput);
    EXPECT_FALSE(store.state.dynamic.input[1]);
    EXPECT_EQ(engine->overlays().previewOverlays()[3], "");
    EXPECT_EQ(engine->overlays().previewOverlays()[4], a);
    EXPECT_EQ(input(a).triggers.back().input, b);  // only the listed references are cleared
    // This stops the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(engine->inputList().removedInputs().size(), 1u);
    EXPECT_EQ(engine->inputList().removedInputs()[0].input.key, b);
}

TEST_F(InputList, RemovalDuringARunLeavesNoReferenceToTheInput)
{
    start();
    const auto keys = showOf("ABC");
    const std::string a = keys[0], b = keys[1], c = keys[2];
    // A fade from A to B: B is removed, so the run has nothing to switch to.
    store.state.active = a;
    store.state.preview = b;
    // The run holds B's key as its target, apart from preview and programme, so removal has to
    // deal with it as well.
    engine->switcher().transition("main", "Fade", 100, b);
    ASSERT_TRUE(store.state.transitionActive);
    engine->inputList().removeInput(b);
    // The run is dropped outright instead of being finished, so A, which was on air when the fade
    // began, simply stays there.
    EXPECT_TRUE(engine->switcher().runs().empty());
    EXPECT_FALSE(store.state.transitionActive);
    EXPECT_EQ(store.state.active, a);

    // A fade from A to C: A is removed; at the end C is on air and the
    // preview holds nothing rather than the removed input.
    store.state.preview = c;
    engine->switcher().transition("main", "Fade", 100, c);
    // Confirms that the run holds A as the side it fades from; otherwise removing A would prove
    // nothing about a running transition.
    ASSERT_EQ(engine->switcher().run("main")->from, a);
    engine->inputList().removeInput(a);
    // 200 goes past the fade's length of 100, so this one tick brings the run to its end.
    engine->tick(200);
    EXPECT_EQ(store.state.active, c);
    EXPECT_FALSE(store.state.preview);
}

TEST_F(InputList, UndoBringsInputsBackInTheirPlaces)
{
    const auto keys = showOf("ABC");
    const std::string b = keys[1];
    store.state.active = b;
    // A value unlike the default, to show later that the input itself was kept and not merely made
    // again with the same title.
    input(b).colourAdjust.saturation = 0.25;
    engine->inputList().removeInput(b);
    // Removing B left the programme vacant, and D takes it although the list still has inputs.
    // That sets up the conflict the undo has to settle.
    engine->inputList().addInput("Video", {}, "D");  // takes number 3
    ASSERT_EQ(order(), "ACD");

    QSignalSpy changed(engine.get(), &Engine::inputsChanged);
    engine->inputList().undoRemove();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(order(), "ABCD");
    EXPECT_EQ(input(b).colourAdjust.saturation, 0.25);  // the whole input comes back
    EXPECT_EQ(store.state.active, store.state.inputs[3].key);  // D took the air meanwhile: it keeps it

    // Its key taken again meanwhile: it comes back under a new one.
    engine->inputList().removeInput(b);
    // The twin is a copy of A given B's key and pushed straight into the state, which makes the
    // key clash that undo meets.
    InputState twin = input(keys[0]);
    twin.key = b;
    twin.title = "T";
    store.state.inputs.push_back(twin);
    // The push bypassed the input list and the twin still carries A's number, so without
    // renumbering order() would report a wrong number.
    store.renumberInputs();
    engine->inputList().undoRemove();
    // B returns to the second place under a fresh key, while T, now last, keeps the key it took.
    EXPECT_EQ(order(), "ABCDT");
    EXPECT_EQ(store.state.inputs[4].key, b);
    EXPECT_NE(store.state.inputs[1].key, b);
    EXPECT_FALSE(store.state.inputs[1].key.empty());
}

TEST_F(InputList, UndoPutsTheInputBackWhereItWasOnAir)
{
    const auto keys = showOf("ABC");
    const std::string a = keys[0], b = keys[1], c = keys[2];
    const std::string mix = engine->inputList().addInput("Mix", {}, "M").key;
    store.state.active = b;
    store.state.preview = b;
    input(c).layers[3].input = b;
    input(mix).mix->preview = b;
    input(mix).mix->active = b;
    // B sits on three channels in three phases: fully on, going out and coming in. Undo treats on
    // and in as shown, but leaves a channel that was going out empty.
    store.state.overlays[0] = {.input = b, .lastInput = b, .phase = "on", .progress = 1};
    store.state.overlays[1] = {.input = b, .lastInput = b, .phase = "out", .progress = 0.5};
    store.state.overlays[2] = {.input = b, .lastInput = b, .phase = "in", .progress = 0.2};
    store.state.dynamic.input[1] = b;
    engine->overlays().togglePreviewOverlay(3, b);
    engine->inputList().removeInput(b);
    ASSERT_EQ(store.state.ui.closedInputs.size(), 1u);  // what the top bar's restore button names
    EXPECT_EQ(store.state.ui.closedInputs[0].title, "B");

    // Meanwhile A takes the preview and overlay 3: those stay A's.
    store.state.preview = a;
    // Channels count from 0 here, so 2 is the third overlay. It was vacated by the removal and is
    // occupied again before the undo.
    engine->overlays().overlayIn(2, a);
    engine->inputList().undoRemove();
    EXPECT_EQ(order(), "ABCM");
    EXPECT_TRUE(store.state.ui.closedInputs.empty());
    // Undo fills only what is still vacant: nothing took the programme, so B gets it back, while
    // the preview set to A above is not overwritten.
    EXPECT_EQ(store.state.active, b);
    EXPECT_EQ(store.state.preview, a);
    EXPECT_EQ(input(c).layers[3].input, b);
    EXPECT_EQ(input(mix).mix->preview, b);
    EXPECT_EQ(input(mix).mix->active, b);
    EXPECT_EQ(store.state.overlays[0].input, b);  // it comes in again with the channel's transition
    // Only off is ruled out, because the channel's own transition decides which phase it is in by
    // now.
    EXPECT_NE(store.state.overlays[0].phase, "off");
    EXPECT_FALSE(store.state.overlays[1].input);  // it was going out: it stays out
    EXPECT_EQ(store.state.overlays[1].lastInput, b);
    EXPECT_EQ(store.state.overlays[2].input, a);
    EXPECT_EQ(store.state.dynamic.input[1], b);
    EXPECT_EQ(engine->overlays().previewOverlays()[3], b);
    // The tally is computed here explicitly, so that the set read next reflects the restored show.
    engine->tally().computeTally();
    EXPECT_TRUE(engine->tally().programmeSet().contains(b));

    // Back under a new key: the references follow it.
    engine->inputList().removeInput(b);
    // The same clash as in the test above, this time with B on air and on an overlay, so that the
    // references have a changed key to follow.
    InputState twin = input(a);
    twin.key = b;
    twin.title = "T";
    store.state.inputs.push_back(twin);
    store.renumberInputs();
    engine->inputList().undoRemove();
    // The new key is not known beforehand, so it is read from the second place, where B stood.
    const std::string again = store.state.inputs[1].key;
    EXPECT_NE(again, b);
    EXPECT_EQ(store.state.active, again);
    EXPECT_EQ(store.state.overlays[0].input, again);
}

TEST_F(InputList, UndoGoesTenDeep)
{
    // Eleven inputs, one more than the undo list holds.
    showOf("ABCDEFGHIJK");
    // The front input goes each time, so A is removed first and K last, and each one is remembered
    // as having stood in the first place.
    for (int i = 0; i < 11; ++i)
        engine->inputList().removeInput(store.state.inputs[0].key);
    // The undo loop reads the first input after each step, which is meaningful only if the list
    // starts empty.
    ASSERT_TRUE(store.state.inputs.empty());
    std::string restored;
    for (int i = 0; i < 10; ++i) {
        engine->inputList().undoRemove();
        restored += store.state.inputs[0].title;  // each comes back to the front it left
    }
    EXPECT_EQ(restored, "KJIHGFEDCB");  // newest first; A fell off the list
    QSignalSpy changed(engine.get(), &Engine::inputsChanged);
    // The eleventh undo finds nothing left: the order stays as it was and no signal is sent.
    engine->inputList().undoRemove();
    EXPECT_EQ(order(), "BCDEFGHIJK");
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(InputList, VirtualCopiesShowTheSourceInput)
{
    const auto keys = showOf("C");
    const std::string camera = keys[0];
    // Audio and error belong to the source input and are not taken over by a copy, while the
    // colour adjustment is a setting and is.
    input(camera).hasAudio = true;
    input(camera).error = "No signal";
    input(camera).colourAdjust.red = 0.5;

    engine->inputList().duplicateInput(camera);
    // Taken as a value, not a reference, because the later duplicates and the removal change the
    // list while first is still being read.
    const InputState first = store.state.inputs.back();
    EXPECT_EQ(first.virtualOf, camera);
    EXPECT_EQ(first.title, "Virtual - C");
    EXPECT_EQ(first.number, 2);
    EXPECT_FALSE(first.hasAudio);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.colourAdjust.red, 0.5);
    EXPECT_NE(first.key, camera);

    // A copy of the copy shows the same source; the prefix does not repeat.
    engine->inputList().duplicateInput(first.key);
    // The copy refers to the camera itself and not to the first copy, so virtual inputs never form
    // a chain here.
    EXPECT_EQ(store.state.inputs.back().virtualOf, camera);
    EXPECT_EQ(store.state.inputs.back().title, "Virtual - C");

    // With its source gone, a copy keeps what it names and its own title.
    engine->inputList().removeInput(camera);
    // The camera's title can no longer be looked up, so the prefix goes before the copy's own
    // title: "Virtual - " and "Virtual - C" give "Virtual - Virtual - C". The link still holds the
    // removed camera's key.
    engine->inputList().duplicateInput(first.key);
    EXPECT_EQ(store.state.inputs.back().virtualOf, camera);
    EXPECT_EQ(store.state.inputs.back().title, "Virtual - Virtual - C");
}

TEST_F(InputList, MoveIsBoundedToTheList)
{
    // Positions count from 1 and C starts at 3. For position 2, C is taken out, leaving ABDE, and
    // put in second: ACBDE. Anything below 1 acts as 1 and anything above 5 as 5. INT_MIN is
    // included because subtracting 1 from it to get an index would overflow an int.
    const struct {
        int position;
        const char* order;
    } cases[] = {{1, "CABDE"}, {2, "ACBDE"}, {3, "ABCDE"},     {5, "ABDEC"},
                 {0, "CABDE"}, {-7, "CABDE"}, {INT_MIN, "CABDE"}, {99, "ABDEC"}, {INT_MAX, "ABDEC"}};
    for (const auto& c : cases) {
        const auto keys = showOf("ABCDE");
        QSignalSpy changed(engine.get(), &Engine::inputsChanged);
        engine->inputList().moveInput(keys[2], c.position);
        EXPECT_EQ(order(), c.order) << "to " << c.position;
        // Moving to 3, where C already stands, leaves the order alone but still sends the signal
        // once.
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_F(InputList, UnknownKeysChangeNothing)
{
    showOf("AB");
    const ProductionState before = store.state;
    // The revision is kept beside the copy of the state, because a write that stores equal values
    // would pass the comparison of states but could still count as a change.
    const auto revision = store.revision();
    QSignalSpy changed(engine.get(), &Engine::inputsChanged);
    engine->inputList().removeInput("nobody");
    engine->inputList().duplicateInput("nobody");
    engine->inputList().moveInput("nobody", 1);
    engine->inputList().replaceInput("nobody", "Video", {}, {}, {}, true);
    engine->inputList().undoRemove();  // nothing removed yet
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_TRUE(store.state == before);
}

TEST_F(InputList, ReplaceKeepsIdentityAndTheChosenSettings)
{
    start();
    store.settings.options.autoPlayWithTransition = true;
    const auto keys = showOf("AB");
    const std::string camera = keys[1];
    input(camera).type = "Camera";
    // The opposite of the setting above, so the value after the replacement shows which of the two
    // it came from.
    input(camera).autoPlay = false;
    input(camera).layers[2].input = keys[0];
    input(camera).colourCorrection.gain[0] = 0.5;
    input(camera).audio.volume = 42;
    // Creates the camera's source now, which is the first of the two creations counted below.
    engine->sources().syncSources();
    ASSERT_TRUE(fake(camera));

    InputSource clip;
    clip.path = "/media/clip.mp4";
    QSignalSpy changed(engine.get(), &Engine::inputsChanged);
    // No title is given, so it comes from the file name in the path. The final true keeps the
    // layers, colour correction and volume the input had.
    engine->inputList().replaceInput(camera, "Video", clip, {}, {}, true);
    EXPECT_EQ(changed.count(), 1);
    const InputState& video = input(camera);
    EXPECT_EQ(video.number, 2);
    EXPECT_EQ(video.type, "Video");
    EXPECT_EQ(video.title, "clip.mp4");
    EXPECT_EQ(video.layers[2].input, keys[0]);
    EXPECT_EQ(video.colourCorrection.gain[0], 0.5);
    EXPECT_EQ(video.audio.volume, 42);
    EXPECT_TRUE(video.autoPlay);  // from the settings, not the camera
    // No second sync is called for: the replacement itself destroys the old source and creates the
    // new one.
    EXPECT_EQ(fakeSourceLogs()[camera].created, 2);  // made anew at once
    EXPECT_EQ(fakeSourceLogs()[camera].destroyed, 1);

    // With false the kept settings go back to their defaults: the layer is empty and the volume is
    // 100 instead of 42. A title that is given wins over the file name.
    engine->inputList().replaceInput(camera, "Video", clip, "Plain", {}, false);
    EXPECT_EQ(input(camera).title, "Plain");
    EXPECT_FALSE(input(camera).layers[2].input);
    EXPECT_EQ(input(camera).audio.volume, 100);
}

TEST_F(InputList, InputTextsResolveByKeywordNumberKeyAndTitle)
{
    const auto keys = showOf("ABC");
    store.state.inputs[0].title = "Camera 1";
    // A title that reads like a keyword. As there is no fifth dynamic slot to match, the text
    // falls through to the titles.
    store.state.inputs[1].title = "dynamic5";
    store.state.inputs[2].title = "Presenter";
    store.state.preview = keys[0];
    store.state.active = keys[2];
    // Slots count from 0 in the state and from 1 in the text, so this one is named Dynamic2.
    store.state.dynamic.input[1] = keys[1];
    // Keywords and titles ignore case, and blanks around a text are dropped. 0 stands for the
    // preview and -1 for the programme, but only in that spelling: -1.0 finds nothing. Part of a
    // title is enough, as "pres" finds Presenter. The fallback to the preview is for an empty text
    // only, so "nobody" still finds nothing with the flag set.
    const struct {
        std::string text;
        bool previewWhenEmpty;
        int expected;  // index into keys, -1 for none
    } cases[] = {
        {" Dynamic2 ", false, 1}, {"DYNAMIC2", false, 1}, {"dynamic1", false, -1},  // empty slot
        {"dynamic5", false, 1},                                                  // a title, not a slot
        {"PREVIEW", false, 0},    {"0", false, 0},        {" 0\t", false, 0},    {"\t-1", false, 2},
        {"Output", false, 2},     {"active", false, 2},   {"-1.0", false, -1},   {"2", false, 1},
        {"3", false, 2},          {"4", false, -1},       {keys[2], false, 2},   {"camera 1", false, 0},
        {"pres", false, 2},       {"", false, -1},        {" \t", false, -1},    {"", true, 0},
        {"nobody", true, -1},
    };
    for (const auto& c : cases) {
        const InputState* found = engine->resolveInput(c.text, c.previewWhenEmpty);
        // A missing input is compared as the word "none", so a null result is never dereferenced
        // and a mismatch prints something readable.
        EXPECT_EQ(found ? found->key : "none", c.expected < 0 ? "none" : keys[std::size_t(c.expected)])
            << '"' << c.text << '"';
    }
    // With no preview set, both the fallback and the keyword give null instead of some other
    // input.
    store.state.preview.reset();
    EXPECT_EQ(engine->resolveInput("", true), nullptr);
    EXPECT_EQ(engine->resolveInput("preview", false), nullptr);
}

// The functions that manage inputs, through the dispatcher.
class InputFunctions : public InputList {
protected:
    std::string run(const std::string& function, const std::string& target = {}, const std::string& value = {})
    {
        // No caller is passed, which the engine takes as the main window's own call; the test of
        // calls from elsewhere passes one explicitly.
        return engine->execute(makeFunctionCall(function, target, value));
    }
};

TEST_F(InputFunctions, AddInputReadsTypeWordAndPath)
{
    // The word before the first bar picks the type, in any case, and the rest goes into the field
    // that type reads, hence the pointer to member. An unknown word gives a Video with the rest as
    // its path. A colour with no text becomes black, and a Video with no text has no path and
    // takes its type as title.
    const struct {
        const char* value;
        const char* type;
        const char* title;
        std::optional<std::string> InputSource::*field;
        const char* text;
    } cases[] = {
        {"colour|#FF0000", "Colour", "Colour #FF0000", &InputSource::colour, "#FF0000"},
        {"colour", "Colour", "Colour #000000", &InputSource::colour, "#000000"},
        {"COLOR|", "Colour", "Colour #000000", &InputSource::colour, "#000000"},
        {"web|https://example.org", "Browser", "https://example.org", &InputSource::path, "https://example.org"},
        {"stream|srt://host:9000", "Stream", "srt://host:9000", &InputSource::url, "srt://host:9000"},
        {"ndi|STUDIO (Cam 1)", "NDI", "STUDIO (Cam 1)", &InputSource::deviceLabel, "STUDIO (Cam 1)"},
        {"XYZ|/media/file.mov", "Video", "file.mov", &InputSource::path, "/media/file.mov"},
        {"VIDEO|/media/a|b.mp4", "Video", "a|b.mp4", &InputSource::path, "/media/a|b.mp4"},  // split at the first bar
        {" video|/media/c.mp4", "Video", "c.mp4", &InputSource::path, "/media/c.mp4"},      // not trimmed: unknown word
        {"image|/stills/logo.png", "Image", "logo.png", &InputSource::path, "/stills/logo.png"},
        {"", "Video", "Video", &InputSource::path, nullptr},
    };
    for (const auto& c : cases) {
        // Leaves one ordinary input and no blank placeholder, so the new input is appended and is
        // the last in the list.
        showOf("A");
        run("AddInput", "", c.value);
        ASSERT_EQ(store.state.inputs.size(), 2u) << c.value;
        const InputState& added = store.state.inputs.back();
        EXPECT_EQ(added.type, c.type) << c.value;
        EXPECT_EQ(added.title, c.title) << c.value;
        // A null text stands for a field that was never set, which differs from one holding an
        // empty string.
        EXPECT_EQ(added.source.*c.field, c.text ? std::optional<std::string>(c.text) : std::nullopt) << c.value;
    }
}

// What a call from another computer would have an input read is judged
// before anything changes: none of it in a private folder, whichever
// function names it (a title's relative picture beside the title's file).
TEST_F(InputFunctions, CallsFromElsewhereNameNoPrivateFile)
{
    const std::string home = freshFolder("private-calls").toStdString();
    // Because no folder name here starts with a dot, the row that points into the data folder can
    // be refused only for being the data folder.
    setDataFolderOverride(QString::fromStdString(home + "/data"));  // no dot in its path
    const std::vector<std::string> keys = showOf("LT");
    input(keys[0]).type = "List";
    input(keys[1]).type = "Title";
    input(keys[1]).source.path = home + "/show/lower.kavrtitle";
    input(keys[1]).gt = TitleState{.fields = {TitleField{.name = "Logo", .type = "Image"}}};
    const ProductionState before = store.state;
    const Caller lan{.origin = CallOrigin::Http, .peer = "10.77.0.2"};
    // The rows reach private folders in different spellings: as a file URL with a host, as a plain
    // path, through "..", behind a reader prefix and relative to a folder. All are to be refused
    // alike.
    const struct {
        const char* function;
        std::string input, value;
    } refused[] = {
        {"AddInput", "", "Browser|file://localhost" + home + "/.config/Kavren/seal.key"},
        {"AddInput", "", "Image|" + home + "/.cache/thumbnails/a.png"},
        {"AddInput", "", "Title|" + home + "/show/../.titles/lower.gtzip"},
        {"AddInput", "", "Stream|concat:" + home + "/.ssh/notes.txt"},
        {"AddInput", "", "Stream|../../.ssh/notes.txt"},  // the media reader opens it in the working folder
        {"ListAdd", "L", home + "/.ssh/notes.txt"},
        {"SetImage", "T", "file://" + home + "/.ssh/picture.png"},
        {"SetImage", "T", "../data/picture.png"},  // the data folder, beside the title's file
    };
    for (const auto& c : refused) {
        FunctionCall call = makeFunctionCall(c.function, c.input, c.value);
        // Names the title field that SetImage is to fill; the other functions carry it along.
        call.params["SelectedName"] = "Logo";
        try {
            engine->execute(call, lan);
            // Reached only if the call returned without throwing, that is, if it was not refused.
            ADD_FAILURE() << c.function << " " << c.value << " ran";
        } catch (const ApiError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("Forbidden: ")) << e.what();
        }
        // Compared after each row, so a call that changed something before being refused is
        // reported under its own name.
        EXPECT_TRUE(store.state == before) << c.function << " " << c.value << ": the show changed";
    }
    engine->execute(makeFunctionCall("AddInput", "", "Browser|file://" + home + "/show/lower.html"), lan);
    EXPECT_EQ(store.state.inputs.size(), 3u) << "a page in an ordinary folder";
    // The same file as in the refused ListAdd row, but without the network caller: the decision
    // rests on who calls as well as on the path.
    engine->execute(makeFunctionCall("ListAdd", "L", home + "/.ssh/notes.txt"));
    EXPECT_EQ(input(keys[0]).list->items.size(), 1u) << "the main window's own call";
    FunctionCall picture = makeFunctionCall("SetImage", "T", "pictures/logo.png");
    picture.params["SelectedName"] = "Logo";
    // Relative to the title in the show folder this stays in an ordinary folder, so the network
    // caller may set it. The path is stored as it was sent.
    engine->execute(picture, lan);
    EXPECT_EQ(input(keys[1]).gt->fields[0].value, "pictures/logo.png") << "a picture beside the title";
    // The override was not set through the fixture, so the test withdraws it itself.
    setDataFolderOverride({});
}

TEST_F(InputFunctions, AddInputFillsTheFirstFreePlaceholder)
{
    // The default show starts with two blank placeholders.
    ASSERT_EQ(store.state.inputs.size(), 2u);
    const std::string first = store.state.inputs[0].key;
    const std::string second = store.state.inputs[1].key;
    run("AddInput", "", "colour|#00FF00");
    // The count stays at two because the blank was turned into the colour in place.
    EXPECT_EQ(store.state.inputs.size(), 2u);
    EXPECT_EQ(input(first).type, "Colour");  // same key, same place
    EXPECT_EQ(input(first).number, 1);
    EXPECT_EQ(input(first).source.colour, "#00FF00");

    // A blank shown as a layer is in use; so is one that shows a layer, one
    // renamed, and one the operator added.
    input(first).layers[0].input = second;
    // The first input is no longer blank and the second is in use as its layer, so no placeholder
    // is free and the video is appended.
    run("AddInput", "", "video|/media/clip.mp4");
    ASSERT_EQ(store.state.inputs.size(), 3u);
    EXPECT_EQ(input(second).type, "Blank");
    EXPECT_EQ(store.state.inputs[2].type, "Video");

    const std::string renamed = engine->inputList().addInput("Blank", {}, {}).key;
    // An input added as Blank is marked as the operator's own. Clearing the mark leaves the
    // changed title as the one thing that keeps it from being filled.
    input(renamed).userBlank = false;
    input(renamed).title = "Spare";
    const std::string showsLayer = engine->inputList().addInput("Blank", {}, {}).key;
    input(showsLayer).userBlank = false;
    input(showsLayer).layers[1].input = first;
    run("AddInput", "", "blank");  // always a new one
    const std::string userBlank = store.state.inputs.back().key;
    EXPECT_TRUE(input(userBlank).userBlank);
    run("AddInput", "", "video");
    EXPECT_EQ(input(renamed).type, "Blank");
    EXPECT_EQ(input(showsLayer).type, "Blank");
    EXPECT_EQ(input(userBlank).type, "Blank");
    EXPECT_EQ(store.state.inputs.back().type, "Video");
    // Two from the default show, the first video, three blanks added since and the last video make
    // seven.
    EXPECT_EQ(store.state.inputs.size(), 7u);
}

TEST_F(InputFunctions, RenameRemoveMoveAndVirtualCopy)
{
    showOf("ABC");
    run("SetInputName", "A", "Camera 1");
    EXPECT_EQ(store.state.inputs[0].title, "Camera 1");
    // The input is found by the title it was just given, and an empty value is accepted as a
    // title.
    run("SetInputName", "Camera 1", "");
    EXPECT_EQ(store.state.inputs[0].title, "");

    // The target is the number 3, which is C, and the value is the new position 1.
    run("MoveInput", "3", "1");
    EXPECT_EQ(order(), "CB");  // the renamed input has no title
    EXPECT_EQ(store.state.inputs[1].title, "");
    // Values that fit no int, or are not numbers at all. Converting such a double to int directly
    // is undefined in C++, so the test makes sure that the list survives each one.
    for (const char* value : {"1e300", "inf", "nan", "", "-1e300"}) {
        run("MoveInput", "C", value);
        EXPECT_EQ(store.state.inputs.size(), 3u) << value;
    }
    EXPECT_EQ(store.state.inputs[0].title, "C");  // -1e300: to the front

    run("CreateVirtualInput", "B");
    EXPECT_EQ(store.state.inputs.back().title, "Virtual - B");

    run("RemoveInput", "B");
    EXPECT_EQ(store.state.inputs.size(), 3u);
    // Three inputs remained after B went. It returns to the third place, before its virtual copy
    // and not at the end.
    run("Undo");
    EXPECT_EQ(order(), "CBVirtual - B");  // back in its place
}

TEST_F(InputFunctions, ResetRemakesTheSourceAndReloadsATitle)
{
    start();
    const auto keys = showOf("AB");
    input(keys[1]).gt = TitleState{};
    // Lets the engine create both sources, so that the resets below make the second of each.
    settle();
    std::vector<std::string> reloaded;
    engine->hooks().titles.install(kTitleReload, [&](const std::string& key) { reloaded.push_back(key); });
    run("ResetInput", "A");
    run("ResetInput", "B");
    // The handler captures a local vector by reference, so it is taken out before that vector goes
    // out of scope.
    engine->hooks().titles.install(kTitleReload, nullptr);
    // Only B has a title state, so only B is reloaded; its source is remade all the same, as the
    // last check shows.
    EXPECT_EQ(reloaded, std::vector<std::string>{keys[1]});
    EXPECT_EQ(fakeSourceLogs()[keys[0]].created, 2);
    EXPECT_EQ(fakeSourceLogs()[keys[1]].created, 2);
}

TEST_F(InputFunctions, UnknownInputsFailAndChangeNothing)
{
    showOf("AB");
    const ProductionState before = store.state;
    // The value "1" would do as a name and as a position, so the failure comes from the target.
    // The targets are a number past the end, an unknown title and a dynamic slot that is empty.
    for (const char* function : {"SetInputName", "RemoveInput", "ResetInput", "MoveInput", "CreateVirtualInput"}) {
        for (const char* target : {"99", "nobody", "dynamic3"}) {
            EXPECT_EQ(failureOf(*engine, functionCall(function, target, "1")), "Input not found")
                << function << " " << target;
        }
    }
    EXPECT_TRUE(store.state == before);
}

}  // namespace
}  // namespace kvn::test
