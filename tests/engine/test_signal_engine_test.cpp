// The Test Signal input on an engine of its own: its functions through the
// dispatcher, its sound flag, and its tones as the mix hears them on a
// "ch:<key>" tap (null sound devices, mixed block by block; the test makes
// each 10 ms pass of the source's sound itself).
#include "app/function_catalog.h"
#include "app/module_context.h"
#include "audio/audio_engine.h"
#include "audio/audio_tap.h"
#include "audio/fft.h"
#include "audio_fixture.h"
#include "engine/engine_devices.h"
#include "engine/module_host.h"
#include "function_test_calls.h"
#include "sources/generated/generators.h"
#include "sources/generated/test_signal.h"
#include "sources/source_registry.h"
#include "support/test_functions.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <complex>
#include <numbers>

namespace kvn::test {
namespace {

using nlohmann::json;

// A Test Signal source without its render worker: the test runs its sound passes.
class SteppedTestSignal : public gen::TestSignalSource {
public:
    using TestSignalSource::TestSignalSource;
    // The empty override keeps renderAudio() on the test's own thread: listen() calls it right
    // before each mix, so the sound doesn't depend on how a worker is scheduled.
    void start() override {}
};

// The tests add an input with testSignal(), set it with run() and read the result from the stored
// parameters or from listen(). The host made in SetUp() has to outlive the sources, which hold a
// bare pointer to it.
class TestSignalEngine : public AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        host = makeEngineHost(*engine);
        // The factory reads `host` when a source is made, not when it is registered, and it
        // captures this fixture, so TearDown() has to put another in its place.
        sourceRegistry().add("TestSignal", [this](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<SteppedTestSignal>(input, host.get());
        });
        ModuleContext context = programContext();
        context.engineHost = host.get();
        // With no registry in the context, registerAll() is handed none to put a Test Signal
        // factory of its own in, and the stepped one above keeps the name.
        context.sources = nullptr;
        context.inputMenus = nullptr;
        context.inputSettingsTabs = nullptr;
        gen::registerAll(context);
    }
    void TearDown() override
    {
        // Sources first: they were made with a pointer to `host`, which is still alive here.
        engine->stopAllSources();
        QObject::disconnect(&store, nullptr, engine.get(), nullptr);  // the flag reaction, before its host goes
        // The factory from SetUp() points at this fixture, so one that captures nothing takes over
        // its name before the fixture ends.
        sourceRegistry().add("TestSignal", [](const InputState&) -> std::unique_ptr<Source> { return nullptr; });
    }

    std::string testSignal()
    {
        const std::string key = addInput("TestSignal");
        input(key).audio.autoMix = false;
        settle();
        return key;
    }
    // Read from the state on each call, so a check after run() sees what that call stored.
    json paramsOf(const std::string& key) { return gen::paramsOf(input(key)); }

    // The interleaved stereo frames a "ch:<key>" tap hears over `seconds`.
    std::vector<float> listen(const std::string& key, double seconds)
    {
        // The cast is unchecked. It holds because the factory in SetUp() makes this type for each
        // "TestSignal" input, so `key` has to come from testSignal().
        auto source = static_cast<SteppedTestSignal*>(engine->sources().sourceFor(key));
        // Taken once for the whole listen: a tone set later needs a new listen().
        const json params = paramsOf(key);
        auto heard = engine->devices().audioEngine()->addTap("ch:" + key, 2);
        std::vector<float> frames;
        std::vector<float> block;
        // A hundred passes make a second, and 10 ms at 48 kHz are 480 frames, so 1.5 s is 150
        // passes or 72000 frames. Rounding keeps a product just under a whole number from losing a
        // pass.
        const int blocks = int(std::lround(seconds * 100));
        for (int b = 0; b < blocks; ++b) {
            // The sound for this block is made before the mix that reads it; the second argument
            // is the pass's time in seconds.
            source->renderAudio(params, b * 0.01);
            engine->devices().audioEngine()->mixOnce();
            // The ring counts frames and the buffer counts floats, two to a frame. Taking what is
            // there after each mix leaves no assumption about the block size and keeps the ring
            // from filling up.
            const auto waiting = std::size_t(heard->ring.available());
            block.resize(waiting * 2);
            heard->ring.read(block.data(), waiting);
            frames.insert(frames.end(), block.begin(), block.end());
        }
        engine->devices().audioEngine()->removeTap(heard);
        return frames;
    }

    // Declared before `registrations`, so it is destroyed after it and the registrations end while
    // the host still exists.
    std::unique_ptr<EngineHost> host;
    RegistrationScope registrations;  // the generators' functions reach this engine's host
};

