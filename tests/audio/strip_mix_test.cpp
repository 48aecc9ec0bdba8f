// One input's way through the mixer, watched through the taps and meters
// with no sound card: rings fed by generators, blocks mixed one by one.
#include "mix_fixture.h"
#include "wav_file.h"

#include "audio/audio_plugin.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kvn {
using test::Generator;
using test::MixRig;

// Each test builds its own MixRig, adds strips fed by constants or a tone, calls apply() to put
// the configuration in force, and then mixes a chosen number of 480-frame blocks with run(). Taps
// are added before the blocks they are to watch, and draining one empties it, so the next drain
// starts at the following block. A new strip fades in over its first block, which is why most
// checks read just the tail of what was drained. Later edits to strips or buses are followed by
// another apply(), while setListen() and setDuck() act on the engine directly.
TEST(StripMix, AGeneratorToneReachesTheMasterTapAtTheFaderLaw)
{
    for (const double volume : {100.0, 75.0, 50.0, 20.0}) {
        MixRig rig;
        rig.addStrip("tone", rig.generator().ring).audio.volume = volume;
        rig.apply();
        auto master = rig.engine.addTap("Master", 2);
        rig.run(50);

        const std::string path = (test::homeFolder() + QString("/master-%1.wav").arg(volume)).toStdString();
        ASSERT_TRUE(test::writeWav(path, test::drain(*master)));
        const test::Stereo written = test::readWav(path);
        ASSERT_EQ(written.frames(), 50u * 480u);
        // After the first block's fade-in: the tone at (v/100)^4.
        const test::Stereo steady = test::tail(written, 40 * 480);
        // The fader law is a fourth power: volume 50 gives 0.5^4 = 0.0625 and volume 20 gives
        // 0.0016. The tolerances below scale with the gain, so a quiet setting is held to the same
        // relative accuracy as a loud one.
        const double gain = std::pow(volume / 100.0, 4);
        EXPECT_NEAR(test::rmsOf(steady.left), 0.5 / std::sqrt(2.0) * gain, 1e-4 * gain) << volume;
        EXPECT_NEAR(test::peakOf(steady.right), 0.5 * gain, 1e-3 * gain) << volume;
        // The meter holds the larger of its decayed value and the block's peak, so a steady tone
        // reads as its own peak. Even at volume 20 that is 0.0008, well above the meter's floor.
        EXPECT_NEAR(rig.engine.meters("tone")->outputPeak[0].load(), 0.5 * gain, 1e-3 * gain);
    }
}

TEST(StripMix, ANewStripFadesInOverItsFirstBlockAndMuteRampsOnlyItsSends)
{
    MixRig rig;
    rig.addConstant("in", {0.5f, 0.5f});
    rig.apply();
    auto post = rig.engine.addTap("ch:in", 2);
    auto master = rig.engine.addTap("Master", 2);
    rig.run(3);
    // The fade is linear over the block and starts at zero: frame 240 is at 0.25, and full level
    // is first reached at frame 480, the start of the second block.
    const test::Stereo first = test::drain(*post);
    for (int i = 0; i < 480; i += 60)
        EXPECT_FLOAT_EQ(first.left[std::size_t(i)], 0.5f * float(i) / 480.0f) << i;
    EXPECT_FLOAT_EQ(first.left[480], 0.5f);
    test::drain(*master);

    rig.strip("in").audio.muted = true;
    rig.apply();
    rig.run(2);
    // The master tap was emptied before the mute, so frame 0 here is the first muted frame. The
    // send runs from 0.5 down through 0.25 at frame 240 and is silent from frame 480 on.
    const test::Stereo muted = test::drain(*master);
    EXPECT_FLOAT_EQ(muted.left[0], 0.5f);
    EXPECT_FLOAT_EQ(muted.left[240], 0.25f);
    EXPECT_EQ(test::peak(muted.left, 480, 960), 0.0);
    // Post-fader sound and the output meter carry on.
    EXPECT_FLOAT_EQ(test::drain(*post).right[700], 0.5f);
    EXPECT_FLOAT_EQ(rig.engine.meters("in")->outputPeak[1].load(), 0.5f);
}

