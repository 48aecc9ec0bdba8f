// The system back end against a real PulseAudio server that the test starts
// with a null sink: what the program plays is recorded from the sink's
// monitor with parec and measured. Skipped where no server can run.
#include "audio/audio_device_in.h"
#include "audio/audio_devices.h"
#include "audio/audio_engine.h"
#include "audio/audio_ring.h"
#include "audio/mix_config.h"
#include "audio/playback_device.h"
#include "device_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <ctime>

namespace kvn::test {
namespace {

const std::string kSink = "Kavren Test Sink";
const std::string kMonitor = "Monitor of Kavren Test Sink";
const double kToneRms = std::pow(10.0, -18.0 / 20.0) / std::sqrt(2.0);

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The engine playing its master test tone (1 kHz at −18 dBFS) into a device.
class ToneEngine {
public:
    explicit ToneEngine(const std::string& device)
    {
        auto config = std::make_shared<MixConfig>();
        config->buses[0].testSignal = 1;
        engine.setConfig(config);
        engine.setDeviceOutput("master", device, "1 + 2");
    }

    bool playing() { return engine.status().deviceUnderruns.count("master") == 1; }
    std::int64_t underruns() { return engine.status().deviceUnderruns.at("master"); }

    AudioEngine engine;
};

class PulseDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("parec").isEmpty())
            GTEST_SKIP() << "no PulseAudio server can run here: pulseaudio or parec is not installed";
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");  // private to this test process
        server_.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--log-target=stderr"};
        // The server loads its modules in order: the sink before the socket,
        // so that a client that finds the socket finds the sink too.
        if (withSink_)
            args << "--load=module-null-sink sink_name=kvn_test rate=48000 channels=2 "
                    "sink_properties=\"device.description='Kavren Test Sink'\"";
        args << "--load=module-native-protocol-unix";
        // A server an earlier test killed left its socket behind: the wait
        // below is for this server's.
        QFile::remove(runtime + "/pulse/native");
        server_.start("pulseaudio", args);
        const bool up = server_.waitForStarted(5000) && waitFor([&] {
            return server_.state() != QProcess::Running || QFile::exists(runtime + "/pulse/native");
        }, 10.0) && server_.state() == QProcess::Running;
        if (!up)
            GTEST_SKIP() << "no PulseAudio server can run here: " << server_.readAll().toStdString();
        ASSERT_TRUE(selectAudioBackend("system"));
    }

    void TearDown() override
    {
        if (parec_.state() != QProcess::NotRunning) {
            parec_.kill();
            parec_.waitForFinished(5000);
        }
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
        selectAudioBackend("null");
    }

    // Records the sink's monitor as 48 kHz stereo float into a file (a pipe
    // nobody reads while the test sleeps would fill and stall parec); a low
    // latency also keeps the null sink rendering in small steps.
    void startRecording()
    {
        parec_.setStandardOutputFile(recordingPath());
        parec_.start("parec", {"--device=kvn_test.monitor", "--format=float32le", "--rate=48000", "--channels=2",
                               "--latency-msec=20", "--raw"});
        ASSERT_TRUE(parec_.waitForStarted(5000));
    }

    std::vector<float> stopRecording()
    {
        parec_.terminate();
        parec_.waitForFinished(5000);
        QFile file(recordingPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

    static QString recordingPath() { return QDir::homePath() + "/monitor.raw"; }

    bool withSink_ = true;
    QProcess server_;
    QProcess parec_;
};

class PulseWithoutSinksTest : public PulseDeviceTest {
protected:
    PulseWithoutSinksTest() { withSink_ = false; }
};

double rmsOf(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(std::max<std::size_t>(1, to - from)));
}

