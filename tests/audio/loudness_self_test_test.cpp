// The self-test's signals judged by libebur128 (a reference that is never
// linked into the program): the meter must agree on integrated loudness,
// loudness range and true peak for the reference tones and for pink noise,
// and the self-test itself must pass all 23 cases, the same way twice.
#include "audio/loudness_meter.h"
#include "audio/loudness_self_test.h"
#include "audio/pink_noise.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace self_test_reference {

using kvn::loud::Meter;
using kvn::loud::ToneGenerator;

// Feeds one signal to both meters and reads both back. The two accumulate from the first frame on,
// so a signal needs its own Reference; reusing one would mix two signals into the integrated
// loudness, range and peak.
struct Reference {
    // ebur128_destroy takes the address of the pointer, because it also sets it to null, so the
    // lambda hands it the address of its own parameter. The mode flags must cover the three
    // queries below.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state{
        ebur128_init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); }};
    Meter meter{2, 48000};

    // The count is in frames, so the buffer must hold 2 × count interleaved floats.
    void feed(const float* frames, std::size_t count)
    {
        meter.process(frames, count);
        ebur128_add_frames_float(state.get(), frames, count);
    }
    double integrated()
    {
        double value = 0;
        ebur128_loudness_global(state.get(), &value);
        return value;
    }
    double range()
    {
        double value = 0;
        ebur128_loudness_range(state.get(), &value);
        return value;
    }
    // libebur128 gives the true peak per channel as a linear amplitude. The louder channel is
    // taken and turned into dB: 1.0 gives 0 dB and 0.5 gives about −6.02 dB.
    double truePeakDb()
    {
        double left = 0, right = 0;
        ebur128_true_peak(state.get(), 0, &left);
        ebur128_true_peak(state.get(), 1, &right);
        return 20 * std::log10(std::max(left, right));
    }
};

struct Span {
    double level, seconds;
};

// Plays the spans 100 ms at a time so that each chunk can go to both meters.
void playBoth(Reference& ref, ToneGenerator& tone, const std::vector<Span>& spans)
{
    // play() needs a meter to play into. A scratch meter takes that pass, so that ref.meter gets
    // the samples once, through feed(), just as the reference does.
    Meter scratch(2, 48000);
    for (const Span& span : spans) {
        // Rounding keeps a floating-point error in the product from adding or dropping a chunk:
        // 20.1 s must give 201 chunks.
        for (long chunk = 0; chunk < std::lround(span.seconds * 10); ++chunk) {
            tone.play(scratch, span.level, 0.1);
            tone.fadeIn = 0;  // only the first chunk of a signal fades in
            ref.feed(tone.buffer.data(), 4800);
        }
    }
}

struct LoudnessRow {
    const char* name;
    std::vector<Span> spans;
};

// A new generator per row matters as much as a new Reference: playBoth() leaves fadeIn at 0, and
// the next signal has to fade in again.
TEST(LoudnessSelfTest, TonesAgreeWithReference)
{
    const LoudnessRow rows[] = {
        {"-23 stereo", {{-23, 20}}},
        {"3341 #2", {{-33, 20}}},
        {"3341 #3", {{-36, 10}, {-23, 60}, {-36, 10}}},
        {"3341 #4", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}},
        {"3341 #5", {{-26, 20}, {-20, 20.1}, {-26, 20}}},
        {"3342 #1", {{-20, 20}, {-30, 20}}},
        {"3342 #2", {{-20, 20}, {-15, 20}}},
        {"3342 #3", {{-40, 20}, {-20, 20}}},
        {"3342 #4", {{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}}},
    };
    for (const LoudnessRow& row : rows) {
        SCOPED_TRACE(row.name);
        Reference ref;
        ToneGenerator tone;
        playBoth(ref, tone, row.spans);
        EXPECT_NEAR(ref.meter.readings().integrated, ref.integrated(), 0.01);
        EXPECT_NEAR(ref.meter.readings().range, ref.range(), 0.05);
        EXPECT_NEAR(ref.meter.readings().truePeakMax, ref.truePeakDb(), 0.05);
    }
}

