/*
 * Runs AudioInputSource against the null audio back end, so device names, channel counts and
 * disconnections can be tested without sound hardware. The fixture adds an eight-channel device to
 * the default list, and a helper starts a source on a label and keeps its reports. Tests then swap
 * the device list and call checkDevice() by hand until the newest report shows the change.
 */
#include "audio/audio_ring.h"
#include "model/input_state.h"
#include "platform/audio_backend.h"
#include "platform/null_audio.h"
#include "sources/capture/audio_input_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kvn {
namespace {

// An "All" input of a device, started, with its reports.
struct Started {
    // Declared before the source, so it is destroyed after it: the callback writes here for as
    // long as the source lives.
    std::vector<SourceInfo> infos;
    std::unique_ptr<AudioInputSource> source;

    explicit Started(const std::string& label)
    {
        InputState input;
        input.type = "AudioInput";
        input.source.audioDeviceLabel = label;
        input.source.audioChannels = "All";
        source = std::make_unique<AudioInputSource>(input);
        // Set before start(), so reports made while starting are kept. It captures this, so a
        // Started must stay where it was built.
        source->onInfo = [this](const SourceInfo& info) { infos.push_back(info); };
        source->start();
    }
};

class AudioInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(selectAudioBackend("null"));
        auto devices = defaultNullAudioDevices();
        devices.push_back({.name = "Eight", .channels = 8, .signal = NullSignal::ChannelMarks});
        setNullAudioDevices(devices);
    }
    void TearDown() override { setNullAudioDevices(defaultNullAudioDevices()); }
};

TEST_F(AudioInputTest, DeviceNameAndChannelSelection)
{
    InputState input;
    input.type = "AudioInput";
    AudioInputSource plain(input);
    EXPECT_EQ(plain.deviceName(), "default");
    EXPECT_EQ(plain.channelSelection(), "1 + 2");
    input.source.audioDeviceId = "Id Name";
    // The offset counts from zero and the label from one: 4 gives "5 + 6", and the unset offset
    // above gave "1 + 2".
    input.source.audioChannelOffset = 4;
    EXPECT_EQ(AudioInputSource(input).deviceName(), "Id Name");
    EXPECT_EQ(AudioInputSource(input).channelSelection(), "5 + 6");
    // The id is still set here, so this shows that the label wins over it.
    input.source.audioDeviceLabel = "Label Name";
    EXPECT_EQ(AudioInputSource(input).deviceName(), "Label Name");
}

TEST_F(AudioInputTest, AllTakesTheDeviceChannelsAndMissingDevicesAreHealed)
{
    Started started("Eight");
    auto& reports = started;
    auto& source = *started.source;
    ASSERT_FALSE(reports.infos.empty());
    EXPECT_EQ(reports.infos.back().audioChannels, 8);
    EXPECT_TRUE(reports.infos.back().clearError);
    EXPECT_EQ(source.audio->channels(), 8);

    setNullAudioDevices(defaultNullAudioDevices());
    // The device list the check reads may be up to 1.5 s old.
    for (int i = 0; i < 40 && reports.infos.back().error.value_or("").empty(); ++i) {
        // Up to 40 waits of 50 ms give 2 s, enough to outlast the old list.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.checkDevice();
    }
    EXPECT_EQ(reports.infos.back().error.value_or(""), "Audio device disconnected: Eight");
    // Without its device, "All" falls back to two channels, so the ring is still there to read.
    EXPECT_EQ(source.audio->channels(), 2);

    auto devices = defaultNullAudioDevices();
    devices.push_back({.name = "Eight", .channels = 8});
    setNullAudioDevices(devices);
    for (int i = 0; i < 40 && !reports.infos.back().clearError; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.checkDevice();
    }
    EXPECT_TRUE(reports.infos.back().clearError);
    EXPECT_EQ(reports.infos.back().audioChannels, 8);
}

TEST_F(AudioInputTest, AllOnAnAbsentDeviceStaysStereo)
{
    Started reports("Nowhere");
    // Must be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(reports.infos.empty());
    EXPECT_EQ(reports.infos.back().audioChannels, 2);
    EXPECT_FALSE(reports.infos.back().error.value_or("").empty());
}

}  // namespace
}  // namespace kvn
