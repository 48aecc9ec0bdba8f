// The MultiCorder, input recordings and the External output of a façade
// over a store of the test's own, and their pure rules.
#include "outputs/encoder/sink.h"
#include "app/external_renderers.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/streaming_settings.h"
#include "outputs/external_rules.h"
#include "outputs/multicorder_rules.h"
#include "outputs/outputs.h"
#include "outputs/nle/take.h"
#include "controller_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace kvn::test {

namespace {

// Sets only what names are matched by; sound, picture and bus fields keep the defaults of
// InputState, and a test that depends on them sets them itself.
InputState input(int number, const std::string& title, const std::string& key)
{
    InputState in;
    in.number = number;
    in.title = title;
    in.key = key;
    return in;
}

std::string fileName(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName().toStdString(); }

}  // namespace

// Each row gives a name as it may stand in the settings and what the classifier must make of it.
// Output names tolerate missing or doubled spaces: "Output1" and "Output  1" both display as
// "Output 1" and count as the programme, while the key keeps the spelling that was given.
TEST(MultiCorderRules, NamesClassify)
{
    const std::vector<InputState> inputs{input(2, "Cam A", "key-a"), input(3, "Output 9x", "key-o")};
    // Stands in for the lookup of inputs: the first input whose title, key or number equals the
    // text. That is why "2" and "key-a" both lead to Cam A, and why "Output 9" finds nothing
    // although an input is titled "Output 9x".
    const auto find = [&inputs](const std::string& text) -> const InputState* {
        for (const InputState& in : inputs)
            if (in.title == text || in.key == text || std::to_string(in.number) == text)
                return &in;
        return nullptr;
    };
    // The rows with `found` false leave the text fields null. The loop has to skip them before its
    // comparisons, because a string must not be compared with a null pointer.
    const struct {
        const char* name;
        bool found, output, programme;
        const char* view;
        const char* display;
        const char* source;
        const char* key;
    } cases[] = {
        {"Output", true, true, true, "Output 1", "Output", "Output", "Output"},
        {"Output 3", true, true, false, "Output 3", "Output 3", "Output 3", "Output 3"},
        {"Output  1", true, true, true, "Output 1", "Output 1", "Output 1", "Output  1"},
        {"Output1", true, true, true, "Output 1", "Output 1", "Output 1", "Output1"},
        {"Output 9", false},  // not an output name: an input, and there is none
        {"output 2", false},
        {"Cam A", true, false, false, "", "Cam A", "2 Cam A", "key-a"},
        {"2", true, false, false, "", "Cam A", "2 Cam A", "key-a"},
        {"key-o", true, false, false, "", "Output 9x", "3 Output 9x", "key-o"},
    };
    for (const auto& c : cases) {
        const auto got = classifyMultiCorderName(c.name, find);
        // An assertion and not an expectation: it ends the test on a mismatch, so `got` is not
        // read below when it holds nothing.
        ASSERT_EQ(got.has_value(), c.found) << c.name;
        if (!got)
            continue;
        EXPECT_EQ(got->isOutput, c.output) << c.name;
        EXPECT_EQ(got->programme, c.programme) << c.name;
        EXPECT_EQ(got->viewSource, c.view) << c.name;
        EXPECT_EQ(got->display, c.display) << c.name;
        EXPECT_EQ(got->source, c.source) << c.name;
        EXPECT_EQ(got->key, c.key) << c.name;
    }
}