// Positions are frames, and channel 0 is left, 1 right. A span past the end gives 0, just as
// silence does, so a test that expects 0 has to make sure first that the frames are there.
double peakOf(const std::vector<float>& frames, int channel, std::size_t from, std::size_t to)
{
    double peak = 0;
    for (std::size_t i = from; i < to && 2 * i + 1 < frames.size(); ++i)
        peak = std::max(peak, double(std::abs(frames[2 * i + std::size_t(channel)])));
    return peak;
}

// Interpolated rising zero crossings of the left channel in [from, to): their times in frames.
std::vector<double> risingCrossings(const std::vector<float>& frames, std::size_t from, std::size_t to)
{
    std::vector<double> at;
    // Reads up to frame to - 1 with no check of the length, so callers keep `to` within the
    // recording.
    for (std::size_t i = from + 1; i < to; ++i) {
        const double a = frames[2 * (i - 1)];
        const double b = frames[2 * i];
        // With -0.1 at frame 9 and 0.3 at frame 10 the crossing is at 9 + 0.1 / 0.4 = 9.25. Only
        // the left side of the test is strict, so a sample of exactly 0 between the two signs
        // counts once.
        if (a < 0 && b >= 0)
            at.push_back(double(i - 1) + a / (a - b));
    }
    return at;
}

double frequencyOver(const std::vector<float>& frames, std::size_t from, std::size_t to)
{
    const std::vector<double> crossings = risingCrossings(frames, from, to);
    if (crossings.size() < 2)
        return 0;
    // N crossings enclose N - 1 periods: 48 of them spread over 2256 frames give 47 * 48000 / 2256
    // = 1000 Hz.
    return double(crossings.size() - 1) * 48000.0 / (crossings.back() - crossings.front());
}

std::size_t firstSound(const std::vector<float>& frames, int channel, std::size_t from = 0)
{
    for (std::size_t i = from; 2 * i + 1 < frames.size(); ++i) {
        if (frames[2 * i + std::size_t(channel)] != 0.0f)
            return i;
    }
    // The number of floats, twice the number of frames, so no real frame index can equal it when
    // the channel is silent.
    return frames.size();
}

TEST_F(TestSignalEngine, FunctionsSetParametersAndAnswerTheirErrors)
{
    const std::string signal = testSignal();
    const std::string clock = addInput("Colour");
    run("TestSignalPattern", signal, "ebu 75");
    EXPECT_EQ(paramsOf(signal)["pattern"], "EBU Bars 75%");

    struct Choice {
        const char* function;
        const char* value;
        const char* key;
        const char* expected;
    };
    // Case, punctuation, a short prefix and the American spelling all find the entry. "colour"
    // picks Solid Colour although Colour Ramps begins with it, and "1 kHz" without a level picks
    // the -18 dBFS tone.
    for (const Choice& c : {Choice{"TestSignalPattern", "smpte", "pattern", "SMPTE Bars"},
                            {"TestSignalPattern", "SMPTE-BARS", "pattern", "SMPTE Bars"},
                            {"TestSignalPattern", "smp", "pattern", "SMPTE Bars"},
                            {"TestSignalPattern", "colour", "pattern", "Solid Colour"},
                            {"TestSignalPattern", "color ramps", "pattern", "Colour Ramps"},
                            {"TestSignalPattern", "hd bars", "pattern", "HD Bars (RP 219)"},
                            {"TestSignalTone", "off", "tone", "None"},
                            {"TestSignalTone", "0", "tone", "None"},
                            {"TestSignalTone", "-20", "tone", "1 kHz -20 dBFS"},
                            {"TestSignalTone", "1 kHz", "tone", "1 kHz -18 dBFS"},
                            {"TestSignalTone", "lr ident", "tone", "L/R Ident"},
                            {"TestSignalIdent", "CAM 1", "ident", "CAM 1"}}) {
        run(c.function, signal, c.value);
        EXPECT_EQ(paramsOf(signal)[c.key], c.expected) << c.function << " " << c.value;
    }
    // Solid Colour is the last of the list, so the next step wraps to the first entry and the one
    // back wraps to the last.
    run("TestSignalPattern", signal, "Solid Colour");
    run("TestSignalNextPattern", signal);
    EXPECT_EQ(paramsOf(signal)["pattern"], "SMPTE Bars");
    run("TestSignalPreviousPattern", signal);
    EXPECT_EQ(paramsOf(signal)["pattern"], "Solid Colour");

    const std::string patterns = "SMPTE Bars, HD Bars (RP 219), EBU Bars 100%, EBU Bars 75%, PLUGE, Grey Ramp, "
                                 "Colour Ramps, Zone Plate, Crosshatch, Checkerboard, Moving Box, Scrolling Bars, "
                                 "AV Sync, Solid Colour";
    EXPECT_EQ(errorOf("TestSignalPattern", signal, "xyz"), "Unknown pattern: xyz (" + patterns + ")");
    // The message repeats the text it was given, so an empty one leaves two spaces before the
    // bracket.
    EXPECT_EQ(errorOf("TestSignalPattern", signal, ""), "Unknown pattern:  (" + patterns + ")");
    EXPECT_EQ(errorOf("TestSignalTone", signal, ""),
              "Unknown tone:  (None, 1 kHz -18 dBFS, 1 kHz -20 dBFS, L/R Ident, Pink Noise, Sweep)");
    EXPECT_EQ(errorOf("TestSignalPattern", clock, "bars"), "Input is not a Test Signal");
    EXPECT_EQ(errorOf("TestSignalTone", "99", "off"), "Input not found");
    EXPECT_EQ(paramsOf(signal)["pattern"], "Solid Colour");  // failures change nothing

    // A pattern no list holds (a hand-edited preset) steps to entries 1 and 13.
    gen::patchParams(store, signal, json{{"pattern", "Mystery"}}, true);
    // An unknown pattern steps as if it were entry 0: forward to 1, back round to 13. The first
    // step replaces the unknown name, so it is patched in again for the second.
    run("TestSignalNextPattern", signal);
    EXPECT_EQ(paramsOf(signal)["pattern"], "HD Bars (RP 219)");
    gen::patchParams(store, signal, json{{"pattern", "Mystery"}}, true);
    run("TestSignalPreviousPattern", signal);
    EXPECT_EQ(paramsOf(signal)["pattern"], "Solid Colour");

    // Items: the source offers the fourteen patterns.
    engine->sources().selectIndex(signal, 4);
    settle();
    // Indexes count from 0 in the order of the list above, which makes 4 PLUGE.
    EXPECT_EQ(paramsOf(signal)["pattern"], "PLUGE");
}

