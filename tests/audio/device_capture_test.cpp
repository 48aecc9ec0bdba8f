// Capture objects on the Null back end: which device channels reach the
// input's ring for each channel selection, and the capture errors.
#include "audio/app_audio.h"
#include "audio/audio_device_in.h"
#include "audio/audio_ring.h"
#include "device_test_support.h"

#include <cmath>

namespace kvn::test {
namespace {

// The value channel c (0-based) of a marked device carries.
float mark(int c) { return float(c + 1) / 64.0f; }

// Adds devices with one, two and eight channels in which each channel holds its own constant
// value. A single captured frame therefore shows which device channel reached which side of the
// ring.
class CaptureTest : public NullDevicesTest {
protected:
    void SetUp() override
    {
        NullDevicesTest::SetUp();
        addDevices({
            {.name = "Mono Mic", .channels = 1, .signal = NullSignal::ChannelMarks},
            {.name = "Stereo Card", .channels = 2, .signal = NullSignal::ChannelMarks},
            {.name = "Eight In", .channels = 8, .signal = NullSignal::ChannelMarks},
        });
    }

    // The first frame the capture delivers into a ring of `ringChannels`.
    std::vector<float> firstFrame(const std::string& device, const std::string& selection, int ringChannels = 2)
    {
        auto ring = std::make_shared<AudioRing>(ringChannels, 4800);
        AudioDeviceIn in(device, selection, ring);
        EXPECT_TRUE(in.ok) << in.error;
        // Frames arrive some time after the open, so the ring is polled. Reading at once could
        // find it empty.
        EXPECT_TRUE(waitFor([&] { return ring->available() > 0; })) << device;
        // -1 is neither a mark nor silence, so a frame that was never filled cannot pass for a
        // channel that is expected to be 0.
        std::vector<float> frame(std::size_t(ringChannels), -1.0f);
        ring->read(frame.data(), 1);
        return frame;
    }
};

TEST_F(CaptureTest, ChannelSelectionsPickDeviceChannels)
{
    struct Case {
        const char* device;
        const char* selection;
        float left, right;
    };
    // "3 + 9" gives 3/64 and 4/64, since the second number is not used. "9" lies beyond the eight
    // channels and is silent, while "99999999999" is no usable number and falls back to the first
    // pair.
    const Case cases[] = {
        {"Eight In", "1 + 2", mark(0), mark(1)},
        {"Eight In", "3 + 9", mark(2), mark(3)},
        {"Eight In", "5", mark(4), mark(4)},
        {"Eight In", "0", mark(0), mark(0)},
        {"Eight In", "1", mark(0), mark(0)},
        {"Eight In", "", mark(0), mark(1)},
        {"Eight In", "8 + 9", mark(7), mark(7)},  // a missing second channel copies the first
        {"Eight In", "9", 0.0f, 0.0f},
        {"Eight In", "99999999999", mark(0), mark(1)},
        {"Mono Mic", "1 + 2", mark(0), mark(0)},
        {"Mono Mic", "3 + 4", mark(0), mark(0)},  // one channel feeds both sides, whatever the selection
        {"Stereo Card", "3 + 4", 0.0f, 0.0f},
        {"Stereo Card", "2 + 3", mark(1), mark(1)},
    };
    for (const Case& c : cases) {
        const std::vector<float> frame = firstFrame(c.device, c.selection);
        EXPECT_FLOAT_EQ(frame[0], c.left) << c.device << " \"" << c.selection << '"';
        EXPECT_FLOAT_EQ(frame[1], c.right) << c.device << " \"" << c.selection << '"';
    }
}

TEST_F(CaptureTest, AllKeepsAsManyChannelsAsTheRingHas)
{
    const std::vector<float> two = firstFrame("Eight In", "All", 2);
    EXPECT_FLOAT_EQ(two[0], mark(0));
    EXPECT_FLOAT_EQ(two[1], mark(1));
    // The ring is wider than the device here: channels 1 to 8 keep their places and the other
    // eight are filled with silence, not with copies.
    const std::vector<float> sixteen = firstFrame("Eight In", "All", 16);
    for (int c = 0; c < 16; ++c)
        EXPECT_FLOAT_EQ(sixteen[std::size_t(c)], c < 8 ? mark(c) : 0.0f) << "channel " << c + 1;
}

TEST_F(CaptureTest, DefaultNamesOpenTheDefaultDeviceAndOtherNamesMustMatchExactly)
{
    for (const char* name : {"", "default", "Default"}) {
        AudioDeviceIn in(name, "1 + 2", std::make_shared<AudioRing>(2, 4800));
        EXPECT_TRUE(in.ok) << '"' << name << "\": " << in.error;
    }
    // Matching respects case and trims nothing: "DEFAULT" is not taken as the default device, and
    // a trailing blank is enough to miss "Eight In".
    for (const char* name : {"DEFAULT", "eight in", "Eight In "}) {
        AudioDeviceIn in(name, "1 + 2", std::make_shared<AudioRing>(2, 4800));
        EXPECT_FALSE(in.ok);
        EXPECT_EQ(in.error, std::string("Audio device not found: ") + name);
    }
}

TEST_F(CaptureTest, VirtualAndAppAudioLabelsAreNotDeviceNames)
{
    AudioDeviceIn virtualIn("Kavren Audio In 3", "1 + 2", std::make_shared<AudioRing>(2, 4800));
    EXPECT_FALSE(virtualIn.ok);
    EXPECT_EQ(virtualIn.error, "Kavren Audio In 3 is only available on macOS");

    // Only the numbers 1 to 8 name virtual inputs. 9 is therefore looked up as an ordinary device,
    // which changes the error text.
    AudioDeviceIn notVirtual("Kavren Audio In 9", "1 + 2", std::make_shared<AudioRing>(2, 4800));
    EXPECT_EQ(notVirtual.error, "Audio device not found: Kavren Audio In 9");

    AudioDeviceIn app("App Audio: Player", "1 + 2", std::make_shared<AudioRing>(2, 4800));
    EXPECT_FALSE(app.ok);
    EXPECT_EQ(app.error, "App Audio is not available");
}

TEST_F(CaptureTest, AnOffRateDeviceDeliversAtItsOwnRate)
{
    addDevices({{.name = "Fast In", .ppm = 100000.0, .signal = NullSignal::Tone}});
    // Room for 96000 frames, four times the 24000 waited for below, so that neither ring is full
    // when the two counts are compared.
    auto fast = std::make_shared<AudioRing>(2, 96000);
    auto onTime = std::make_shared<AudioRing>(2, 96000);
    // The fast device is opened first, so the time the second open takes can only add to its lead.
    AudioDeviceIn a("Fast In", "1 + 2", fast);
    AudioDeviceIn b("Test Tone Input", "1 + 2", onTime);
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_TRUE(waitFor([&] { return onTime->available() >= 24000; }));
    // 10 % fast: clearly more frames, whatever the scheduling.
    EXPECT_GT(double(fast->available()), 1.04 * double(onTime->available()));
    std::vector<float> frames(2 * 4800);
    onTime->read(frames.data(), 4800);
    float peak = 0.0f;
    for (float v : frames)
        peak = std::max(peak, std::fabs(v));
    // -18 dBFS is 10^(-18/20), about 0.1259. The tolerance allows for samples that do not fall
    // exactly on the crest of the tone.
    EXPECT_NEAR(peak, 0.1259f, 0.002f);  // the test tone at −18 dBFS
}

TEST(CaptureWithoutBackendTest, EveryOpenFailsAndNothingIsListed)
{
    // The back end is chosen for the whole process, not per capture, so this choice stays in force
    // until another is made.
    ASSERT_TRUE(selectAudioBackend("none"));
    AudioDeviceIn in("", "1 + 2", std::make_shared<AudioRing>(2, 4800));
    EXPECT_FALSE(in.ok);
    EXPECT_EQ(in.error, "No audio backend");
    // Puts the Null back end back for tests that run later in this process. The checks above use
    // EXPECT, which carries on after a failure, so a failed one does not skip this line.
    ASSERT_TRUE(selectAudioBackend("null"));
}

}  // namespace
}  // namespace kvn::test