// "Input" means the sound of the recorded source itself: the Master for an output, "ch:" plus the
// key for an input. "None" gives an empty tap for both, and a bus name passes through unchanged.
TEST(MultiCorderRules, AudioSourcesAndBuses)
{
    MultiCorderSource output;
    output.isOutput = true;
    MultiCorderSource cam;
    cam.key = "k1";
    EXPECT_EQ(multiCorderAudioSource("None", output), "");
    EXPECT_EQ(multiCorderAudioSource("None", cam), "");
    EXPECT_EQ(multiCorderAudioSource("Input", output), "Master");
    EXPECT_EQ(multiCorderAudioSource("Input", cam), "ch:k1");
    EXPECT_EQ(multiCorderAudioSource("BusB", cam), "BusB");

    std::vector<InputState> inputs{input(1, "a", "a"), input(2, "b", "b")};
    EXPECT_FALSE(anyInputOnBus(inputs, AudioBusId::C));
    // Input 2 is sent to C and input 1 is taken off the Master. The list of buses still opens with
    // the Master, and C joins it because one input feeds it.
    inputs[1].audio.buses.C = true;
    inputs[0].audio.buses.M = false;
    EXPECT_TRUE(anyInputOnBus(inputs, AudioBusId::C));
    EXPECT_FALSE(anyInputOnBus(inputs, AudioBusId::Master)) << "the master is not a bus";
    const std::vector<MultiCorderBus> buses = multiCorderBuses(inputs);
    ASSERT_EQ(buses.size(), 2u);
    EXPECT_EQ(buses[0].tap, "Master");
    EXPECT_EQ(buses[1].tap, "BusC");
    EXPECT_EQ(buses[1].display, "Bus C");
}

// Checks the choice between the streaming settings and the output's own ones. With `useStreaming`
// the size comes from the quality settings and the rate from the display; without it both come
// from the output itself.
TEST(ExternalRules, SizesRatesPortsAndSources)
{
    StreamingQualitySettings quality;
    // Odd sizes are rounded down to even ones: 853x481 becomes 852x480.
    quality.width = 853;
    quality.height = 481;
    ExternalOutput external;
    external.useStreaming = true;
    EXPECT_EQ(externalPictureSize(external, quality), (PictureSize{852, 480}));
    external.useStreaming = false;
    external.size = "640x360";
    EXPECT_EQ(externalPictureSize(external, quality), (PictureSize{640, 360}));
    // Text that is no size falls back to 1280x720.
    external.size = "wide";
    EXPECT_EQ(externalPictureSize(external, quality), (PictureSize{1280, 720}));
    external.frameRate = "PAL 25p";
    EXPECT_EQ(externalRate(external, "NTSC 29.97p"), (RateFraction{25, 1}));
    external.useStreaming = true;
    EXPECT_EQ(externalRate(external, "NTSC 29.97p"), (RateFraction{30000, 1001}));
    // Indexes count from 0: the port is 5000 plus the index, while the label of index 1 reads
    // "External 2". Index 0 has labels without a number.
    EXPECT_EQ(externalPort(0), 5000);
    EXPECT_EQ(externalPort(1), 5001);
    EXPECT_EQ(externalFeedLabel(0), "External Output");
    EXPECT_EQ(externalFeedLabel(1), "External 2");
    EXPECT_EQ(externalRendererLabel(0), "External");

    // "Output" in the external settings defers to the channels of the output slot with the same
    // index, here BusA. When both are empty the Master is used, and a bus named in the external
    // settings wins over the slot.
    AppSettings settings;
    settings.outputs.slots[1].audioChannels = "BusA";
    settings.external.outputs[1].audioChannels = "Output";
    EXPECT_EQ(externalOutputSource(settings, 1), "BusA");
    settings.external.outputs[1].audioChannels = "";
    settings.outputs.slots[1].audioChannels = "";
    EXPECT_EQ(externalOutputSource(settings, 1), "Master");
    settings.external.outputs[1].audioChannels = "BusB";
    EXPECT_EQ(externalOutputSource(settings, 1), "BusB");
}

