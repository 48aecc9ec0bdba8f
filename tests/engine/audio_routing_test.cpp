// Output routing: which playback device each mix plays on, opened again only
// when its device or channels change.
#include "audio/audio_device_out.h"
#include "engine/engine_devices.h"
#include "audio/audio_engine.h"
#include "audio_fixture.h"

#include <algorithm>

namespace kvn::test {
namespace {

struct RecordedDevice final : AudioDeviceOut {
    // No real device is opened, so the flag is set by hand; the audio written is thrown away.
    RecordedDevice() { ok = true; }
    void write(const float*, int) override {}
};

class AudioRouting : public AudioFixture {
protected:
    void SetUp() override
    {
        // The base has to run first: it starts the engine whose audio engine gets the recording
        // opener below.
        AudioFixture::SetUp();
        engine->devices().audioEngine()->setDeviceOpener(
            [this](const std::string& device, const std::string& channels) {
                opened.push_back(device + "|" + channels);
                return std::make_shared<RecordedDevice>();
            });
    }

    void outputs(const std::function<void(AudioOutputs&)>& change)
    {
        // Cleared before the change, so the list holds only what this change opened; settle() then
        // lets the engine react to the new settings.
        opened.clear();
        store.patchSettings([&](AppSettings& s) { change(s.audioOutputs); });
        settle();
    }

    // The outputs that hold a device now.
    std::vector<std::string> playing()
    {
        // The status has one underrun entry for each output holding a device, so its keys serve as
        // the list of playing outputs.
        std::vector<std::string> keys;
        for (const auto& [key, underruns] : engine->devices().audioEngine()->status().deviceUnderruns)
            keys.push_back(key);
        return keys;
    }

    std::vector<std::string> opened;
};

TEST_F(AudioRouting, MasterAndHeadphonesOnTheSameChannelsShareNothing)
{
    outputs([](AudioOutputs& o) {
        o.master.device = o.headphones.device = "Desk";
        o.master.channels = o.headphones.channels = "1 + 2";
    });
    // Two outputs ask for the same device and channels, but it is opened once, and the headphones
    // hold it while the master goes without.
    EXPECT_EQ(opened, std::vector<std::string>{"Desk|1 + 2"});
    EXPECT_EQ(playing(), std::vector<std::string>{"headphones"});

    outputs([](AudioOutputs& o) { o.headphones.channels = "3 + 4"; });
    // Moving the headphones to 3 + 4 frees 1 + 2, so one change causes two openings: the master
    // gets the pair it was refused, and the headphones get their new one.
    EXPECT_EQ(opened, (std::vector<std::string>{"Desk|1 + 2", "Desk|3 + 4"}));
    EXPECT_EQ(playing(), (std::vector<std::string>{"headphones", "master"}));
}

TEST_F(AudioRouting, AnOutputIsOpenedAgainOnlyWhenItsDeviceOrChannelsChange)
{
    outputs([](AudioOutputs& o) {
        o.buses.B.device = "Desk";
        o.buses.B.channels = "5 + 6";
    });
    EXPECT_EQ(opened, std::vector<std::string>{"Desk|5 + 6"});

    outputs([](AudioOutputs& o) { o.buses.B.virtualCable = "Null Output"; });  // the cable only
    outputs([](AudioOutputs& o) { o.buses.B.virtualDevice = true; });
    EXPECT_TRUE(opened.empty());

    outputs([](AudioOutputs& o) { o.buses.B.device = "None"; });
    EXPECT_TRUE(opened.empty());  // closed, nothing opened
    const std::vector<std::string> after = playing();
    EXPECT_EQ(std::count(after.begin(), after.end(), "B"), 0);
    // The channels setting outlives the device "None", so choosing the desk again opens the same
    // pair 5 + 6.
    outputs([](AudioOutputs& o) { o.buses.B.device = "Desk"; });
    EXPECT_EQ(opened, std::vector<std::string>{"Desk|5 + 6"});
}

}  // namespace
}  // namespace kvn::test
