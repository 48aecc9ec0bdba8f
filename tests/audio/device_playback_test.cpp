// Playback objects on the Null back end: channel placement, the fallback to
// channels 1 and 2, the backlog cut and underruns.
#include "audio/playback_device.h"
#include "audio/audio_ring.h"
#include "device_test_support.h"

namespace kvn::test {
namespace {

// Left, right, their mean 0.375 and silence are four different values that a float holds exactly,
// so one sample shows which signal reached a channel.
constexpr float kLeft = 0.25f;
constexpr float kRight = 0.5f;

class PlaybackTest : public NullDevicesTest {
protected:
    void SetUp() override
    {
        // The base class must come first: it selects the back end and resets the device set, which
        // would drop a device added earlier.
        NullDevicesTest::SetUp();
        addDevices({{.name = "Eight Out", .playback = true, .channels = 8}});
    }

    // A block the device played with the constant frame (kLeft, kRight).
    PlayedSound::Block playedBlock(const std::string& device, const std::string& selection)
    {
        // The device closes when this function returns, but the monitor keeps its blocks, so cases
        // that share a device add to the same list.
        PlaybackDevice out(device, selection);
        EXPECT_TRUE(out.ok) << out.error;
        const std::vector<float> frames = constantFrames(480);
        for (int i = 0; i < 10; ++i)
            out.write(frames.data(), 480);
        // Counted after the writes. The block at this index may have been filled while they were
        // still going on, so the next one is returned; the wait for three more blocks makes sure
        // it exists.
        const std::size_t before = played.count(device);
        EXPECT_TRUE(waitFor([&] { return played.count(device) > before + 2; }));
        return played.blocks(device).at(before + 1);
    }

    // Interleaved stereo with every frame alike, so it does not matter which part of the backlog
    // the device happens to be reading.
    static std::vector<float> constantFrames(int frames)
    {
        std::vector<float> v(std::size_t(frames) * 2);
        for (std::size_t i = 0; i < v.size(); i += 2) {
            v[i] = kLeft;
            v[i + 1] = kRight;
        }
        return v;
    }
};

TEST_F(PlaybackTest, ChannelSelectionsPlaceTheMixOnDeviceChannels)
{
    struct Case {
        const char* device;
        const char* selection;
        std::vector<float> frame;  // the device frame; its size is the channel count asked for
    };
    const float mono = (kLeft + kRight) / 2;
    // The device is opened with just enough channels to reach the selection: "3 + 4" gives 4 and
    // "7 + 8" gives 8, with silence on the unused ones. A number too large for an int falls back
    // to channels 1 and 2 as a plain stereo pair, without the mono sum.
    const Case cases[] = {
        {"Eight Out", "1 + 2", {kLeft, kRight}},
        {"Eight Out", "All", {kLeft, kRight}},
        {"Eight Out", "3", {0, 0, mono}},
        {"Eight Out", "3 + 4", {0, 0, kLeft, kRight}},
        {"Eight Out", "7 + 8", {0, 0, 0, 0, 0, 0, kLeft, kRight}},
        {"Null Output", "7 + 8", {kLeft, kRight}},  // two channels only: back to 1 and 2
        {"Null Output", "3", {mono, 0}},             // a single channel keeps its mono sum there
        {"Eight Out", "99999999999", {kLeft, kRight}},
    };
    for (const Case& c : cases) {
        const PlayedSound::Block block = playedBlock(c.device, c.selection);
        // Must be fatal: the loop below indexes the first frame by the expected channel count.
        ASSERT_EQ(block.channels, int(c.frame.size())) << c.device << " \"" << c.selection << '"';
        for (std::size_t ch = 0; ch < c.frame.size(); ++ch)
            EXPECT_FLOAT_EQ(block.samples[ch], c.frame[ch]) << c.device << " \"" << c.selection << "\" channel " << ch + 1;
    }
}

// A source ring whose frame i holds (i + 1, −(i + 1)).
std::unique_ptr<AudioRing> numberedRing(int frames)
{
    auto ring = std::make_unique<AudioRing>(2, 8000);
    std::vector<float> v(std::size_t(frames) * 2);
    // Counting from 1 keeps every frame distinct from silence, and the opposite signs would reveal
    // swapped channels.
    for (int i = 0; i < frames; ++i) {
        v[std::size_t(i) * 2] = float(i + 1);
        v[std::size_t(i) * 2 + 1] = -float(i + 1);
    }
    ring->write(v.data(), std::uint64_t(frames));
    return ring;
}

TEST_F(PlaybackTest, ABacklogBeyond90MsIsCutTo30MsBeforeReading)
{
    // 5000 frames at 48 kHz are about 104 ms, above the limit of 90 ms (4320 frames). The ring is
    // declared before the device that reads it through a plain pointer, so the device is destroyed
    // first.
    const auto ring = numberedRing(5000);
    PlaybackDevice out("Null Output", "1 + 2", ring.get());
    ASSERT_TRUE(out.ok);
    ASSERT_TRUE(waitFor([&] { return played.count("Null Output") > 0; }));
    const PlayedSound::Block first = played.blocks("Null Output").front();
    // 30 ms are 1440 frames, so 3560 are skipped and the first one played holds 3561.
    EXPECT_FLOAT_EQ(first.samples[0], float(5000 - 1440 + 1));
    EXPECT_FLOAT_EQ(first.samples[1], -float(5000 - 1440 + 1));
}

TEST_F(PlaybackTest, AShortRingPlaysWhatItHasThenSilenceAndCountsAnUnderrun)
{
    const auto ring = numberedRing(100);
    PlaybackDevice out("Null Output", "1 + 2", ring.get());
    ASSERT_TRUE(out.ok);
    ASSERT_TRUE(waitFor([&] { return played.count("Null Output") > 0; }));
    const PlayedSound::Block first = played.blocks("Null Output").front();
    // 480 samples are 240 stereo frames, more than the 100 in the ring, so the very first callback
    // comes up short.
    ASSERT_EQ(first.samples.size(), 480u);
    EXPECT_FLOAT_EQ(first.samples[99 * 2], 100.0f);
    for (std::size_t i = 100 * 2; i < first.samples.size(); ++i)
        ASSERT_EQ(first.samples[i], 0.0f) << "sample " << i;
    // At least one, because further callbacks may have run on the empty ring by now.
    EXPECT_GE(out.underruns.load(), 1);
}

TEST_F(PlaybackTest, OpenFailuresSayWhy)
{
    struct Case {
        const char* device;
        const char* error;
    };
    // Names are matched by exact case: "DEFAULT" is looked up as a device, while the three
    // spellings tried further down open the default output.
    const Case cases[] = {
        {"DEFAULT", "Audio device not found: DEFAULT"},
        {"Null Input", "Audio device not found: Null Input"},  // a capture device is no output
        {"None", "Audio device not found: None"},
    };
    for (const Case& c : cases) {
        PlaybackDevice out(c.device, "1 + 2");
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
        const float frame[2] = {1.0f, 1.0f};
        out.write(frame, 1);  // a failed device takes nothing
    }
    for (const char* name : {"", "default", "Default"})
        EXPECT_TRUE(PlaybackDevice(name, "1 + 2").ok) << '"' << name << '"';

    // Without a back end even the default device fails, with an error of its own. The "null" back
    // end is selected again before leaving.
    ASSERT_TRUE(selectAudioBackend("none"));
    PlaybackDevice none("default", "1 + 2");
    EXPECT_EQ(none.error, "No audio backend");
    ASSERT_TRUE(selectAudioBackend("null"));
}

}  // namespace
}  // namespace kvn::test
