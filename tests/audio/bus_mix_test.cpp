// Buses, master, headphones and the taps that carry them.
#include "mix_fixture.h"

#include <gtest/gtest.h>

namespace kvn {
using test::MixRig;
using test::Stereo;

namespace {

// Returns only the last 480 frames, one block, of what the tap has gathered. Gains and crossfades
// may still be moving in the first block after a change, so the tests run a few blocks and compare
// exact values on this tail.
Stereo steady(AudioTap& tap, int pair = 0)
{
    return test::tail(test::drain(tap, pair), 480);
}

}  // namespace

TEST(BusMix, TestSignalOnAMutedBusPlaysAtItsOwnLevel)
{
    MixRig rig;
    // buses[0] is the master, buses[1] is A and buses[2] is B; the tests below rely on this index
    // order.
    MixConfig::Bus& busA = rig.config.buses[1];
    busA.used = busA.muted = true;
    busA.testSignal = 1;
    busA.volume = 10;
    busA.meters = rig.engine.meters(AudioBusId::A.meterName());
    rig.apply();
    auto tap = rig.engine.addTap("BusA", 2);
    rig.run(20);
    const Stereo out = test::drain(*tap);
    // 0.12589 is 10^(-18/20), a peak of -18 dBFS. The fader at 10 would scale it by 0.1^4 = 0.0001
    // and the mute would give 0, so this value shows that neither touches the test signal.
    EXPECT_NEAR(test::peakOf(out.left), 0.12589, 1e-4);
    EXPECT_NEAR(test::peakOf(out.right), 0.12589, 1e-4);
    EXPECT_NEAR(busA.meters->outputPeak[0].load(), 0.12589f, 1e-4);
    EXPECT_EQ(busA.meters->inputPeak[0].load(), 0.0f);
}

TEST(BusMix, AMutedBusMetersZeroAndAnUnusedBusIsSilent)
{
    MixRig rig;
    InputAudio& a = rig.addConstant("in", {0.5f, 0.5f}).audio;
    a.buses.A = a.buses.B = true;
    MixConfig::Bus& busA = rig.config.buses[1];
    busA.used = busA.muted = true;
    busA.meters = rig.engine.meters(AudioBusId::A.meterName());
    rig.apply();
    auto tap = rig.engine.addTap("AB", 4);
    rig.run(3);
    EXPECT_EQ(test::peakOf(test::drain(*tap).left), 0.0);
    EXPECT_EQ(busA.meters->outputPeak[0].load(), 0.0f);
    EXPECT_FLOAT_EQ(busA.meters->inputPeak[0].load(), 0.5f);  // the summed input before the fader

    busA.muted = false;
    rig.apply();
    rig.run(3);
    EXPECT_FLOAT_EQ(steady(*tap, 0).left[0], 0.5f);  // A on channels 1 and 2
    // The read above took the queued frames with both pairs in them, so another block has to run
    // before the second pair can be checked.
    rig.run(1);
    EXPECT_EQ(test::peakOf(test::drain(*tap, 1).left), 0.0);  // B, unused, on 3 and 4
}

TEST(BusMix, ABusSentToTheMasterArrivesAfterItsDelay)
{
    MixRig rig;
    InputAudio& a = rig.addConstant("in", {0.5f, 0.5f}).audio;
    // With the direct send to the master off, bus A is the only way there. Otherwise the undelayed
    // input would fill the gap that the test expects to be silent.
    a.buses.M = false;
    a.buses.A = true;
    MixConfig::Bus& busA = rig.config.buses[1];
    busA.used = busA.sendToMaster = true;
    busA.delayMs = 100;
    rig.apply();
    auto master = rig.engine.addTap("Master", 2);
    auto phones = rig.engine.addTap("Headphones", 2);
    // 15 blocks are 7200 frames, enough to reach past the 4800 frames of delay to frame 5800,
    // which is checked below.
    rig.run(15);
    const Stereo m = test::drain(*master);
    const Stereo h = test::drain(*phones);
    // 100 ms = 4800 frames late. (The first block crossfades from the bus's
    // undelayed sound, as any change of delay does.)
    EXPECT_EQ(test::peak(m.left, 480, 4800), 0.0);
    EXPECT_FLOAT_EQ(m.left[4800 + 1000], 0.5f);
    EXPECT_EQ(test::peak(h.left, 480, 4800), 0.0);  // the master's headphones copy carries it delayed too
    EXPECT_FLOAT_EQ(h.left[4800 + 1000], 0.5f);

    busA.delayMs = 0;  // the line stays and passes the sound undelayed
    rig.apply();
    rig.run(2);
    EXPECT_FLOAT_EQ(steady(*master).left[10], 0.5f);
}

TEST(BusMix, MasterFaderAtZeroSilencesMasterTapsAndTheHeadphonesCopy)
{
    MixRig rig;
    rig.addConstant("in", {0.5f, 0.5f});
    rig.config.buses[0].volume = 0;
    rig.apply();
    std::vector<std::shared_ptr<AudioTap>> taps;
    for (const char* name : {"Master", "BusM", "M", "BusX", "mm:", "Headphones"})
        taps.push_back(rig.engine.addTap(name, 2));
    rig.run(3);
    for (const auto& tap : taps)
        EXPECT_EQ(test::peakOf(test::drain(*tap).left), 0.0) << tap->source;

    // With a custom headphones mix the headphones follow the master fader.
    rig.strip("in").audio.headphonesVolume = 80;
    rig.apply();
    rig.run(2);
    // The headphones tap was added last, so back() is that one. The loop above emptied it, so both
    // blocks checked here come from after the switch to the custom mix.
    EXPECT_EQ(test::peakOf(test::drain(*taps.back()).left), 0.0);
    rig.config.buses[0].volume = 100;
    rig.apply();
    rig.run(3);
    // A fader at v percent gives the gain (v / 100)^4: 80 gives 0.4096, and 0.5 * 0.4096 = 0.2048.
    EXPECT_NEAR(steady(*taps.back()).left[0], 0.5 * std::pow(0.8, 4), 1e-6);
}

TEST(BusMix, MasterTapsAgreeAndAOneChannelTapIsSilent)
{
    MixRig rig;
    // The two sides differ, so a tap that swapped or merged them would not match.
    rig.addConstant("in", {0.25f, 0.5f});
    rig.apply();
    auto master = rig.engine.addTap("Master", 2);
    auto m = rig.engine.addTap("M", 2);
    auto busX = rig.engine.addTap("BusX", 2);
    auto mono = rig.engine.addTap("Master", 1);
    auto unknown = rig.engine.addTap("xyz", 2);
    rig.run(3);
    const Stereo expected = test::drain(*master);
    EXPECT_FLOAT_EQ(expected.right[1000], 0.5f);
    EXPECT_EQ(test::drain(*m).right, expected.right);
    EXPECT_EQ(test::drain(*busX).left, expected.left);
    // Prefilled with ones, so the zeros found below must have been written by the ring and are not
    // left over from the buffer.
    std::vector<float> monoFrames(3 * 480, 1.0f);
    EXPECT_EQ(mono->ring.read(monoFrames.data(), 3 * 480), 3u * 480u);  // blocks arrive, silent
    EXPECT_EQ(*std::max_element(monoFrames.begin(), monoFrames.end()), 0.0f);
    EXPECT_EQ(test::peakOf(test::drain(*unknown).left), 0.0);
}

TEST(BusMix, AnAfterFaderSoloTakesOverTheHeadphones)
{
    MixRig rig;
    rig.addConstant("a", {0.1f, 0.1f}).audio.solo = true;
    rig.addConstant("b", {0.2f, 0.2f}).audio.headphonesVolume = 50;  // custom mix
    rig.apply();
    auto phones = rig.engine.addTap("Headphones", 2);
    auto master = rig.engine.addTap("Master", 2);
    rig.run(3);
    EXPECT_FLOAT_EQ(steady(*phones).left[0], 0.1f);
    // Solo changes only what the headphones carry; the master still sums both inputs, 0.1 + 0.2.
    EXPECT_FLOAT_EQ(steady(*master).left[0], 0.3f);

    rig.strip("a").audio.volume = 50;  // after the fader
    rig.strip("a").audio.solo = false;
    rig.config.buses[2].used = rig.config.buses[2].solo = true;  // a soloed bus is heard instead
    // Only b feeds bus B, so the bus carries 0.2. The ordinary headphones mix would have held b at
    // 0.2 * 0.0625, which tells the soloed bus apart from it.
    rig.strip("b").audio.buses.B = true;
    rig.apply();
    rig.run(3);
    EXPECT_FLOAT_EQ(steady(*phones).left[0], 0.2f);

    rig.config.buses[2].solo = false;
    rig.strip("b").audio.solo = true;
    rig.strip("b").audio.soloPfl = true;  // before the fader
    // A volume of 10 is a gain of 0.0001, so hearing the full 0.2 below proves that the solo is
    // taken before the fader.
    rig.strip("b").audio.volume = 10;
    rig.apply();
    rig.run(3);
    EXPECT_FLOAT_EQ(steady(*phones).left[0], 0.2f);
    rig.config.headphonesVolume = 50;
    rig.apply();
    rig.run(2);
    // The headphones fader still acts on soloed sound: 0.5^4 = 0.0625, so 0.2 becomes 0.0125.
    EXPECT_NEAR(steady(*phones).left[0], 0.2 * 0.0625, 1e-6);
}

TEST(BusMix, MixMinusTapsLeaveOutTheirInputs)
{
    MixRig rig;
    // No two subsets of 0.1, 0.2 and 0.4 have the same sum, so the level of a tap tells exactly
    // which inputs it holds.
    for (const auto& [key, level] : {std::pair("k1", 0.1f), std::pair("k2", 0.2f), std::pair("k3", 0.4f)}) {
        InputAudio& a = rig.addConstant(key, {level, level}).audio;
        a.buses.B = true;
        a.headphonesVolume = 50;  // makes the headphones mix custom: sends times 0.0625
    }
    rig.config.buses[2].used = true;
    rig.config.buses[2].volume = 50;
    // The master fade is a plain factor, unlike the volumes with their fourth power. It halves the
    // master and headphones mixes but not bus B or the sums.
    rig.config.masterFade = 0.5;
    rig.apply();
    struct Case {
        const char* name;
        float expected;
    };
    // Two cases traced: mm:k1:B holds k2 and k3, (0.2 + 0.4) * 0.0625 = 0.0375, with no master
    // fade. mm:k2:H holds k1 and k3 at their sends, 0.5 * 0.0625, and then the fade, which gives
    // 0.015625. The order matters, since the end of the test picks taps by index.
    const Case cases[] = {
        {"mm:k1,k2", 0.4f * 0.5f},                         // master, faded
        {"mm:k1,,k2", 0.4f * 0.5f},                        // an empty key leaves out nothing
        {"mm:k3", 0.3f * 0.5f},
        {"mm:", 0.7f * 0.5f},
        {"mm:k1:B", 0.6f * 0.0625f},                       // bus B at its fader, no processing
        {"mm:k2:H", 0.5f * 0.0625f * 0.5f},               // headphones mix at the master's fade
        {"mm:nobody:Z", 0.7f * 0.5f},                      // an unknown target is the master
        {"sum:k1,k3", 0.5f},                               // post-fader, mute and routing ignored
        {"sum:k1,,k2", 0.3f},
        {"sum:", 0.0f},
        {"sum:k2,missing", 0.2f},
        {"ch:k3", 0.4f},
        {"ch:missing", 0.0f},
    };
    std::vector<std::shared_ptr<AudioTap>> taps;
    for (const Case& c : cases)
        taps.push_back(rig.engine.addTap(c.name, 2));
    rig.run(3);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const Stereo out = steady(*taps[i]);
        EXPECT_NEAR(out.left[7], cases[i].expected, 1e-6) << cases[i].name;
        EXPECT_NEAR(out.right[7], cases[i].expected, 1e-6) << cases[i].name;
    }