// The tone's level over [from, to): the median of 50 ms windows, so that a
// gap left by a missed deadline on a loaded machine does not move it.
double steadyRmsOf(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    constexpr std::size_t window = 2 * 2400;
    std::vector<double> levels;
    for (std::size_t at = from; at + window <= to; at += window)
        levels.push_back(rmsOf(samples, at, at + window));
    if (levels.empty())
        return 0.0;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

TEST_F(PulseDeviceTest, TheEnginePlaysIntoTheSinkAndTheMonitorIsCaptured)
{
    const std::vector<AudioDeviceInfo> outputs = AudioEngine::outputDevices();
    ASSERT_TRUE(std::any_of(outputs.begin(), outputs.end(), [](const AudioDeviceInfo& d) { return d.name == kSink; }))
        << "the sink is not listed";
    const std::vector<AudioDeviceInfo> inputs = AudioEngine::inputDevices();
    ASSERT_TRUE(std::any_of(inputs.begin(), inputs.end(), [](const AudioDeviceInfo& d) { return d.name == kMonitor; }));
    EXPECT_TRUE(audioInputAvailable(kMonitor));

    startRecording();
    auto ring = std::make_shared<AudioRing>(2, 48000 * 4);
    AudioDeviceIn in(kMonitor, "1 + 2", ring);
    ASSERT_TRUE(in.ok) << in.error;
    ToneEngine tone(kSink);
    ASSERT_TRUE(tone.playing()) << "the sink did not open";
    tone.engine.start();
    // The capture is read as it comes: first until the tone is heard (on a
    // loaded machine the stream may take seconds to start), then while the
    // sink settles on its latency and the stream is measured.
    std::vector<float> captured;
    const auto drain = [&] {
        const std::size_t at = captured.size();
        captured.resize(at + std::size_t(ring->available()) * 2);
        captured.resize(at + std::size_t(ring->read(captured.data() + at, (captured.size() - at) / 2)) * 2);
    };
    const auto drainFor = [&](std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    ASSERT_TRUE(waitFor([&] {
        drain();
        return captured.size() >= 4800 && rmsOf(captured, captured.size() - 4800, captured.size()) > kToneRms / 2;
    }, 20.0)) << "the tone never reached the monitor";
    drainFor(std::chrono::seconds(2));
    const std::int64_t settled = tone.underruns();
    drainFor(std::chrono::seconds(2));
    // 400 callbacks. Deadlines are the sound server's and the scheduler's
    // business on a loaded CI machine; a stream that keeps starving is ours.
    EXPECT_LE(tone.underruns() - settled, 40) << "the stream kept starving while the tone played on";
    // Both recordings end while the tone plays: parec may take seconds to
    // stop on a loaded machine, and the sink records silence after the tone.
    drain();
    const std::vector<float> recorded = stopRecording();
    tone.engine.stop();

    // The last seconds of the recording hold the tone at its level.
    ASSERT_GT(recorded.size(), std::size_t(2 * 48000 * 2)) << "parec recorded too little";
    const std::size_t end = recorded.size() - 2 * 4800;  // leave the stop out
    const double level = 20.0 * std::log10(steadyRmsOf(recorded, end - 2 * 48000, end) / kToneRms);
    EXPECT_NEAR(level, 0.0, 1.0) << "dB against the tone played";

    // The capture of the monitor got the same tone.
    ASSERT_GT(captured.size(), std::size_t(2 * 48000 * 2));
    const std::size_t capturedEnd = captured.size() - 2 * 4800;
    const double capturedLevel = 20.0 * std::log10(steadyRmsOf(captured, capturedEnd - 2 * 48000, capturedEnd) / kToneRms);
    EXPECT_NEAR(capturedLevel, 0.0, 1.0) << "dB captured from the monitor";
}

TEST_F(PulseDeviceTest, AServerKilledMidStreamLeavesQuietDevicesThatCloseAndNoList)
{
    auto ring = std::make_shared<AudioRing>(2, 48000);
    AudioDeviceIn in(kMonitor, "1 + 2", ring);
    ASSERT_TRUE(in.ok) << in.error;
    {
        ToneEngine tone(kSink);
        ASSERT_TRUE(tone.playing());
        tone.engine.start();
        ASSERT_TRUE(waitFor([&] { return tone.engine.status().blocks >= 50; })) << "the mix runs";
        server_.kill();
        server_.waitForFinished(5000);
        const std::int64_t atKill = tone.engine.status().blocks;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Two broken streams must not spin: a spinning one burns a whole core.
        const double cpu = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_LT(processCpuSeconds() - cpu, 0.5);
        EXPECT_TRUE(waitFor([&] { return tone.engine.status().blocks >= atKill + 50; })) << "the mix went on";
    }  // the engine closes its broken device on this side
    // Nothing is listed any more and the sink cannot be opened again.
    const std::vector<AudioDeviceInfo> outputs = playbackDeviceList();
    EXPECT_FALSE(std::any_of(outputs.begin(), outputs.end(), [](const AudioDeviceInfo& d) { return d.name == kSink; }));
    PlaybackDevice again(kSink, "1 + 2");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "Audio device not found: " + kSink);
}

TEST_F(PulseWithoutSinksTest, AServerWithoutAnyDeviceListsNothing)
{
    // RtAudio's own listing would crash on such a server. What remains is
    // ALSA, whose "default" leads to the server.
    for (const std::vector<AudioDeviceInfo>& list : {playbackDeviceList(), captureDeviceList()})
        for (const AudioDeviceInfo& d : list)
            EXPECT_EQ(d.name, "default");
}

TEST(NoSoundServerTest, ListsAreEmptyAndOpensFailWithTheirMessages)
{
    ASSERT_TRUE(selectAudioBackend("system"));
    if (!playbackDeviceList().empty() || !captureDeviceList().empty()) {
        selectAudioBackend("null");
        GTEST_SKIP() << "this machine has sound devices";
    }
    PlaybackDevice out("default", "1 + 2");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "Unable to open audio device default");
    AudioDeviceIn in("", "1 + 2", std::make_shared<AudioRing>(2, 4800));
    EXPECT_EQ(in.error, "Unable to open audio input ");
    AudioDeviceIn named("USB Mic", "1 + 2", std::make_shared<AudioRing>(2, 4800));
    EXPECT_EQ(named.error, "Audio device not found: USB Mic");
    selectAudioBackend("null");
}

}  // namespace
}  // namespace kvn::test
