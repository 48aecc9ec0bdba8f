// The stand-ins of the output and device names whose module this program
// lacks: a module's registration takes over, else the engine's own answers
// (audio plug-in switches, silence) and the "missing" texts.
#include "engine_fixture.h"
#include "function_test_calls.h"
#include "model/api_error.h"
#include "support/test_functions.h"

namespace kvn::test {
namespace {

class StandIns : public EngineFixture {
protected:
    std::string camera = addInput("Video", "Camera 1");

    Position position() { return input(camera).positionMain; }
    std::string run(const std::string& name, const std::string& value = {})
    {
        return failureOf(*engine, functionCall(name, camera, value));
    }
};

TEST_F(StandIns, AModulesRegistrationAnswersWithTheInputsKey)
{
    FunctionCall received;
    const auto receive = [&](const FunctionCall& call) { received = call; };
    const ScopedFunctions module({
        {.name = "StartRecording", .runCall = receive},
        {.name = "StopStreaming", .runCall = [](const FunctionCall&) { throw ApiError("Stream 2 is not set up"); }},
        {.name = "PTZMoveLeft", .runCall = receive},
    });
    EXPECT_EQ(engine->execute(functionCall("startrecording", "Camera 1")), "");
    EXPECT_EQ(received.function(), "StartRecording");  // the registration's spelling
    EXPECT_EQ(received.input(), camera);
    EXPECT_EQ(failureOf(*engine, functionCall("StopStreaming")), "Stream 2 is not set up");

    // A PTZ camera module that takes the move leaves the picture alone.
    input(camera).positionMain.zoom = 2;
    EXPECT_EQ(run("PTZMoveLeft", "1"), "");
    EXPECT_EQ(position().panX, 0);
}

// A listed name whose module this program lacks (StartRecording,
// SnapshotInput and BrowserNavigate here, where outputs/ and the browser are
// not linked) answers as the stand-ins do.
TEST_F(StandIns, NamesNoModuleTakesFailWithWhatIsMissingOrSucceedSilently)
{
    const std::pair<std::string, std::string> cases[] = {
        {"StartRecording", "Function not available: StartRecording"},
        {"SnapshotInput", "Function not available: SnapshotInput"},
        {"ScriptStart", "Function not available: ScriptStart"},
        {"KeyPress", "Function not available: KeyPress"},
        {"ZoomJoinMeeting", "Zoom Plugin for Kavren is not installed"},
        {"NDISelectSourceByName", "NDISelectSourceByName needs an NDI input (Input parameter or the Preview input)"},
        {"OMTSelectSourceByName", "OMTSelectSourceByName needs an OMT input (Input parameter or the Preview input)"},
        {"BrowserNavigate", "BrowserNavigate needs a Web Browser input"},
        {"SendKeys", "Function not available: SendKeys"},
        {"PTZMoveLeft", "Function not available: PTZMoveLeft"},
        {"VideoDelayStartRecording", ""},
        {"SaveVideoDelay", ""},
    };
    for (const auto& [name, failure] : cases)
        EXPECT_EQ(run(name), failure) << name;
    EXPECT_EQ(position(), Position{});
}

TEST_F(StandIns, NamesTheCatalogueDoesNotListBelongByWholeNameOrPrefix)
{
    const std::pair<std::string, std::string> cases[] = {
        {"StartStopPlayList", "Function not available: StartStopPlayList"},
        {"ZoomLeaveMeeting", "Zoom Plugin for Kavren is not installed"},
        {"ZoomManagerShowHide", "Zoom Plugin for Kavren is not installed"},
        {"Replay", "Function not available: Replay"},  // a prefix alone
        {"ReplayWhatever 1", "Function not available: ReplayWhatever 1"},
        {"DataSourceX", "Function not available: DataSourceX"},
        {"NDIx", "NDIx needs an NDI input (Input parameter or the Preview input)"},
        {"VideoDelayX", ""},
        {"PTZAnything", "Function not available: PTZAnything"},
        // Not the group's: a line break after a prefix, another letter case
        // of a name the catalogue does not know, near misses.
        {"Replay\nX", "Function not found: Replay\\x0AX"},
        {"Script\r", "Function not found: Script\\x0D"},
        {"replayfoo", "Function not found: replayfoo"},
        {"SetOutput9", "Function not found: SetOutput9"},
        {"Fullscreen2", "Function not found: Fullscreen2"},
        {"ZoomIn", "Function not found: ZoomIn"},
        // The modules' own unlisted names are theirs alone.
        {"SetOutput8", "Function not found: SetOutput8"},
        {"TransitionPanelShowHide", "Function not found: TransitionPanelShowHide"},
    };
    for (const auto& [name, failure] : cases)
        EXPECT_EQ(run(name), failure) << name;
}

TEST_F(StandIns, AModulesFamilyIsAskedBeforeTheStandIns)
{
    static std::vector<std::string> asked;  // the family outlives the test
    programContext().functions->addFamily([](const FunctionCall& call) {
        if (call.function().starts_with("ReplayTest"))
            asked.push_back(call.function() + " " + call.input());
        return call.function() == "ReplayTestTaken";
    });
    EXPECT_EQ(run("ReplayTestTaken"), "");
    EXPECT_EQ(run("ReplayTestOther"), "Function not available: ReplayTestOther");
    EXPECT_EQ(asked, (std::vector<std::string>{"ReplayTestTaken " + camera, "ReplayTestOther " + camera}));
}

TEST_F(StandIns, AudioPluginSwitchesCountFromOne)
{
    input(camera).audio.plugins = {PluginSlot{}, PluginSlot{}};
    const auto enabled = [&] {
        const auto& p = input(camera).audio.plugins;
        return std::pair(p[0].enabled, p[1].enabled);
    };
    EXPECT_EQ(run("AudioPluginOnOff", "3"), "");
    EXPECT_EQ(run("AudioPluginOnOff", "0"), "");
    EXPECT_EQ(enabled(), std::pair(true, true));
    run("AudioPluginOnOff", "2");
    EXPECT_EQ(enabled(), std::pair(true, false));
    run("AudioPluginOff");  // the first by default
    EXPECT_EQ(enabled(), std::pair(false, false));
    run("AudioPluginOn", "2");
    run("AudioPluginShow", "1");
    EXPECT_EQ(enabled(), std::pair(false, true));
    EXPECT_EQ(failureOf(*engine, functionCall("AudioPluginOn", "99")), "Input not found");
}

}  // namespace
}  // namespace kvn::test