TEST(StripMix, ChannelsOfTheRingReachTheStripAndItsMeters)
{
    // Channel c carries 0.01 × (c + 1).
    for (const int channels : {0, 1, 2, 3, 8, 70}) {
        MixRig rig;
        Generator& in = rig.generator(channels);
        // The count is read back from the ring, since the expectations below depend on the
        // channels it really has and not on the number asked for.
        const int n = in.ring->channels();
        for (int c = 0; c < n; ++c)
            in.constants.push_back(0.01f * float(c + 1));
        rig.addStrip("in", in.ring);
        rig.apply();
        auto post = rig.engine.addTap("ch:in", 2);
        rig.run(3);
        const test::Stereo out = test::tail(test::drain(*post), 480);
        EXPECT_FLOAT_EQ(out.left[100], 0.01f) << channels;
        EXPECT_FLOAT_EQ(out.right[100], n == 1 ? 0.01f : 0.02f) << channels;  // mono: both sides alike

        const auto meters = rig.engine.meters("in");
        // The meters cover 64 channels, so a ring of 70 is checked up to index 63, which carries
        // 0.64. Reading further would run past the array.
        for (int c = 2; c < std::min(n, 64); ++c)
            EXPECT_FLOAT_EQ(meters->channelPeaks[std::size_t(c)][0].load(), 0.01f * float(c + 1)) << channels << c;
        if (n < 64) {  // the first channel the ring does not have stays at 0
            // For a mono ring the check starts at slot 2, leaving slot 1 out; with 8 channels it
            // looks at slot 8.
            EXPECT_EQ(meters->channelPeaks[std::size_t(std::max(n, 2))][1].load(), 0.0f) << channels;
        }
        EXPECT_EQ(in.ring->available(), 0u) << channels;  // every channel was read
    }
}

