// The Video Delay recording switch through the named functions: which
// input a call finds (by key only, else the first Video Delay input) and
// the delayRecording flag it writes.
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/store.h"

#include <gtest/gtest.h>

namespace kvn {

void kvn_module_init_videodelay(const ModuleContext& context);

namespace {

class VideoDelaySwitch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool once = [] {
            kvn_module_init_videodelay(programContext());
            return true;
        }();
        (void)once;
    }
    VideoDelaySwitch()
    {
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
    }
    std::string add(const std::string& type)
    {
        return engine->inputList().addInput(type, InputSource{}, {}, {}).key;
    }
    std::string run(const std::string& function, const std::string& input = {})
    {
        try {
            engine->execute(makeFunctionCall(function, input));
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // The input's delayRecording: "absent", "true" or "false".
    std::string recording(const std::string& key)
    {
        const InputState* input = store.inputByKey(key);
        if (!input || !input->source.params)
            return "absent";
        const Json& params = input->source.params->get();
        return params.contains("delayRecording") ? params["delayRecording"].dump() : "absent";
    }
    Store store;
    std::unique_ptr<Engine> engine;
};

TEST_F(VideoDelaySwitch, FindsTheInputByKeyOrTheFirstVideoDelay)
{
    EXPECT_EQ(run("VideoDelayStopRecording"), "Video Delay input not found");
    const std::string colour = add("Colour");
    const std::string first = add("VideoDelay");
    const std::string second = add("VideoDelay");
    EXPECT_EQ(run("VideoDelayStopRecording", colour), "Video Delay input not found");

    EXPECT_EQ(run("VideoDelayStopRecording", second), "");
    EXPECT_EQ(recording(second), "false");
    EXPECT_EQ(recording(first), "absent");
    // "3" is the number of the second Video Delay, not a key: the first is meant.
    EXPECT_EQ(run("VideoDelayStopRecording", "3"), "");
    EXPECT_EQ(recording(first), "false");
    EXPECT_EQ(recording(second), "false");

    EXPECT_EQ(run("VideoDelayStartStopRecording", first), "");
    EXPECT_EQ(recording(first), "true");
    EXPECT_EQ(run("VideoDelayStartStopRecording", first), "");
    EXPECT_EQ(recording(first), "false");
    EXPECT_EQ(run("VideoDelayStartRecording", second), "");
    EXPECT_EQ(recording(second), "true");
}

TEST_F(VideoDelaySwitch, ToggleFromAbsentStops)
{
    const std::string delay = add("VideoDelay");
    EXPECT_EQ(run("VideoDelayStartStopRecording", delay), "");  // absent counts as recording
    EXPECT_EQ(recording(delay), "false");
}

}  // namespace
}  // namespace kvn
