// The engine on Null devices: the master played on a playback device through
// the engine's own opener, live strips captured from off-rate devices, and
// virtual cables taken from the engine.
#include "audio/audio_device_in.h"
#include "audio/audio_engine.h"
#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "audio/mix_config.h"
#include "device_test_support.h"
#include "model/audio_settings.h"

#include <algorithm>
#include <cmath>

namespace kvn::test {
namespace {

const float kTonePeak = float(std::pow(10.0, -18.0 / 20.0));  // the 1 kHz test tone at −18 dBFS

class EngineDevicesTest : public NullDevicesTest {
protected:
    // The master bus playing the 1 kHz test tone.
    static std::shared_ptr<MixConfig> masterTone()
    {
        auto config = std::make_shared<MixConfig>();
        config->buses[0].testSignal = 1;
        return config;
    }

    static float peakOf(const std::vector<float>& samples, std::size_t from, std::size_t to)
    {
        float peak = 0.0f;
        for (std::size_t i = from; i < to; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
};

TEST_F(EngineDevicesTest, TheMasterToneOnANullOutputPlaysWithoutUnderruns)
{
    const std::vector<AudioDeviceInfo> outputs = AudioEngine::outputDevices();
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.front().name, "Null Output");

    AudioEngine engine;  // its own opener: the machine's devices
    engine.setConfig(masterTone());
    engine.setDeviceOutput("master", "Null Output", "1 + 2");
    ASSERT_EQ(engine.status().deviceUnderruns.count("master"), 1u) << "the output did not open";

    // Nothing mixed yet: every callback comes up short.
    ASSERT_TRUE(waitFor([&] { return played.count("Null Output") >= 5; }));
    EXPECT_GE(engine.status().deviceUnderruns.at("master"), 4);

    engine.start();
    ASSERT_TRUE(waitFor([&] { return engine.status().blocks >= 50; }));  // the device settles on the mix
    const std::int64_t settled = engine.status().deviceUnderruns.at("master");
    const std::size_t from = played.count("Null Output");
    ASSERT_TRUE(waitFor([&] { return played.count("Null Output") >= from + 800; }, 20.0));  // 4 s
    const AudioEngine::Status status = engine.status();
    // A shared, loaded machine may miss a deadline or two; each miss leaves
    // the device 5 ms more in hand.
    EXPECT_LE(status.deviceUnderruns.at("master") - settled, 2) << "underruns while the tone played on";
    EXPECT_GE(status.blocks, 400);

    // The device played the tone at its level on both channels.
    const std::vector<PlayedSound::Block> blocks = played.blocks("Null Output");
    std::vector<float> left, right;
    for (std::size_t b = blocks.size() - 200; b < blocks.size(); ++b)
        for (std::size_t i = 0; i + 1 < blocks[b].samples.size(); i += 2) {
            left.push_back(blocks[b].samples[i]);
            right.push_back(blocks[b].samples[i + 1]);
        }
    EXPECT_NEAR(peakOf(left, 0, left.size()), kTonePeak, 0.002f);
    EXPECT_NEAR(peakOf(right, 0, right.size()), kTonePeak, 0.002f);
    engine.stop();
    EXPECT_TRUE(engine.status().deviceUnderruns.empty());  // stop closes the devices
}

// A live strip read from a capture device's ring, with a post-fader tap.
struct CapturedStrip {
    CapturedStrip(const std::string& device, const std::string& key, AudioEngine& engine, MixConfig& config)
        : ring(std::make_shared<AudioRing>(2, 48000)), in(device, "1 + 2", ring), tap(engine.addTap("ch:" + key, 2))
    {
        MixConfig::Strip strip;
        strip.name = key;
        strip.ring = ring;
        strip.live = true;
        config.strips.push_back(strip);
    }

    // Test thread: moves what the tap holds into `left`.
    void drain()
    {
        const std::uint64_t frames = tap->ring.available();
        std::vector<float> block(std::size_t(frames) * 2);
        tap->ring.read(block.data(), frames);
        for (std::size_t i = 0; i < block.size(); i += 2)
            left.push_back(block[i]);
    }

