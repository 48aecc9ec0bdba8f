// App Audio on PulseAudio: the search for a program by name over fixed
// process trees, and the capture of a real player (paplay) on a private
// server that the test starts. Skipped where no server can run.
#include "audio/app_audio_pulse.h"
#include "audio/audio_device_in.h"
#include "audio/audio_engine.h"
#include "audio/mix_config.h"
#include "audio/strip_meters.h"
#include "audio/audio_ring.h"
#include "device_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <csignal>
#include <unistd.h>

namespace kvn::appaudio {
namespace {

using kvn::test::waitFor;

// pid → name, and the tree 1 ← 10 (browser) ← 11 (browser) ← 12 (browser),
// 1 ← 20 (player) ← 21 (helper), 1 ← 30 (browser, another one), 1 ← 40 (us) ← 41 (player).
const ProcessTree kTree{{1, 0}, {10, 1}, {11, 10}, {12, 11}, {20, 1}, {21, 20}, {30, 1}, {40, 1}, {41, 40}};
const std::map<std::uint32_t, std::string> kNames{{1, "init"},     {10, "browser"}, {11, "browser"},
                                                  {12, "browser"}, {20, "player"},  {21, "helper"},
                                                  {30, "browser"}, {40, "kavren"},  {41, "player"}};
// A pid without an entry gives an empty name, which matches none of the names searched for here;
// 99 takes this path.
std::string nameOf(std::uint32_t pid)
{
    const auto it = kNames.find(pid);
    return it == kNames.end() ? std::string() : it->second;
}

TEST(AppAudioTargets, AProgramIsFoundByNameFromItsTopmostSameNamedProcess)
{
    // The walk climbs while the parent has the same name: 12 to 11 to 10, where the parent 1 is
    // "init", so 10 is the answer. A pid missing from the tree has no parent to climb to and comes
    // back unchanged.
    EXPECT_EQ(sameNameRoot(12, "browser", kTree, nameOf), 10u);  // the child that plays → the main process
    EXPECT_EQ(sameNameRoot(21, "helper", kTree, nameOf), 21u);    // a parent of another name stops the walk
    EXPECT_EQ(sameNameRoot(99, "browser", kTree, nameOf), 99u);   // not in the tree

    const struct {
        std::string name;
        // A std::set iterates in ascending order whatever order the case lists its pids in, so
        // {30, 12} is tried as 12, then 30.
        std::set<std::uint32_t> playing;
        std::uint32_t expected;
    } cases[] = {
        {"browser", {12}, 10},    // playing first, then up to its root
        {"browser", {30, 12}, 10},  // ascending ids: 12 before 30
        {"browser", {}, 10},      // nobody plays: every process by id
        {"player", {41}, 20},     // ours (under 40) never counts, the other player does
        {"kavren", {}, 0},        // this program itself
        {"absent", {12}, 0},
    };
    for (const auto& c : cases) {
        CaptureState state;
        state.targetName = c.name;
        // The argument 40 stands for this program's own pid, and a result of 0 means no target. In
        // the "player" case 41 plays but sits below 40, so it is passed over; 20 is then found
        // although it is not playing.
        EXPECT_EQ(findTarget(state, kTree, c.playing, 40, nameOf), c.expected) << c.name;
    }
}

TEST(AppAudioTargets, TheOwnTreeWalkEndsAtLoopsAndGaps)
{
    EXPECT_TRUE(inTreeOf(41, 40, kTree));
    EXPECT_TRUE(inTreeOf(40, 40, kTree));
    // The walk goes 21, 20, 1, 0 and ends there, because 0 has no entry in the tree.
    EXPECT_FALSE(inTreeOf(21, 40, kTree));
    // Following parents here alternates between 5 and 6 for good, so the walk needs an end of its
    // own. The call returning at all is half of what is checked.
    const ProcessTree loop{{5, 6}, {6, 5}};
    EXPECT_FALSE(inTreeOf(5, 7, loop));
    const ProcessTree self{{5, 5}};
    EXPECT_FALSE(inTreeOf(5, 7, self));
}

TEST(AppAudioTargets, ProcessNamesAreExecutableFileNames)
{
    // This ties the test to the file name of its executable: renaming the test binary means
    // changing this string too.
    EXPECT_EQ(processName(std::uint32_t(getpid())), "test_audio");
    EXPECT_EQ(processName(0), "");
    // The cast gives 4294967294, far above the pids Linux hands out, so no process can match.
    EXPECT_EQ(processName(std::uint32_t(-2)), "");
    const ProcessTree tree = processTree();
    ASSERT_TRUE(tree.count(std::uint32_t(getpid())));
    EXPECT_EQ(tree.at(std::uint32_t(getpid())), std::uint32_t(getppid()));
}

TEST(AppAudioWithoutServer, ListsNothingAndSaysWhatItNeeds)
{
    // The test's runtime folder is its own: no server socket there.
    qputenv("PULSE_SERVER", "unix:" + QDir::tempPath().toUtf8() + "/no-such-pulse-socket");
    setProvider(pulseProvider());
    EXPECT_TRUE(listLabels().empty());
    AudioDeviceIn in(std::string(kAllSoundLabel), "1 + 2", std::make_shared<AudioRing>(2, 4800));
    EXPECT_FALSE(in.ok);
    EXPECT_EQ(in.error, "App Audio needs a PulseAudio sound server");
    setProvider({});
    // PULSE_SERVER overrides the default socket lookup. Left set, it would send the later tests of
    // this process to the missing socket instead of the private server.
    qunsetenv("PULSE_SERVER");
}

// The RMS of a sine is its peak divided by the square root of 2, here about 0.177. With the
// tolerance of 0.02 used below, levels from about 0.157 to 0.197 pass.
const double kToneRms = 0.25 / std::sqrt(2.0);

// A private server with a null sink, and paplay playing a 1 kHz tone into it.
class AppAudioPulseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("paplay").isEmpty())
            GTEST_SKIP() << "no PulseAudio server can run here: pulseaudio or paplay is not installed";
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // The server logs to stderr; merging the channels lets readAll() put that log into the
        // skip message.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // Without daemonizing, the QProcess stays attached to the server itself and can end it.
        // The idle time of -1 keeps the server alive while no client is connected, and -n leaves
        // out the default startup script, so only the modules loaded here exist.
        server_.start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                                     "--log-target=stderr", "--load=module-native-protocol-unix",
                                     "--load=module-null-sink sink_name=kvn_app rate=48000 channels=2"});
        // The wait also ends when the server dies early, so its state is checked once more
        // afterwards to tell that from a socket that appeared.
        const bool up = server_.waitForStarted(5000) && waitFor([&] {
            return server_.state() != QProcess::Running || QFile::exists(runtime + "/pulse/native");
        }, 10.0) && server_.state() == QProcess::Running;
        if (!up)
            GTEST_SKIP() << "no PulseAudio server can run here: " << server_.readAll().toStdString();
        writeTone(tonePath());
        setProvider(pulseProvider());
    }

    // GoogleTest runs this after a skipped SetUp too, so it has to cope with a server that never
    // started and a player that was never launched.
    void TearDown() override
    {
        setProvider({});
        stopPlayer();
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }

    // 60 s of a 1 kHz sine at 0.25 peak, 16-bit stereo at 48 kHz.
    static void writeTone(const QString& path)
    {
        const std::uint32_t frames = 48000 * 60;
        QByteArray wav;
        // The bytes are copied in host order, which matches the little-endian RIFF format only on
        // a little-endian machine.
        auto u32 = [&](std::uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
        wav.append("RIFF");
        // The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the format chunk, 8
        // for the data header, then 4 bytes per frame. For 2,880,000 frames that is 11,520,036.
        u32(36 + frames * 4);
        wav.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(2);
        u32(48000);
        u32(48000 * 4);
        u16(4);
        u16(16);
        wav.append("data");
        u32(frames * 4);
        for (std::uint32_t i = 0; i < frames; ++i) {
            // One period is 48 frames. At i = 12 the sine is 1 and 8191.75 rounds to 8192, which
            // is 0.25 of the 16-bit full scale of 32768.
            const auto s = std::int16_t(std::lround(0.25 * 32767.0 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0)));
            u16(std::uint16_t(s));
            u16(std::uint16_t(s));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
    }

    static QString tonePath() { return QDir::homePath() + "/tone.wav"; }

    // Another program's player: detached, so not in this process's tree.
    void startPlayer()
    {
        qint64 pid = 0;
        ASSERT_TRUE(QProcess::startDetached("paplay", {"--device=kvn_app", tonePath()}, QString(), &pid));
        player_ = pid_t(pid);
    }

    void stopPlayer()
    {
        if (player_ <= 0)
            return;
        ::kill(player_, SIGKILL);
        // Signal 0 only probes whether the pid still exists. The player is not a child of this
        // process, so it cannot be waited for with waitpid.
        waitFor([&] { return ::kill(player_, 0) != 0; }, 5.0);
        // Clearing the pid makes the later call from TearDown do nothing, rather than signal a
        // number the system may have reused.
        player_ = 0;
    }

    // The level of the last 200 ms that reached the ring, emptying it.
    static double recentRms(AudioRing& ring)
    {
        std::vector<float> samples(std::size_t(ring.available()) * 2);
        ring.read(samples.data(), samples.size() / 2);
        // Counted in samples, not frames: 9600 stereo frames are 200 ms at 48 kHz. With less
        // waiting, all of it is taken; an empty ring gives 0.0, the same as silence.
        const std::size_t take = std::min<std::size_t>(samples.size(), 2 * 9600);
        double sum = 0;
        for (std::size_t i = samples.size() - take; i < samples.size(); ++i)
            sum += double(samples[i]) * samples[i];
        return take ? std::sqrt(sum / double(take)) : 0.0;
    }

    QProcess server_;
    pid_t player_ = 0;
};