// The services hold pointers to `captures`, `taps` and `store`, so `outputs` has to stay the last
// member: it is built after them and destroyed before them. The last two services are left empty;
// a test that needs a function runner builds an Outputs of its own.
class OutputsOfAShow : public testing::Test {
protected:
    OutputsOfAShow() : outputs(OutputsServices{&captures, &taps, &store, {}, {}})
    {
        // The folder is named here but not created. A start has to create it, and until then
        // `filesInFolder` counts 0.
        folder = dir.path().toStdString() + "/mc";
        store.settings.display.outputSize = "64x36";
        store.settings.display.frameRate = "PAL 25p";
        store.settings.multiCorder.folder = folder;
        store.settings.multiCorder.format = "MKV";
        store.settings.multiCorder.recordBuses = false;
        store.state.inputs = {input(1, "Cam A", "key-a"), input(2, "Cam B", "key-b")};
        // With video streaming off in all external outputs a start has nothing to carry; tests
        // switch on what they need.
        for (ExternalOutput& external : store.settings.external.outputs)
            external.videoStreaming = false;
    }
    // The registry is static and outlives the fixture, while a provider may hold references to
    // locals of the test body. Clearing it here, before `outputs` is destroyed, keeps such a
    // provider from being called later or from claiming a device in the next test.
    ~OutputsOfAShow() override { ExternalRendererRegistry::providers().clear(); }

    // Returns copies in the order of the session list, so a test can keep a result and compare it
    // with the state after a stop or restart.
    std::vector<Outputs::SessionInfo> ofKind(OutputKind kind) const
    {
        std::vector<Outputs::SessionInfo> out;
        for (const Outputs::SessionInfo& session : outputs.sessions())
            if (session.kind == kind)
                out.push_back(session);
        return out;
    }
    // Searches all lines the log holds at this moment, not only new ones. A check that a text is
    // absent therefore has to come before the step that logs it.
    bool logHas(const QString& text) const
    {
        return std::any_of(outputs.log().lines().begin(), outputs.log().lines().end(),
                           [&](const QString& line) { return line.contains(text); });
    }
    std::size_t filesInFolder() const { return QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(); }

    QTemporaryDir dir;
    std::string folder;
    NoCaptures captures;
    Taps taps;
    Store store;
    Outputs outputs;
};