TEST(StripMix, ChannelModesGainsAndBalance)
{
    struct Case {
        const char* what;
        std::function<void(InputAudio&)> set;
        float left, right;  // of an input 0.3 left, 0.7 right
    };
    // 24 dB is a factor of about 15.85 and -60 dB a factor of 0.001. These are the two ends at
    // which the strip's gain is held.
    const float db24 = std::pow(10.0f, 24.0f / 20.0f);
    const float dbMinus60 = std::pow(10.0f, -60.0f / 20.0f);
    // Out-of-range values are clamped, not rejected: balance 3 acts as 1. The negative volume
    // matters because an even power would hide the sign: (-0.5)^4 is 0.0625, so an unclamped -50
    // would sound like 50 instead of silence.
    const Case cases[] = {
        {"All", [](InputAudio&) {}, 0.3f, 0.7f},
        {"unknown mode", [](InputAudio& a) { a.channelMode = "Sideways"; }, 0.3f, 0.7f},
        {"Left", [](InputAudio& a) { a.channelMode = "Left"; }, 0.3f, 0.3f},
        {"Right", [](InputAudio& a) { a.channelMode = "Right"; }, 0.7f, 0.7f},
        {"SeparateMono, channel 2 at 0",
         [](InputAudio& a) {
             a.channelMode = "SeparateMono";
             a.volumeChannel2 = 0;
         },
         0.3f, 0.3f},
        {"SeparateMono, both at 50",
         [](InputAudio& a) {
             // This mode sums both channels onto both sides, each with its own fader: 0.3 × 0.0625
             // + 0.7 × 0.0625 = 0.0625.
             a.channelMode = "SeparateMono";
             a.volumeChannel1 = a.volumeChannel2 = 50;
         },
         0.0625f, 0.0625f},
        {"gain 30 dB acts as 24", [](InputAudio& a) { a.gainDb = 30; }, 0.3f * db24, 0.7f * db24},
        {"gain -80 dB acts as -60", [](InputAudio& a) { a.gainDb = -80; }, 0.3f * dbMinus60, 0.7f * dbMinus60},
        {"pad", [](InputAudio& a) { a.pad20 = true; }, 0.03f, 0.07f},
        {"channel trims",
         [](InputAudio& a) {
             // The trims are in dB per channel, a factor of 0.1 on the left and 10 on the right.
             // The right side reaches 7.0, so levels above full scale must arrive at the master
             // tap unclipped.
             a.gainChannel1 = -20;
             a.gainChannel2 = 20;
         },
         0.03f, 7.0f},
        {"channel mixer", [](InputAudio& a) { a.channelMixer = {50}; }, 0.3f * 0.0625f, 0.7f},
        {"matrix of one row is ignored", [](InputAudio& a) { a.matrix = {{0, 1}}; }, 0.3f, 0.7f},
        {"matrix swaps", [](InputAudio& a) { a.matrix = {{0, 1}, {1, 0}}; }, 0.7f, 0.3f},
        {"balance 0.5", [](InputAudio& a) { a.balance = 0.5; }, 0.15f, 0.7f},
        {"balance -1", [](InputAudio& a) { a.balance = -1; }, 0.3f, 0.0f},
        {"balance beyond the right", [](InputAudio& a) { a.balance = 3; }, 0.0f, 0.7f},
        {"negative volume", [](InputAudio& a) { a.volume = -50; }, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        MixRig rig;
        // The case edits the strip before apply(), so the first mixed block already uses the
        // setting.
        c.set(rig.addConstant("in", {0.3f, 0.7f}).audio);
        rig.apply();
        auto master = rig.engine.addTap("Master", 2);
        rig.run(3);
        const test::Stereo out = test::tail(test::drain(*master), 480);
        // The tolerance is 1e-5 up to full scale and grows with the level above it, because float
        // rounding does too: about 1.1e-4 for the 11.1 of the 24 dB case.
        EXPECT_NEAR(out.left[200], c.left, 1e-5 * std::max(1.0f, c.left)) << c.what;
        EXPECT_NEAR(out.right[200], c.right, 1e-5 * std::max(1.0f, c.right)) << c.what;
    }
}

TEST(StripMix, AMatrixFeedsEveryBusFromItsOwnPair)
{
    MixRig rig;
    InputAudio& a = rig.addConstant("in", {0.3f, 0.7f}).audio;
    a.buses.B = true;
    // Rows: master = swapped, headphones pair silent, bus A (rows 4, 5) silent, bus B (rows 6, 7) left only.
    a.matrix = {{0, 1}, {1, 0}, {}, {}, {}, {}, {1, 0}, {1, 0}};
    // A bus is mixed when it is marked as used here and the strip also sends to it; bus B has
    // index 2.
    rig.config.buses[2].used = true;
    rig.apply();
    auto master = rig.engine.addTap("Master", 2);
    auto busB = rig.engine.addTap("BusB", 2);
    rig.run(3);
    // A row is an output side and its entries weigh the input channels. Row 0 is {0, 1}, so the
    // master's left is 0 × 0.3 + 1 × 0.7 = 0.7.
    const test::Stereo m = test::tail(test::drain(*master), 480);
    const test::Stereo b = test::tail(test::drain(*busB), 480);
    EXPECT_FLOAT_EQ(m.left[10], 0.7f);
    EXPECT_FLOAT_EQ(m.right[10], 0.3f);
    EXPECT_FLOAT_EQ(b.left[10], 0.3f);
    EXPECT_FLOAT_EQ(b.right[10], 0.3f);
}

TEST(StripMix, RoutingNeedsAUsedBusAndTheHeadphonesMixFollowsTheMasterSend)
{
    MixRig rig;
    InputAudio& onlyB = rig.addConstant("onlyB", {0.1f, 0.1f}).audio;  // bus B only, heard in the headphones
    onlyB.buses.M = false;
    onlyB.buses.B = true;
    rig.addConstant("quiet", {0.2f, 0.2f}).audio.headphonesVolume = 50;  // makes the headphones mix custom
    rig.apply();
    auto busB = rig.engine.addTap("BusB", 2);
    auto phones = rig.engine.addTap("Headphones", 2);
    rig.run(3);
    EXPECT_EQ(test::peakOf(test::drain(*busB).left), 0.0);  // bus B is not used
    // The strip "quiet" alone is heard: 0.2 × 0.0625 = 0.0125. The strip without a master send
    // adds nothing, or the level would be higher by its 0.1.
    EXPECT_NEAR(test::tail(test::drain(*phones), 480).left[5], 0.2 * 0.0625, 1e-6);

    rig.config.buses[2].used = true;
    rig.apply();
    rig.run(3);
    EXPECT_FLOAT_EQ(test::tail(test::drain(*busB), 480).left[5], 0.1f);
}

TEST(StripMix, ChannelListenPutsOneInputChannelOnTheHeadphones)
{
    MixRig rig;
    InputAudio& a = rig.addConstant("in", {0.3f, 0.7f}).audio;
    a.gainChannel2 = -6;
    a.volume = 50;  // the listen is taken before the fader
    rig.apply();
    auto phones = rig.engine.addTap("Headphones", 2);

    // The listen comes after the channel's trim and before the fader: 0.7 × 0.501 is about 0.351,
    // while the faded copy is about 0.022. The two levels are far enough apart to tell which one
    // is playing.
    const double gR = 0.7 * std::pow(10.0, -6.0 / 20.0);
    rig.engine.setListen("in", 5);  // beyond the strip's channels: nothing
    rig.run(2);
    EXPECT_NEAR(test::tail(test::drain(*phones), 480).right[3], gR * 0.0625, 1e-6);  // the master copy

    // Channels count from 0, so 1 is the right one, and it is put on both sides.
    rig.engine.setListen("in", 1);
    rig.run(2);
    const test::Stereo listen = test::tail(test::drain(*phones), 480);
    EXPECT_NEAR(listen.left[3], gR, 1e-6);
    EXPECT_NEAR(listen.right[3], gR, 1e-6);

    rig.engine.setListen("in", -1);
    EXPECT_EQ(rig.engine.listen(), std::pair(std::string(), -1));
}

TEST(StripMix, ADroppedStripComesBackWithFreshState)
{
    MixRig rig;
    // The ring is kept so that the same source can return later under the same name.
    const auto ring = rig.addConstant("in", {0.5f, 0.5f}).ring;
    rig.apply();
    auto post = rig.engine.addTap("ch:in", 2);
    rig.run(3);
    rig.config.strips.clear();
    rig.apply();
    rig.run(2);
    // The tail spans both blocks mixed since the removal, so the strip stops at the block boundary
    // without a fade-out. The drain also leaves the tap empty for the check of the return.
    EXPECT_EQ(test::peakOf(test::tail(test::drain(*post), 960).left), 0.0);  // no such strip

    rig.addStrip("in", ring);
    rig.apply();
    rig.run(1);
    const test::Stereo back = test::drain(*post);
    EXPECT_EQ(back.left[0], 0.0f);  // fades in again
    EXPECT_FLOAT_EQ(back.left[240], 0.25f);
}

TEST(StripMix, ANewSerialKeepsAnUnchangedDelayRunningAndAChangedOneRestarts)
{
    MixRig rig;
    rig.addConstant("in", {0.5f, 0.5f}).audio.delayMs = 5;
    rig.apply();
    auto post = rig.engine.addTap("ch:in", 2);
    rig.run(4);
    const test::Stereo start = test::drain(*post);
    EXPECT_EQ(start.left[240], 0.0f);  // 5 ms = 240 frames of delay
    // Frame 1000 lies beyond the delay and the fade together, 240 + 480 = 720 frames.
    EXPECT_FLOAT_EQ(start.left[1000], 0.5f);

    rig.strip("in").audio.volume = 99.99999;  // a new serial, the same delay
    rig.apply();
    rig.run(1);
    // The tiny volume change moves the level by about 2e-7, inside the tolerance. A restarted
    // delay line would give 0 here.
    EXPECT_NEAR(test::drain(*post).left[0], 0.5, 1e-5);

    rig.strip("in").audio.delayMs = 6;
    rig.apply();
    rig.run(1);
    const test::Stereo changed = test::drain(*post);
    // The new delay is 288 frames, so frame 0 is silent again and frame 400 is past it, already at
    // full level with no second fade-in.
    EXPECT_EQ(changed.left[0], 0.0f);
    EXPECT_NEAR(changed.left[400], 0.5, 1e-5);
}

namespace {

// Doubling makes the number of passes readable from the level, and the counter tells a skipped
// plugin from one that ran without effect.
struct Doubler : AudioPlugin {
    void process(float* left, float* right, int frames) override
    {
        lastFrames = frames;
        ++calls;
        for (int i = 0; i < frames; ++i) {
            left[i] *= 2.0f;
            right[i] *= 2.0f;
        }
    }
    void showEditor() override {}
    void closeEditor() override {}
    std::string name() const override { return "Doubler"; }
    std::string saveState() override { return {}; }
    void loadState(const std::string&) override {}

    std::atomic<int> calls{0};
    int lastFrames = 0;
};

}  // namespace

TEST(StripMix, PluginsRunInPlaceWhileEnabledAndNullEntriesAreSkipped)
{
    MixRig rig;
    auto on = std::make_shared<Doubler>();
    auto off = std::make_shared<Doubler>();
    off->enabled = false;
    MixConfig::Strip& strip = rig.addConstant("in", {0.1f, 0.1f});
    strip.plugins = {on, nullptr, off};
    strip.meters = nullptr;  // mixed, not metered
    // The same instance also sits on the master bus, index 0, so the sound is doubled twice: 0.1 ×
    // 2 × 2 = 0.4. Over three blocks that makes six calls.
    rig.config.buses[0].plugins = {nullptr, on};
    rig.apply();
    auto master = rig.engine.addTap("Master", 2);
    rig.run(3);
    EXPECT_FLOAT_EQ(test::tail(test::drain(*master), 480).left[9], 0.4f);
    EXPECT_EQ(on->calls, 6);
    EXPECT_EQ(on->lastFrames, 480);
    EXPECT_EQ(off->calls, 0);
    EXPECT_EQ(rig.engine.meters("in")->outputPeak[0].load(), 0.0f);
}

TEST(StripMix, NoRingIsSilenceAndDuckingScalesTheFader)
{
    MixRig rig;
    rig.addStrip("silent", nullptr);
    const auto ring = rig.addConstant("in", {0.4f, 0.4f}).ring;
    // Were this duplicate mixed as well, the ducked level below would be 0.4 instead of 0.4 × 0.5
    // = 0.2.
    rig.addStrip("in", ring);  // a second strip of one name is not mixed
    rig.apply();
    auto master = rig.engine.addTap("Master", 2);
    rig.engine.setDuck("in", 0.5f);
    rig.run(3);
    EXPECT_FLOAT_EQ(test::tail(test::drain(*master), 480).left[9], 0.2f);
    // A negative duck acts as 0. Unclamped, it would let the sound through inverted at -0.2.
    rig.engine.setDuck("in", -0.5f);
    rig.run(2);
    EXPECT_EQ(test::tail(test::drain(*master), 480).left[9], 0.0f);
}

}  // namespace kvn
