// Virtual cables: taps of the engine played into playback devices.
#include "audio/playback_device.h"
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "device_test_support.h"
#include "model/audio_settings.h"

namespace kvn::test {
namespace {

// Stands in for the audio engine's tap list and logs what happens to it.
class TapLog : public AudioTapHost {
public:
    // The caller and the log share one tap, so a test can write into `engine.taps[0]` and have the
    // cable's device play it. The name is logged only after the tap is stored.
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        auto tap = std::make_shared<AudioTap>(name, channels);
        taps.push_back(tap);
        events.push_back("add " + name);
        return tap;
    }
    void removeTap(const std::shared_ptr<AudioTap>& tap) override
    {
        // Drops only this list's reference; whoever else holds the tap keeps it alive.
        std::erase(taps, tap);
        events.push_back("remove " + tap->source);
    }

    std::vector<std::shared_ptr<AudioTap>> taps;
    std::vector<std::string> events;
};

class VirtualCableTest : public NullDevicesTest {
protected:
    void SetUp() override
    {
        NullDevicesTest::SetUp();
        addDevices({{.name = "Cable In 1", .playback = true}, {.name = "Cable In 2", .playback = true}});
    }
    void TearDown() override
    {
        // Open cables outlast the apply call that made them and reach back into `engine` when they
        // close. They are therefore released while the engine and the null devices still exist,
        // before the base class's own teardown.
        releaseVirtualCables();
        NullDevicesTest::TearDown();
    }

    // Applies the current settings once and returns what that one call wrote to stderr, so a test
    // can demand a message as well as silence.
    std::string apply()
    {
        ::testing::internal::CaptureStderr();
        applyVirtualCables(engine, outputs);
        return ::testing::internal::GetCapturedStderr();
    }

    TapLog engine;
    AudioOutputs outputs;
};

TEST_F(VirtualCableTest, TheMasterCablePlaysTheMasterTap)
{
    outputs.master.virtualCable = "Cable In 1";
    EXPECT_EQ(apply(), "");
    ASSERT_EQ(engine.events, std::vector<std::string>{"add Master"});
    ASSERT_EQ(engine.taps.size(), 1u);
    EXPECT_EQ(engine.taps[0]->channels, 2);

    // The cable's device plays what the mix thread puts into the tap.
    const std::vector<float> frames(480 * 2, 0.5f);
    // The ring counts stereo frames, not samples: the 960 floats above are 480 frames.
    engine.taps[0]->ring.write(frames.data(), 480);
    // The device plays on its own time, so the test polls. Blocks without the written value may
    // come first, which is why all recorded blocks are searched.
    ASSERT_TRUE(waitFor([&] {
        for (const PlayedSound::Block& b : played.blocks("Cable In 1"))
            if (b.samples[0] == 0.5f)
                return true;
        return false;
    }));

    apply();  // the same settings again: nothing reopens
    EXPECT_EQ(engine.events, std::vector<std::string>{"add Master"});
}

TEST_F(VirtualCableTest, AnotherDeviceClosesTheOldCableBeforeItsTapIsReplaced)
{
    outputs.buses.B.virtualCable = "Cable In 1";
    apply();
    outputs.buses.B.virtualCable = "Cable In 2";
    apply();
    // Both taps are named BusB, so only the order of events tells them apart: the remove has to
    // stand between the two adds.
    EXPECT_EQ(engine.events, (std::vector<std::string>{"add BusB", "remove BusB", "add BusB"}));
    outputs.buses.B.virtualCable = "None";
    apply();
    EXPECT_TRUE(engine.taps.empty());
}

TEST_F(VirtualCableTest, AMissingDeviceWritesOneLineUntilTheSettingChanges)
{
    outputs.buses.G.virtualCable = "Missing Cable";
    EXPECT_EQ(apply(), "Kavren: virtual cable Missing Cable: Audio device not found: Missing Cable\n");
    EXPECT_TRUE(engine.taps.empty());
    EXPECT_EQ(apply(), "");
    // Clearing the setting also forgets the failure, so the same missing name is reported afresh
    // below.
    outputs.buses.G.virtualCable = "";
    apply();
    outputs.buses.G.virtualCable = "Missing Cable";
    EXPECT_EQ(apply(), "Kavren: virtual cable Missing Cable: Audio device not found: Missing Cable\n");
}

TEST_F(VirtualCableTest, EveryBusHasItsSlotAndTheHeadphonesHaveNone)
{
    outputs.headphones.virtualCable = "Cable In 1";
    outputs.master.virtualCable = "Cable In 1";
    // All seven buses name the same device and still get one tap each: with the master that makes
    // eight adds, and the headphones setting adds none.
    for (int i = 0; i < 7; ++i)
        outputs.buses.bus(i).virtualCable = "Cable In 2";
    apply();
    EXPECT_EQ(engine.events, (std::vector<std::string>{"add Master", "add BusA", "add BusB", "add BusC", "add BusD",
                                                       "add BusE", "add BusF", "add BusG"}));
    releaseVirtualCables();
    EXPECT_TRUE(engine.taps.empty());
}

}  // namespace
}  // namespace kvn::test