// Follows one take from start to stop. "Nobody" matches neither an output nor an input and is
// skipped without failing the others. The remaining three names give a picture file and a WAV
// each, and the Master and Bus C add two more: 3 + 3 + 2 = 8.
TEST_F(OutputsOfAShow, MultiCorderTakeFilesLabelsAndFlags)
{
    store.settings.multiCorder.selected = {"Output 3", "Cam A", "Nobody", "Output"};
    store.settings.multiCorder.wavRecord = true;
    store.settings.multiCorder.recordBuses = true;
    store.state.inputs[1].audio.buses.C = true;
    outputs.startMultiCorder();
    outputs.startMultiCorder();  // running: nothing more
    const auto files = ofKind(OutputKind::MultiCorder);
    ASSERT_EQ(files.size(), 8u) << "three files, three WAV companions, Master and Bus C";
    // The number in a name is the session's index plus one, and a WAV companion uses up an index
    // of its own. The second picture file therefore has index 2 and is called "MultiCorder 3". The
    // files follow the order of the selection, with the buses last.
    const struct {
        const char* name;
        const char* source;
        const char* audio;
        const char* prefix;
        const char* extension;
    } expected[] = {
        {"MultiCorder 1", "Output 3", "Input", "Output 3 - ", ".mkv"},
        {"MultiCorder 1 (WAV)", "Output 3", "Input", "Output 3 - ", ".wav"},
        {"MultiCorder 3", "1 Cam A", "Input", "Cam A - ", ".mkv"},
        {"MultiCorder 3 (WAV)", "1 Cam A", "Input", "Cam A - ", ".wav"},
        {"MultiCorder 5", "Output", "Input", "Output - ", ".mkv"},
        {"MultiCorder 5 (WAV)", "Output", "Input", "Output - ", ".wav"},
        {"MultiCorder Master (WAV)", "Master", "Master", "Master - ", ".wav"},
        {"MultiCorder Bus C (WAV)", "Bus C", "BusC", "Bus C - ", ".wav"},
    };
    const std::string first = fileName(files[0].file);
    // "Output 3 - " has 11 characters and ".mkv" has 4; what lies between is the stamp the other
    // seven files must share.
    const std::string stamp = first.substr(11, first.size() - 11 - 4);  // between "Output 3 - " and ".mkv"
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].name, expected[i].name);
        EXPECT_EQ(files[i].index, int(i));
        EXPECT_EQ(files[i].source, expected[i].source) << expected[i].name;
        EXPECT_EQ(files[i].audio, expected[i].audio) << expected[i].name;
        EXPECT_EQ(fileName(files[i].file), expected[i].prefix + stamp + expected[i].extension) << "one stamp";
        // Picture files sit at 0, 2 and 4. Their companions at the odd places and the two bus
        // files from 6 on have no picture, so their resolution is a dash.
        EXPECT_EQ(files[i].resolution, i % 2 == 0 && i < 6 ? "64x36" : "-") << expected[i].name;
    }
    EXPECT_TRUE(logHas("MultiCorder 1: Output 3 \u2192 " + QString::fromStdString(files[0].file)));
    EXPECT_TRUE(store.state.outputsStatus.multiCorder);
    // Cam B is heard on Bus C, but that does not count as recording the input: it is not among the
    // selected ones.
    EXPECT_TRUE(outputs.multiCorder().recordsInput("key-a"));
    EXPECT_FALSE(outputs.multiCorder().recordsInput("key-b"));
    // The take lists its files in the order of the sessions, so 0 is Output 3, 2 is Cam A and 4 is
    // Output. Only the last of these counts as the programme.
    const auto& take = nle::currentTake();
    ASSERT_TRUE(take);
    ASSERT_EQ(take->files.size(), 8u);
    EXPECT_FALSE(take->files[0].isProgramOutput);
    EXPECT_TRUE(take->files[4].isProgramOutput);
    EXPECT_EQ(take->files[2].key, "key-a");

    outputs.stopMultiCorder();
    EXPECT_FALSE(store.state.outputsStatus.multiCorder);
    EXPECT_FALSE(outputs.multiCorder().recordsInput("key-a"));
    // Stopping turns the running take into the last one, with its eight files kept.
    ASSERT_TRUE(nle::lastTake());
    EXPECT_EQ(nle::lastTake()->files.size(), 8u);
}

// A refused start has to leave no file, no session and no open take behind. Buses are switched on
// here to show that they do not replace a selection: without a usable name there is nothing to
// start.
TEST_F(OutputsOfAShow, MultiCorderRefusalsLoseNothing)
{
    store.settings.multiCorder.recordBuses = true;
    EXPECT_EQ(errorOf([&] { outputs.startMultiCorder(); }), "No inputs selected for MultiCorder");
    store.settings.multiCorder.selected = {"Output 9", "Gone"};
    EXPECT_EQ(errorOf([&] { outputs.startMultiCorder(); }), "No inputs selected for MultiCorder");
    EXPECT_EQ(filesInFolder(), 0u);
    EXPECT_TRUE(outputs.sessions().empty());
    EXPECT_FALSE(nle::currentTake()) << "the take is discarded";

    // The selection still names nothing usable, yet the folder is what the error reports, so the
    // folder is tried before the names are resolved. Both messages end in a space because the path
    // they append is empty.
    store.settings.multiCorder.folder = "";
    store.settings.recording.folder = "";
    EXPECT_EQ(errorOf([&] { outputs.startMultiCorder(); }), "Unable to create the MultiCorder folder ");
    EXPECT_EQ(errorOf([&] { outputs.multiCorder().startInputRecording("key-a"); }),
              "Unable to create the recording folder ");
    store.settings.recording.folder = folder + "-rec";  // the fallback
    store.settings.multiCorder.selected = {"Cam A"};
    outputs.startMultiCorder();
    // Cam A and the Master: `recordBuses` is still on from the start of the test.
    ASSERT_EQ(ofKind(OutputKind::MultiCorder).size(), 2u);
    EXPECT_TRUE(ofKind(OutputKind::MultiCorder)[0].file.starts_with(folder + "-rec/Cam A - "));
}