TEST_F(AppAudioPulseTest, CapturesThePlayerAndFollowsItAcrossARestart)
{
    startPlayer();
    // The player needs time to connect and open its stream, so the list is polled.
    ASSERT_TRUE(waitFor([] {
        const auto labels = listLabels();
        return std::find(labels.begin(), labels.end(), "App Audio: paplay") != labels.end();
    }, 10.0)) << "the player is not listed";
    const std::vector<std::string> labels = listLabels();
    EXPECT_EQ(labels.front(), kAllSoundLabel);

    // An input strip of the mixer fed by the capture: its meters show the tone's peak.
    {
        // This ring is read by the engine alone, as a ring has one consumer. The checks with
        // recentRms() further down therefore use a second capture with its own ring.
        auto ring = std::make_shared<AudioRing>(2, 48000);
        AudioDeviceIn in("App Audio: paplay", "1 + 2", ring);
        ASSERT_TRUE(in.ok) << in.error;
        auto meters = std::make_shared<StripMeters>();
        auto config = std::make_shared<MixConfig>();
        MixConfig::Strip strip;
        strip.name = "app";
        strip.ring = ring;
        strip.live = true;
        strip.meters = meters;
        config->strips.push_back(strip);
        AudioEngine engine;
        engine.setConfig(config);
        engine.start();
        EXPECT_TRUE(waitFor([&] {
            return std::abs(meters->channelPeaks[0][0].load() - 0.25f) < 0.03f &&
                   std::abs(meters->channelPeaks[1][0].load() - 0.25f) < 0.03f;
        }, 10.0)) << "meters at " << meters->channelPeaks[0][0].load() << ", " << meters->channelPeaks[1][0].load();
        engine.stop();
    }

    auto ring = std::make_shared<AudioRing>(2, 48000 * 4);
    AudioDeviceIn in("App Audio: paplay", "1 + 2", ring);
    ASSERT_TRUE(in.ok) << in.error;
    EXPECT_TRUE(waitFor([&] { return std::abs(recentRms(*ring) - kToneRms) < 0.02; }, 10.0))
        << "the tone did not reach the ring";

    // The player exits: silence, the capture goes on looking for it.
    stopPlayer();
    // The first reading may still hold the tone. Each poll empties the ring, so later ones see
    // only what arrived since.
    EXPECT_TRUE(waitFor([&] { return recentRms(*ring) < 0.001; }, 5.0));
    // It starts again: sound comes back without reopening.
    startPlayer();
    // The restarted player has a new pid, so the same capture can find it only by its name.
    EXPECT_TRUE(waitFor([&] { return std::abs(recentRms(*ring) - kToneRms) < 0.02; }, 10.0))
        << "the tone did not come back after the player restarted";
}

