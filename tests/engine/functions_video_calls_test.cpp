// The video call functions: the return feed a call input sends its guest,
// and the reconnect request to the call service.
#include "engine_fixture.h"
#include "model/api_error.h"

namespace kvn::test {
namespace {

class VideoCallFunctions : public EngineFixture {
protected:
    // Empty for an input that has no call settings yet; the reference reads the engine's current
    // record.
    std::optional<CallSource>& callOf(const std::string& key) { return input(key).source.call; }
};

TEST_F(VideoCallFunctions, ReturnSourcesAreChosenFromTheValue)
{
    const std::string key = addInput("VideoCall", "Guest");
    struct Case {
        const char* function;
        const char* value;
        const char* expected;
    };
    // Audio ignores case and the space in a bus name, accepts a beginning such as "head", and
    // falls back to Master, as for Bus H. Video goes by the digit: "output 27" gives Output 2,
    // while 7 is no output and gives Output 1. Text beginning with "none" means None for video
    // only.
    const Case cases[] = {
        {"VideoCallAudioSource", "Bus C", "Bus C"},      {"VideoCallAudioSource", "bus c", "Bus C"},
        {"VideoCallAudioSource", "BusG", "Bus G"},       {"VideoCallAudioSource", "Bus H", "Master"},
        {"VideoCallAudioSource", "bus", "Master"},       {"VideoCallAudioSource", "Headphones", "Headphones"},
        {"VideoCallAudioSource", "head", "Headphones"},  {"VideoCallAudioSource", "none", "Master"},
        {"VideoCallAudioSource", "", "Master"},          {"VideoCallVideoSource", "Output 3", "Output 3"},
        {"VideoCallVideoSource", "3", "Output 3"},       {"VideoCallVideoSource", "Output 7", "Output 1"},
        {"VideoCallVideoSource", "output 27", "Output 2"}, {"VideoCallVideoSource", "None", "None"},
        {"VideoCallVideoSource", "nonexistent", "None"},
    };
    for (const Case& c : cases) {
        // The cases share one input without a reset, so a fallback has to be written: "Output 7"
        // follows a case that left Output 3.
        engine->execute(makeFunctionCall(c.function, key, c.value));
        const CallSource& call = callOf(key).value();
        const bool audio = std::string_view(c.function) == "VideoCallAudioSource";
        EXPECT_EQ(audio ? call.audioSource : call.videoSource, c.expected) << c.function << " " << c.value;
    }
}

TEST_F(VideoCallFunctions, AnInputWithoutCallSettingsGetsTheDefaultRecord)
{
    const std::string key = addInput("Video", "Any type");
    // The record must be absent at first, or the call below would not show that it creates one.
    ASSERT_FALSE(callOf(key));
    engine->execute(makeFunctionCall("VideoCallAudioSource", key, "Bus B"));
    // Comparing with a default record changed in one member shows that the call left the other
    // members at their defaults.
    CallSource expected;
    expected.audioSource = "Bus B";
    EXPECT_EQ(callOf(key), expected);
    EXPECT_EQ(expected.videoSource, "Output 1");
    EXPECT_EQ(expected.bandwidth, "Default 720p 1200 Kbps");
    EXPECT_EQ(expected.guestKbps, 1500);
    EXPECT_THROW(engine->execute(makeFunctionCall("VideoCallVideoSource", "99", "2")), ApiError);
}

TEST_F(VideoCallFunctions, ReconnectGoesToTheCallServiceWhenItRuns)
{
    const std::string key = addInput("VideoCall", "Guest");
    // No service: nothing to do, and no input is looked for.
    EXPECT_EQ(engine->execute(makeFunctionCall("VideoCallConnect", "99")), "");

    std::vector<std::string> asked;
    // From here a service is present, so the input is resolved. Title and key lead to the same
    // input, and both function names, in whatever letter case, reach this one hook.
    engine->hooks().videoCallReconnect = [&](const InputState& input) { asked.push_back(input.key); };
    engine->execute(makeFunctionCall("VideoCallReconnect", "Guest"));
    engine->execute(makeFunctionCall("videocallconnect", key));
    EXPECT_EQ(asked, (std::vector<std::string>{key, key}));
    // Caught by hand so that the message can be checked too; ADD_FAILURE covers a call that does
    // not throw.
    try {
        engine->execute(makeFunctionCall("VideoCallConnect", "99"));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Input not found");
    }
}

}  // namespace
}  // namespace kvn::test