// Titles become parts of file names, so characters that would lead out of the folder or are not
// allowed are replaced: "../x" turns into "..-x" and ":" into "-". The session's source keeps the
// title as the operator typed it.
TEST_F(OutputsOfAShow, TitlesBecomeCleanUniqueNames)
{
    store.state.inputs = {input(1, "../x", "k1"), input(2, ":", "k2"), input(3, "Twin", "k3"), input(4, "Twin", "k4")};
    store.settings.multiCorder.audio = "None";
    store.settings.multiCorder.wavRecord = true;  // no sound: no companions
    // Selected by key, because the title "Twin" cannot tell inputs 3 and 4 apart.
    store.settings.multiCorder.selected = {"k1", "k2", "k3", "k4"};
    outputs.startMultiCorder();
    const auto files = ofKind(OutputKind::MultiCorder);
    ASSERT_EQ(files.size(), 4u);
    // Here the stamp still carries its ".mkv". The second twin would get the same path, so the
    // extension is cut off and " 2.mkv" appended.
    const std::string stamp = fileName(files[2].file).substr(std::string("Twin - ").size());
    EXPECT_TRUE(fileName(files[0].file).starts_with("..-x - "));
    EXPECT_TRUE(files[0].file.starts_with(folder + "/")) << "stays in the folder";
    EXPECT_TRUE(fileName(files[1].file).starts_with("- - "));
    EXPECT_EQ(fileName(files[3].file), "Twin - " + stamp.substr(0, stamp.size() - 4) + " 2.mkv");
    EXPECT_EQ(files[0].audio, "None");

    outputs.multiCorder().startInputRecording("k1");
    outputs.multiCorder().startInputRecording("k1");
    const auto recordings = ofKind(OutputKind::InputRecording);
    ASSERT_EQ(recordings.size(), 1u) << "starting twice records once";
    EXPECT_EQ(recordings[0].name, "Input Recording 1");
    EXPECT_EQ(recordings[0].source, "1 ../x");
    EXPECT_EQ(recordings[0].audio, "None");
    EXPECT_TRUE(fileName(recordings[0].file).starts_with("..-x - "));
    EXPECT_TRUE(outputs.multiCorder().isInputRecording("k1"));
    EXPECT_EQ(errorOf([&] { outputs.multiCorder().startInputRecording("nobody"); }), "Input not found");
    // A key that is not being recorded changes nothing for the others, while the empty key below
    // stops the running recording without naming it.
    outputs.multiCorder().stopInputRecording("k2");
    EXPECT_TRUE(outputs.multiCorder().isInputRecording("k1"));
    outputs.multiCorder().stopInputRecording("");
    EXPECT_FALSE(outputs.multiCorder().isInputRecording("k1"));
    outputs.multiCorder().startInputRecording("k1");  // while the first file finishes
    // The stopped recording has left the list, so the new one takes index 0 again, but it must not
    // take the old path: that file may still be being closed.
    ASSERT_EQ(ofKind(OutputKind::InputRecording).size(), 1u);
    EXPECT_EQ(ofKind(OutputKind::InputRecording)[0].index, 0);
    EXPECT_NE(ofKind(OutputKind::InputRecording)[0].file, recordings[0].file)
        << "a finishing file is not written twice";
}