    std::shared_ptr<AudioRing> ring;
    AudioDeviceIn in;
    std::shared_ptr<AudioTap> tap;
    std::vector<float> left;
};

// The first frame after the priming silence, or the end.
std::size_t firstSound(const std::vector<float>& x)
{
    const auto it = std::find_if(x.begin(), x.end(), [](float v) { return v != 0.0f; });
    return std::size_t(it - x.begin());
}

// The tone's frequency in mixed frames: rising zero crossings per second.
double toneHz(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) * 48000.0 / double(last - first);
}

TEST_F(EngineDevicesTest, LiveStripsFromDevicesOffRateBy1000PpmPlayWithoutGaps)
{
    addDevices({{.name = "Fast Mic", .ppm = 1000.0, .signal = NullSignal::Tone},
                {.name = "Slow Mic", .ppm = -1000.0, .signal = NullSignal::Tone}});
    AudioEngine engine;
    MixConfig config;
    CapturedStrip fast("Fast Mic", "fast", engine, config);
    CapturedStrip slow("Slow Mic", "slow", engine, config);
    ASSERT_TRUE(fast.in.ok && slow.in.ok) << fast.in.error << slow.in.error;
    engine.setConfig(std::make_shared<MixConfig>(config));
    engine.start();
    // 1000 ppm is 48 frames a second: uncorrected, the slow device would have
    // eaten the 10 ms the strip keeps in hand after about 10 s. (The fast one
    // is squeezed only once it is 10 ms ahead, which takes up to 20 s; the
    // buffering's own tests cover that.)
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fast.drain();
        slow.drain();
    }
    engine.stop();
    fast.drain();
    slow.drain();

    struct Case {
        const char* name;
        const CapturedStrip& strip;
    };
    for (const Case& c : {Case{"fast", fast}, Case{"slow", slow}}) {
        const std::vector<float>& x = c.strip.left;
        const std::size_t start = firstSound(x);
        ASSERT_LT(start, std::size_t(48000)) << c.name << " never played";
        ASSERT_GT(x.size() - start, std::size_t(48000 * 13)) << c.name;
        // Every millisecond (one period of the tone) from then on carries it.
        for (std::size_t at = start; at + 48 <= x.size(); at += 48)
            ASSERT_GT(peakOf(x, at, at + 48), 0.9f * kTonePeak) << c.name << ": a gap " << at - start << " frames in";
    }
    // The slow strip follows its device's clock: the tone, 1 kHz on the
    // device, comes out of the mixer lower while the buffer is brought back
    // to its target (uncorrected: exactly 1 kHz). Measured over the whole run
    // after priming, since when the correction starts depends on the load.
    const std::size_t slowStart = firstSound(slow.left) + 48000;
    EXPECT_LT(toneHz(slow.left, slowStart, slow.left.size()), 999.95)
        << "the slow device's lag is not made up";
}

TEST_F(EngineDevicesTest, VirtualCablesPlayTheEnginesTapsAndCloseWithTheEngine)
{
    addDevices({{.name = "Cable In", .playback = true}});
    auto engine = std::make_unique<AudioEngine>();
    engine->setConfig(masterTone());
    AudioOutputs outputs;
    outputs.master.virtualCable = "Cable In";
    outputs.buses.A.virtualCable = "Missing Cable";
    ::testing::internal::CaptureStderr();
    engine->applyVirtualCables(outputs);
    engine->applyVirtualCables(outputs);  // unchanged: nothing reopens, nothing is written again
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Kavren: virtual cable Missing Cable: Audio device not found: Missing Cable\n");

    engine->start();
    ASSERT_TRUE(waitFor([&] {
        for (const PlayedSound::Block& b : played.blocks("Cable In"))
            if (peakOf(b.samples, 0, b.samples.size()) > 0.9f * kTonePeak)
                return true;
        return false;
    })) << "the master tone does not reach the cable";

    engine.reset();  // its cables close with it
    const std::size_t closed = played.count("Cable In");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(played.count("Cable In"), closed);
    releaseVirtualCables();  // nothing left that points to the engine
}

}  // namespace
}  // namespace kvn::test
