// The state the servers read beside the GUI thread: each document of it is,
// byte for byte, what the writers make of the whole show at the same
// moment, whatever was done to the show since, and whatever the parts of
// the show its copy leaves out hold.
#include "app/function_catalog.h"
#include "remote/list_xml.h"
#include "remote/state_json.h"
#include "remote/state_snapshot.h"
#include "remote/state_xml.h"
#include "remote_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kvn::net {
namespace {

// The fixture with every part of the show the documents do not show set
// as a show in use has it: a copy that left out one the writers read
// would write that part's default.
ProductionState showInUse()
{
    ProductionState show = test::fixtureShow();
    show.presetName = "Evening";
    show.unsaved = true;
    show.transitionActive = true;
    show.transitionProgress = 0.4;
    show.tbar = 0.4;
    show.mergeOnTop = false;
    show.fadeLevel = 0.5;
    // Two entries, so that index 1 exists: the value stands in the second, where a copy that kept
    // just the first would lose it.
    show.overlaySettings.resize(2);
    show.overlaySettings[1].effect = "Wipe";
    show.playLists[0].items.push_back({.input = "1", .duration = 5000});
    show.ui.basic = true;
    show.ui.closedInputs.push_back(show.inputs[0]);
    show.streamingDestinations.resize(2);
    show.streamingDestinations[1].url = "rtmp://example/live";
    show.streamingProfile = "Night";
    show.dataSources.push_back({.id = "d1", .name = "Scores", .tables = {{.name = "T", .rows = {{"1", "2"}}}}});
    show.categoryNames[1] = "Crimson";
    show.fps = 50;
    show.renderMs = 3.5;
    show.droppedFrames = 7;
    show.ext = JsonValue(Json{{"deck", {{"pages", 3}}}});
    show.schedulerHeld = show.activatorsHeld = show.shortcutsHeld = true;
    return show;
}

// Finds the first input of this type and returns a reference into show.inputs, which holds until
// that vector grows, shrinks or is cleared. The edits below look the input up afresh for that
// reason.
InputState& inputOfType(ProductionState& show, const std::string& type)
{
    for (InputState& input : show.inputs)
        if (input.type == type)
            return input;
    // A reference has no null to return, so a fixture without this type ends the test with an
    // exception that names it.
    throw std::runtime_error("no " + type + " input in the fixture");
}

// Takes one show through a list of edits that add up, and after each compares a new snapshot with
// the writers called directly on the same data. Both sides use the same writers, so a change to
// their text passes here; what is tested is that the snapshot hands them the same input.
TEST(StateSnapshot, ItsDocumentsAreTheWritersOfTheWholeShowAfterEveryEdit)
{
    ProductionState show = showInUse();
    AppSettings settings = test::fixtureSettings();
    // Goes to the back of the shortcuts, where the later edit that clears showInWeb reaches it
    // with back().
    Shortcut web;
    web.fn = "Cut";
    web.title = "Take";
    web.colour = "#FF0000";
    settings.shortcuts.push_back(web);
    const XmlStateTime time = test::fixtureTime();
    std::vector<SaveFailure> failures;
    // The edits keep one digit for each input they add or remove: 12 digits become 13, then 12
    // again.
    std::string tally = "120000000000";
    const std::vector<FunctionInfo> functions{{"Cut", "Transition", "Cut now"}, {"Fade", "Transition", ""}};
    // One cache serves all the snapshots of this test, so text kept from before a List's items or
    // selection changed would show as a difference.
    const auto lists = std::make_shared<ListXmlCache>();

    // Captures by reference and so reads show, tally, settings and failures as they stand at the
    // call. The settings are copied into a new shared object each time, out of reach of later
    // edits.
    const auto same = [&](const std::string& what) {
        const auto state =
            StateSnapshot::of(show, tally, time.meters, failures,
                              {.settings = std::make_shared<const AppSettings>(settings),
                               .functions = std::make_shared<const std::vector<FunctionInfo>>(functions),
                               .lists = lists});
        // stateXml takes levels and failures from its time argument, while the snapshot got both
        // when it was made. The copy adds the failures and leaves `time` as it was.
        XmlStateTime whole = time;
        whole.saveFailures = failures;
        // The moment alone: its levels and failures are the snapshot's.
        EXPECT_EQ(state->xmlAt({time.epochMs, time.localTime}).join(), stateXml(show, settings, whole)) << what;
        EXPECT_EQ(state->inputsJson(), inputsJson(show, tally)) << what;
        EXPECT_EQ(state->titlesJson(), titlesJson(show)) << what;
        EXPECT_EQ(state->shortcutsJson(), shortcutsJson(settings)) << what;
        EXPECT_EQ(state->functionsJson(), functionsJson(functions)) << what;
        EXPECT_EQ(state->tally(), tally) << what;
    };
    same("the fixture");
    // With all levels at zero, a snapshot that lost the meters would still match; this shows that
    // they are not.
    ASSERT_NE(stateXml(show, settings, time).find("meterF2=\"0.1234568\""), std::string::npos)
        << "the fixture's levels show";

    const struct {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"an input added",
         [&] {
             InputState copy = inputOfType(show, "List");
             copy.key = "added-key";
             copy.number = int(show.inputs.size()) + 1;
             copy.title = "Added & <new>";
             show.inputs.push_back(copy);
             tally += "2";
         }},
        {"an input removed",
         [&] {
             show.inputs.erase(show.inputs.begin() + 1);
             // Numbers are positions counted from 1 and must close the gap: the input that was
             // third now stands at index 1 and becomes number 2.
             for (std::size_t i = 0; i < show.inputs.size(); ++i)
                 show.inputs[i].number = int(i) + 1;
             // Takes off the digit the edit before appended: "1200000000002" is "120000000000"
             // again.
             tally.pop_back();
         }},
        {"a title", [&] { show.inputs[0].title = "Caf\u00e9 \"1\""; }},
        {"a List item added", [&] { inputOfType(show, "List").list->items.push_back({.path = "/m/new <1>.mp4"}); }},
        {"a List item selected", [&] { inputOfType(show, "List").selectedIndex = 1; }},
        {"a title field", [&] { inputOfType(show, "Title").gt->fields.at(0).value = "Score 3 - 1"; }},
        {"a layer and a position",
         [&] {
             show.inputs[0].layers.resize(3);
             show.inputs[0].layers[2].input = show.inputs[1].key;
             show.inputs[0].positionMain.zoom = 0.5;
         }},
        {"an overlay on air", [&] { show.overlays[1].input = show.inputs[0].key; }},
        {"programme and preview",
         [&] {
             std::swap(show.preview, show.active);
             tally = "210000000000";
         }},
        {"the master and a bus",
         [&] {
             show.audio.master.volume = 37.5;
             show.audio.master.muted = true;
             show.audio.bus(AudioBusId::A).name = "Band";
         }},
        {"an input's sound",
         [&] {
             show.inputs[1].audio.volume = 12.5;
             show.inputs[1].audio.solo = true;
         }},
        {"the outputs",
         [&] {
             show.outputsStatus.recording = false;
             show.outputsStatus.streaming = {true, false, false, false, false};
         }},
        {"a transition", [&] { show.transitions.at(0).effect = "Merge"; }},
        {"fade to black", [&] { show.fadeToBlack = true; }},
        {"a dynamic value", [&] { show.dynamic.value[2] = "v & 3"; }},
        {"a save failure", [&] { failures.push_back({SavedDocument::LastPreset, "Unable to save /x: full"}); }},
        {"a bus device", [&] { settings.audioOutputs.buses.D.device = "Headset"; }},
        {"a web shortcut", [&] { settings.shortcuts.back().showInWeb = false; }},
        {"the preset", [&] { show.presetPath = "/shows/other <1>.kavr"; }},
        {"every input gone",
         [&] {
             // Must stay the last edit: those before it index inputs 0 and 1 and look up a List
             // and a Title.
             show.inputs.clear();
             tally.clear();
         }},
    };
    for (const auto& e : edits) {
        // Nothing is put back between rounds, so a failure may need the edits before it too, not
        // just the one it names.
        e.edit();
        same(e.what);
    }
}

}  // namespace
}  // namespace kvn::net