// An input counts as recorded only while a session writes its picture. The take has an MKV and its
// WAV companion; stopping the first leaves a session for Cam A that carries sound alone, and
// `recordsInput` has to turn false.
TEST_F(OutputsOfAShow, InputRecordingsOnlyCountWhilePicturesAreRecorded)
{
    store.settings.multiCorder.selected = {"Cam A"};
    store.settings.multiCorder.wavRecord = true;
    store.settings.multiCorder.audio = "BusB";
    outputs.startMultiCorder();
    ASSERT_EQ(ofKind(OutputKind::MultiCorder).size(), 2u);
    outputs.sessionList().stop(outputs.sessionList().find(ofKind(OutputKind::MultiCorder)[0].id));
    EXPECT_FALSE(outputs.multiCorder().recordsInput("key-a")) << "an audio-only file records no picture";
    // The recording started next takes the input's own sound, not the BusB chosen for the
    // MultiCorder.
    store.state.inputs[0].hasAudio = true;
    outputs.multiCorder().startInputRecording("key-a");
    EXPECT_TRUE(outputs.multiCorder().recordsInput("key-a"));
    EXPECT_EQ(ofKind(OutputKind::InputRecording)[0].audio, "Input");
}

// The fixture switched off everything an external output could feed. The start still succeeds,
// notes this in the log and sets the status flag, and a second stop is harmless.
TEST_F(OutputsOfAShow, ExternalWithoutCarriersCountsAsStarted)
{
    outputs.startExternal();
    EXPECT_TRUE(logHas("External: no tab plays anything ("));
    EXPECT_TRUE(outputs.external().on());
    EXPECT_TRUE(store.state.outputsStatus.external);
    outputs.stopExternal();
    outputs.stopExternal();
    EXPECT_FALSE(outputs.external().on());
    EXPECT_FALSE(store.state.outputsStatus.external);
}

// Goes through three ways an external start can end: a renderer fails and all is rolled back, a
// virtual camera fails alone, or it fails beside a running renderer. The last part uses a working
// function runner to see which cameras are started and stopped.
TEST_F(OutputsOfAShow, ExternalRenderersAndVirtualCameras)
{
    std::vector<std::string> calls;
    // Claims one device name and notes each call with the output's index. `calls` is held by
    // reference, so it has to outlive the starts and stops of this test.
    ExternalRendererRegistry::add({.name = "deck",
                                   .claims = [](const std::string& device) { return device == "Deck 1"; },
                                   .start =
                                       [&calls](int output, const ExternalOutput&, std::string&) {
                                           calls.push_back("start " + std::to_string(output));
                                           return true;
                                       },
                                   .stop = [&calls](int output) { calls.push_back("stop " + std::to_string(output)); }});
    auto& externals = store.settings.external.outputs;
    externals[0].renderer = true;
    externals[0].device = "Deck 1";
    externals[1].renderer = true;
    externals[1].device = "X";
    // No provider claims "X". Output 0 was started before output 1 failed, so the rollback has to
    // stop it, and the error uses the label that counts from 1.
    EXPECT_EQ(errorOf([&] { outputs.startExternal(); }), "External 2: device not available: X");
    EXPECT_EQ(calls, (std::vector<std::string>{"start 0", "stop 0"})) << "the first renderer is stopped again";
    EXPECT_FALSE(outputs.external().on());
    EXPECT_TRUE(outputs.sessions().empty());

    // No virtual cameras in this program yet: with nothing else running the start fails.
    externals[1].renderer = false;
    externals[0].renderer = false;
    // The fixture gives no function runner, so the request to start the camera cannot be carried
    // out. As nothing else is running, that error ends the start.
    externals[2].videoStreaming = true;
    EXPECT_EQ(errorOf([&] { outputs.startExternal(); }), "Function not available: StartVirtualCamera");
    EXPECT_FALSE(outputs.external().on());

    // With a renderer running, the camera's failure is only logged.
    externals[0].renderer = true;
    calls.clear();
    outputs.startExternal();
    EXPECT_TRUE(logHas("External: Function not available: StartVirtualCamera"));
    EXPECT_TRUE(logHas("External: Deck 1"));
    EXPECT_TRUE(outputs.external().on());

    // Cameras that start are stopped again; one the operator started stays.
    outputs.stopExternal();
    std::vector<std::string> functions;
    // A second façade over the same store, with a runner that accepts each call and notes its name
    // and value. The fixture's own one was stopped first because both write the same status flags.
    // `functions` is declared before `cameras` and so outlives it.
    Outputs cameras(OutputsServices{&captures, &taps, &store, {}, [&functions](const FunctionCall& call, std::string*) {
                                        functions.push_back(call.function() + " " + call.value());
                                        return true;
                                    }});
    externals[0].renderer = false;
    externals[1].videoStreaming = true;
    // Externals 1 and 2 both stream, but camera 2 is already on. Only index 2, called with the
    // value 3, has to be started.
    store.state.outputsStatus.virtualCameraOn = {false, true, false, false};
    cameras.startExternal();
    EXPECT_EQ(functions, (std::vector<std::string>{"StartVirtualCamera 3"}));
    cameras.stopExternal();
    // The second stop adds no call, and camera 2 is left out of both: only a camera this start
    // switched on is switched off again.
    cameras.stopExternal();
    EXPECT_EQ(functions, (std::vector<std::string>{"StartVirtualCamera 3", "StopVirtualCamera 3"}));
}