TEST_F(TestSignalEngine, TheToneBringsTheInputIntoTheMixWithinOneStoreChange)
{
    const std::string signal = testSignal();
    EXPECT_FALSE(input(signal).hasAudio);
    run("TestSignalTone", signal, "1khz");
    // No settle() in between: the flag has to change inside the call itself, not in a later pass
    // of the event loop.
    EXPECT_TRUE(input(signal).hasAudio);
    run("TestSignalTone", signal, "None");
    EXPECT_FALSE(input(signal).hasAudio);
    run("TestSignalPattern", signal, "AV Sync");  // the beep sounds whatever the tone
    EXPECT_TRUE(input(signal).hasAudio);
}

TEST_F(TestSignalEngine, TheEighteenDecibelToneAsTheMixHearsIt)
{
    const std::string signal = testSignal();
    run("TestSignalTone", signal, "1 kHz -18 dBFS");
    const std::vector<float> frames = listen(signal, 1.5);
    // 60000 frames are what the window below needs, 12000 skipped and 48000 measured;
    // risingCrossings() relies on it.
    ASSERT_GE(frames.size(), 2u * 60000);
    const std::size_t from = 12000;  // a quarter second in: past any start-up of the strip
    const std::size_t to = from + 48000;
    // 10^(-18 / 20) = 0.12589, the peak of the sine.
    EXPECT_NEAR(peakOf(frames, 0, from, to), 0.12589, 0.00005);
    EXPECT_NEAR(peakOf(frames, 1, from, to), 0.12589, 0.00005);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(frames[2 * i]) * frames[2 * i];
    // The RMS of a sine lies 3.01 dB under its peak, hence -21. The window holds 1000 whole
    // cycles, so no part cycle shifts the sum.
    EXPECT_NEAR(20 * std::log10(std::sqrt(sum / 48000.0)), -21.0, 0.05);
    EXPECT_EQ(risingCrossings(frames, from, to).size(), 1000u);
}

