// The small pieces of the mixer: configuration serials, routing letters,
// gain ramps, test signals and the tap-name grammar.
#include "audio/mix_config.h"
#include "audio/tap_routes.h"
#include "audio/test_signal_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvn {

// Constructing a MixConfig draws a serial, and so does calling nextMixSerial(). If a gets 5, b
// gets 6 and the call returns 7. Another configuration made between these lines would break the
// equalities.
TEST(MixConfig, EveryConfigurationTakesTheNextSerialAndUsesTheMaster)
{
    const MixConfig a, b;
    EXPECT_GT(a.serial, 0);
    EXPECT_EQ(b.serial, a.serial + 1);
    EXPECT_EQ(nextMixSerial(), b.serial + 1);
    EXPECT_TRUE(a.buses[0].used);
    EXPECT_FALSE(a.buses[1].used);
    EXPECT_EQ(a.buses[0].volume, 100.0);
    EXPECT_EQ(a.headphonesVolume, 100.0);
    EXPECT_EQ(a.masterFade, 1.0);
}

// The ramp starts at the old gain and stops one step short of the new one: from 0 to 1 over 4
// samples the gains are 0, 0.25, 0.5 and 0.75. The next block then begins at 1.0 without repeating
// a value. These fractions are exact in binary, so the vectors can be compared with ==.
TEST(GainRamp, RampsOnlyWhenTheGainChanges)
{
    std::vector<float> x(4, 1.0f);
    applyGainRamp(x.data(), 4, 0.0f, 1.0f);
    EXPECT_EQ(x, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    x.assign(4, 1.0f);
    applyGainRamp(x.data(), 4, 0.5f, 0.5f);
    EXPECT_EQ(x, std::vector<float>(4, 0.5f));
    x.assign(4, 3.0f);
    applyGainRamp(x.data(), 4, 1.0f, 1.0f);
    EXPECT_EQ(x, std::vector<float>(4, 3.0f));
}

TEST(TestSignals, NamesOfTheFourSignals)
{
    EXPECT_EQ(testSignalName(1), "1 kHz tone");
    EXPECT_EQ(testSignalName(2), "1 kHz left / right");
    EXPECT_EQ(testSignalName(3), "Pink noise");
    EXPECT_EQ(testSignalName(4), "Beep each second");
    EXPECT_EQ(testSignalName(0), "Off");
    EXPECT_EQ(testSignalName(9), "Off");
}

TEST(TestSignals, ToneSidesAndBeepFollowTheSecond)
{
    constexpr int kFrames = 2 * 48000;
    std::vector<float> left(kFrames), right(kFrames);
    // Largest magnitude in the half-open range [from, to). The buffers are reused between signals,
    // so a range must stay within the frames just generated.
    auto peakOf = [](const std::vector<float>& x, int from, int to) {
        float p = 0.0f;
        for (int i = from; i < to; ++i)
            p = std::max(p, std::fabs(x[std::size_t(i)]));
        return p;
    };

    // A fresh state starts a signal at frame 0 of its first second. The expected peak of 0.12589
    // is −18 dBFS, 10^(−18/20).
    TestSignalState tone;
    generateTestSignal(1, tone, left.data(), right.data(), 4800);
    EXPECT_NEAR(peakOf(left, 0, 4800), 0.12589, 1e-4);
    EXPECT_EQ(left, right);
    EXPECT_EQ(tone.sampleCount, 4800u);

    // The sides swap on the second: frames 0 to 47999 sound on the left, 48000 to 95999 on the
    // right.
    TestSignalState sides;
    generateTestSignal(2, sides, left.data(), right.data(), kFrames);
    EXPECT_NEAR(peakOf(left, 0, 48000), 0.12589, 1e-4);
    EXPECT_EQ(peakOf(right, 0, 48000), 0.0f);
    EXPECT_EQ(peakOf(left, 48000, kFrames), 0.0f);
    EXPECT_NEAR(peakOf(right, 48000, kFrames), 0.12589, 1e-4);

    TestSignalState beep;
    // The beep fills the first 4800 frames, 100 ms, of a second and is silent for the rest; the
    // second one therefore ends at frame 52800.
    generateTestSignal(4, beep, left.data(), right.data(), kFrames);
    EXPECT_NEAR(peakOf(left, 0, 4800), 0.12589, 1e-4);
    EXPECT_EQ(peakOf(left, 4800, 48000), 0.0f);
    EXPECT_NEAR(peakOf(right, 48000, 52800), 0.12589, 1e-4);
    EXPECT_EQ(peakOf(right, 52800, kFrames), 0.0f);

    TestSignalState pink;
    generateTestSignal(3, pink, left.data(), right.data(), kFrames);
    EXPECT_EQ(left, right);
    const float p = peakOf(left, 0, kFrames);
    EXPECT_GT(p, 0.01f);
    EXPECT_LT(p, 0.5f);

    // The buffers still hold pink noise here, so a zero peak proves that an unknown signal number
    // writes silence instead of leaving them alone. The count advances all the same.
    TestSignalState unknown;
    generateTestSignal(7, unknown, left.data(), right.data(), 480);
    EXPECT_EQ(peakOf(left, 0, 480), 0.0f);
    EXPECT_EQ(unknown.sampleCount, 480u);
}

TEST(TapNames, EachNameSelectsItsSound)
{
    using Kind = TapRoute::Kind;
    // Fields that a kind does not use are expected empty or 0. Buses are numbered with the master
    // as 0 and A to G as 1 to 7.
    struct Case {
        const char* name;
        Kind kind;
        std::vector<int> buses;
        std::vector<std::string> names;
        int target;
    };
    // An unknown letter after "Bus" falls back to the master, while a plain name without any known
    // letter, such as "xyz", selects no bus. A mix-minus target that is missing, empty or unknown
    // also becomes 0, and empty entries in a name list are dropped.
    const Case cases[] = {
        {"Headphones", Kind::Headphones, {}, {}, 0},
        {"Master", Kind::Buses, {0}, {}, 0},
        {"M", Kind::Buses, {0}, {}, 0},
        {"BusA", Kind::Buses, {1}, {}, 0},
        {"BusG", Kind::Buses, {7}, {}, 0},
        {"BusM", Kind::Buses, {0}, {}, 0},
        {"BusX", Kind::Buses, {0}, {}, 0},
        {"Bus A", Kind::Buses, {2, 1}, {}, 0},  // read letter by letter: B, then A
        {"AB", Kind::Buses, {1, 2}, {}, 0},
        {"xyz", Kind::Buses, {}, {}, 0},
        {"", Kind::Buses, {}, {}, 0},
        {"mm:k1,k2", Kind::MixMinus, {}, {"k1", "k2"}, 0},
        {"mm:k1:B", Kind::MixMinus, {}, {"k1"}, 2},
        {"mm:k1:H", Kind::MixMinus, {}, {"k1"}, TapRoute::kHeadphones},
        {"mm:k1:M", Kind::MixMinus, {}, {"k1"}, 0},
        {"mm:k1:", Kind::MixMinus, {}, {"k1"}, 0},
        {"mm:k1:q", Kind::MixMinus, {}, {"k1"}, 0},
        {"mm:", Kind::MixMinus, {}, {}, 0},
        {"ch:k1", Kind::Channel, {}, {"k1"}, 0},
        {"sum:k1,,k2", Kind::Sum, {}, {"k1", "k2"}, 0},
        {"sum:", Kind::Sum, {}, {}, 0},
    };
    for (const Case& c : cases) {
        const TapRoute route = parseTapName(c.name);
        EXPECT_EQ(route.kind, c.kind) << c.name;
        // The order counts too: "AB" must give 1, 2 and not 2, 1.
        EXPECT_EQ(route.buses, c.buses) << c.name;
        EXPECT_EQ(route.names, c.names) << c.name;
        EXPECT_EQ(route.target, c.target) << c.name;
    }
}

}  // namespace kvn