// Changes the source of an output slot under a running session and checks that the session moves
// to the new feed. A session that still waits for its first picture moves without a log line; a
// playing one logs the change.
TEST_F(OutputsOfAShow, RunningSessionsFollowTheirSources)
{
    // A small software codec without sound, written to a file in the temporary folder, so the
    // session needs neither a graphics encoder nor a server although its kind is Stream.
    enc::VideoSpec video;
    video.codec = "mjpeg";
    video.hardware = false;
    video.width = 64;
    video.height = 36;
    video.fpsNum = 25;
    enc::AudioSpec audio;
    audio.enabled = false;
    enc::SinkSpec sink;
    sink.url = dir.path().toStdString() + "/follow.mkv";
    enc::holdFileOf(sink, sink.url);
    sink.format = "matroska";
    const auto entry =
        outputs.sessionList().create(OutputKind::Stream, 0, "Stream 1", video, audio, {}, ViewKind{}, {sink});
    const auto captureOf = [this, &entry] { return outputs.sessionList().captureOf(*entry); };
    // The session watches the output, not an input: "Output 2" is slot index 1, whose source the
    // steps below change.
    entry->viewSource = "Output 2";
    entry->source = "Output";

    store.settings.outputs.slots[1].source = "Cam B";
    outputs.followSources();  // still waiting for its first picture: redirected silently
    EXPECT_FALSE(logHas("now plays"));
    std::int64_t frame = 0;
    // Feeds frames with rising numbers until the session has been tied to a capture. The assertion
    // matters: the checks below compare captures and mean nothing while it is "pending".
    ASSERT_TRUE(pumpFor([&] {
        outputs.pictures().onFrame(++frame, 25);
        return captureOf() != "pending";
    }));
    // The capture's name holds the key of Cam B, so the silent redirect did take effect.
    EXPECT_NE(captureOf().find(":key-b:"), std::string::npos) << captureOf();

    store.settings.display.frameRate = "PAL 50p";  // unrelated: nothing moves
    outputs.followSources();
    EXPECT_FALSE(logHas("now plays"));

    store.settings.outputs.slots[1].source = "Preview";
    outputs.followSources();
    EXPECT_TRUE(logHas("Stream 1: Output 2 now plays Preview"));
    EXPECT_EQ(entry->source, "Preview");
    EXPECT_EQ(captureOf().find(":key-b:"), std::string::npos);
    // The feed of Cam B may be gone or still listed; if it is listed, no session may remain
    // attached to it, or it would go on receiving pictures for nobody.
    for (const CaptureFeed& feed : outputs.pictures().feeds())
        if (feed.view.name == "key-b")
            EXPECT_TRUE(feed.consumers.empty()) << "the old feed lets the session go";
}

}  // namespace kvn::test