TEST_F(TestSignalEngine, TheLeftRightIdentAlternatesSides)
{
    const std::string signal = testSignal();
    run("TestSignalTone", signal, "L/R Ident");
    const std::vector<float> frames = listen(signal, 4.5);
    // The left side's first burst marks the start of a cycle.
    const std::size_t left = firstSound(frames, 0);
    // Two cycles of 2 s must follow the first burst. A silent left channel fails here too, as
    // firstSound() then returns a number beyond the end.
    ASSERT_LT(left + 2 * 96000, frames.size() / 2);
    const std::size_t second = 48000;
    const std::size_t margin = 480;  // the 5 ms ramps
    EXPECT_NEAR(peakOf(frames, 0, left + margin, left + second / 2 - margin), 0.12589, 0.001);
    // Exactly 0, not nearly: firstSound() finds the next burst by its first sample that isn't
    // zero.
    EXPECT_EQ(peakOf(frames, 0, left + second / 2, left + 2 * second), 0.0);  // silent 0.5 s to 2 s
    EXPECT_EQ(peakOf(frames, 1, left, left + second), 0.0);
    EXPECT_NEAR(peakOf(frames, 1, left + second + margin, left + 3 * second / 2 - margin), 0.12589, 0.001);
    EXPECT_EQ(peakOf(frames, 1, left + 3 * second / 2, left + 2 * second), 0.0);
    // Both positions are the first audible sample of their cycle, so a silent sample at the start
    // of each cancels out and the distance is exactly 96000 frames.
    EXPECT_EQ(firstSound(frames, 0, left + second / 2), left + 2 * second);  // the next cycle, to the sample
}

TEST_F(TestSignalEngine, PinkNoiseFallsThreeDecibelsAnOctave)
{
    const std::string signal = testSignal();
    run("TestSignalTone", signal, "Pink Noise");
    const std::vector<float> frames = listen(signal, 20.5);
    constexpr std::size_t n = 8192;
    std::vector<double> power(n / 2, 0.0);
    std::vector<std::complex<float>> segment(n);
    int segments = 0;
    // Half-overlapping Hann windows, starting half a second in, are summed to even out the noise:
    // 20.5 s give 233 of them.
    for (std::size_t start = 24000; start + n <= frames.size() / 2; start += n / 2, ++segments) {
        for (std::size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
            segment[i] = {float(frames[2 * (start + i)] * hann), 0.0f};
        }
        ASSERT_TRUE(fft(segment));
        for (std::size_t k = 0; k < n / 2; ++k)
            power[k] += std::norm(segment[k]);
    }
    ASSERT_GT(segments, 100);
    // The mean power per bin from centre / 1.2 to centre * 1.2; for 1000 Hz these are bins 142 to
    // 204. The division matters: the bands widen with frequency, and the plain sum of pink noise
    // would stay level. The scale is arbitrary, since only differences are compared.
    const auto bandDb = [&](double centre) {
        const auto low = std::size_t(centre / 1.2 * n / 48000.0);
        const auto high = std::size_t(centre * 1.2 * n / 48000.0);
        double sum = 0;
        for (std::size_t k = low; k <= high; ++k)
            sum += power[k];
        return 10 * std::log10(sum / double(high - low + 1));
    };
    for (double f = 100; f < 10000; f *= 2) {
        const double next = std::min(f * 2, 10000.0);
        // The last step is cut short at 10 kHz: from 6400 Hz it is 0.64 of an octave, so -1.94 dB
        // is expected.
        const double expected = -3.0103 * std::log2(next / f);
        EXPECT_NEAR(bandDb(next) - bandDb(f), expected, 1.0) << f << " Hz to " << next << " Hz";
    }
}

TEST_F(TestSignalEngine, TheSweepIsAtSixHundredThirtyTwoHertzFiveSecondsIn)
{
    const std::string signal = testSignal();
    run("TestSignalTone", signal, "Sweep");
    const std::vector<float> frames = listen(signal, 6);
    const std::size_t start = firstSound(frames, 0) - 1;  // the cycle's first sample has gain 0
    const std::size_t five = start + 5 * 48000;
    // 50 ms either side of the five-second mark: long enough for some sixty periods, and centred
    // so that the rise before and after it roughly balances.
    const double frequency = frequencyOver(frames, five - 1200, five + 1200);
    EXPECT_NEAR(frequency, 632.46, 632.46 * 0.02);
}

TEST_F(TestSignalEngine, TheCatalogueListsTheFunctionsUnderGenerators)
{
    const auto& catalogue = functionCatalog();
    int found = 0;
    for (const FunctionInfo& info : catalogue) {
        if (info.name.rfind("TestSignal", 0) == 0) {
            EXPECT_EQ(info.category, "Generators") << info.name;
            ++found;
        }
    }
    // The count keeps the loop from passing with nothing found. The five are Pattern, NextPattern,
    // PreviousPattern, Tone and Ident.
    EXPECT_EQ(found, 5);
}

}  // namespace
}  // namespace kvn::test