    // A muted input is left out of every mix-minus, not out of a sum.
    rig.strip("k3").audio.muted = true;
    rig.apply();
    rig.run(2);
    // Index 3 is "mm:", now k1 + k2 = 0.3 before the fade; index 7 is "sum:k1,k3", which keeps the
    // muted k3 and stays at 0.5.
    EXPECT_NEAR(steady(*taps[3]).left[0], 0.3f * 0.5f, 1e-6);
    EXPECT_NEAR(steady(*taps[7]).left[0], 0.5f, 1e-6);
}

TEST(BusMix, AConfigurationWithoutStripsStillFeedsEveryTap)
{
    MixRig rig;
    rig.apply();
    auto master = rig.engine.addTap("Master", 2);
    auto phones = rig.engine.addTap("Headphones", 2);
    rig.run(4);
    // Taps must advance by one block of 480 frames per run even with nothing to mix, or their
    // readers would run dry. This is checked before draining, which empties the ring.
    EXPECT_EQ(master->ring.available(), 4u * 480u);
    EXPECT_EQ(phones->ring.available(), 4u * 480u);
    EXPECT_EQ(test::peakOf(test::drain(*master).left), 0.0);
}

TEST(BusMix, HeadphonesTestSignalFaderAndMute)
{
    MixRig rig;
    rig.config.headphonesTestSignal = 1;
    rig.config.headphonesVolume = 50;
    rig.apply();
    auto phones = rig.engine.addTap("Headphones", 2);
    rig.run(5);
    // Unlike a bus test signal, this one passes through its fader: 0.12589 * 0.0625 is about
    // 0.00787.
    EXPECT_NEAR(test::peakOf(test::drain(*phones).left), 0.12589 * 0.0625, 1e-5);
    EXPECT_NEAR(rig.engine.meters("headphones")->outputPeak[0].load(), 0.12589 * 0.0625, 1e-5);
    rig.config.headphonesMuted = true;
    rig.apply();
    rig.run(1);
    // The peak covers the whole first block after the change, so the mute has to act from its
    // first frame, without a fade.
    EXPECT_EQ(test::peakOf(test::drain(*phones).left), 0.0);
}

}  // namespace kvn