TEST_F(AppAudioPulseTest, ThisProgramsOwnPlayerIsNeitherListedNorCaptured)
{
    QProcess ownPlayer;
    // Started as a child, unlike in startPlayer(), so it belongs to this process's tree.
    ownPlayer.start("paplay", {"--device=kvn_app", tonePath()});
    ASSERT_TRUE(ownPlayer.waitForStarted(5000));
    // Without proof that the player is really playing, the checks below would pass for lack of any
    // sound.
    ASSERT_TRUE(waitFor([] { return !audioProcessIds().empty(); }, 10.0)) << "the player did not play";
    EXPECT_EQ(listLabels(), std::vector<std::string>{std::string(kAllSoundLabel)});
    auto ring = std::make_shared<AudioRing>(2, 48000 * 4);
    AudioDeviceIn all(std::string(kAllSoundLabel), "1 + 2", ring);
    ASSERT_TRUE(all.ok) << all.error;
    // One second fits easily into the ring's four, so no frame is dropped before the level is
    // taken.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(recentRms(*ring), 0.001) << "our own sound was captured";
    // TearDown knows only player_, so this one is ended here.
    ownPlayer.kill();
    ownPlayer.waitForFinished(5000);
}

TEST_F(AppAudioPulseTest, AllSoundTakesEveryOtherProgramAndANotRunningOneIsSilentUntilItStarts)
{
    auto everything = std::make_shared<AudioRing>(2, 48000 * 4);
    AudioDeviceIn all(std::string(kAllSoundLabel), "1 + 2", everything);
    ASSERT_TRUE(all.ok) << all.error;
    auto later = std::make_shared<AudioRing>(2, 48000 * 4);
    AudioDeviceIn waiting("App Audio: paplay", "1 + 2", later);
    // Opening succeeds although no paplay runs yet; a missing program is not an error.
    ASSERT_TRUE(waiting.ok) << waiting.error;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(later->available(), 0u) << "sound before the program runs";

    startPlayer();
    EXPECT_TRUE(waitFor([&] { return std::abs(recentRms(*everything) - kToneRms) < 0.02; }, 10.0));
    EXPECT_TRUE(waitFor([&] { return std::abs(recentRms(*later) - kToneRms) < 0.02; }, 10.0));
}

}  // namespace
}  // namespace kvn::appaudio