// A tone at a quarter of the sample rate shows why the phases matter. At 12 kHz and 45° the
// samples fall at ±0.707 of the amplitude, so with √2 they reach just ±1.0 while the wave between
// them peaks at 1.414, or +3.01 dB.
TEST(LoudnessSelfTest, TruePeakTonesAgreeWithReference)
{
    struct Row {
        double frequency, degrees, amplitude;
    };
    for (const Row row : {Row{12000, 0, 1.0}, Row{12000, 45, std::sqrt(2.0)}, Row{8000, 60, 0.5},
                          Row{6000, 67.5, 0.5}, Row{19000, 30, 0.5}}) {
        SCOPED_TRACE(row.frequency);
        Reference ref;
        ToneGenerator tone{.frequency = row.frequency, .phase = row.degrees * M_PI / 180, .fadeIn = 0.05};
        Meter scratch(2, 48000);
        for (int chunk = 0; chunk < 10; ++chunk) {
            tone.play(scratch, 0, 0.1, row.amplitude);
            tone.fadeIn = 0;
            ref.feed(tone.buffer.data(), 4800);
        }
        EXPECT_NEAR(ref.meter.readings().truePeakMax, ref.truePeakDb(), 0.05);
    }
}

TEST(LoudnessSelfTest, PinkNoiseAgreesWithReference)
{
    Reference ref;
    // The fixed seed repeats the same noise on every run, so a failure can be reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    kvn::PinkFilterState left{}, right{};
    std::vector<float> chunk(2 * 4800);
    // 60 s whose level steps every 5 s, so that the range has something to measure.
    for (int c = 0; c < 600; ++c) {
        // Fifty chunks last 5 s: chunks 0 to 49 use 0.2, 50 to 99 use 0.05, and so on. The ratio
        // of 4 makes steps of about 12 dB.
        const float scale = (c / 50) % 2 ? 0.05f : 0.2f;
        for (int i = 0; i < 4800; ++i) {
            chunk[2 * i] = scale * kvn::pinkFilterStep(left, white(random));
            chunk[2 * i + 1] = scale * kvn::pinkFilterStep(right, white(random));
        }
        ref.feed(chunk.data(), 4800);
    }
    EXPECT_NEAR(ref.meter.readings().integrated, ref.integrated(), 0.01);
    EXPECT_NEAR(ref.meter.readings().range, ref.range(), 0.05);
    EXPECT_NEAR(ref.meter.readings().truePeakMax, ref.truePeakDb(), 0.05);
}

TEST(LoudnessSelfTest, AllCasesPassTheSameWayTwice)
{
    const auto first = kvn::loud::selfTest();
    // Fatal on a mismatch, because the checks below index entries 18 and 19.
    ASSERT_EQ(first.size(), 23u);
    for (const auto& c : first)
        EXPECT_TRUE(c.pass) << c.name << " measured " << c.measured << " expected " << c.expected;
    EXPECT_EQ(first[19].name, "  (sample peak of the same signal)");
    EXPECT_NEAR(first[18].measured, 3.01, 0.2);
    EXPECT_NEAR(first[19].measured, 0, 0.01);
    // The measurements are compared for exact equality, so state left over from the first run or
    // an unseeded random source would show here.
    const auto second = kvn::loud::selfTest();
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(second[i].measured, first[i].measured) << first[i].name;
}

TEST(LoudnessSelfTest, CancelStopsShortAndFailsTheRest)
{
    // Set before the call, so no case gets to pass; the list must still have its full length, with
    // the cases marked as failed.
    std::atomic<bool> cancel{true};
    const auto cases = kvn::loud::selfTest(&cancel);
    ASSERT_EQ(cases.size(), 23u);
    for (const auto& c : cases)
        EXPECT_FALSE(c.pass) << c.name;
}

}  // namespace self_test_reference
