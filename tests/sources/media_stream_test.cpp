// Network streams in the media source: SRT from a real srt-live-transmit
// relay and through the program's own receiver, the link figures, the
// address checks, and reconnection after an end or a refused attempt.
#include "sources/srt_input.h"
#include "media_test_support.h"
#include "support/free_udp_port.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::test {
namespace {

bool hasProgram(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// The relay: the TS file looped at its own pace into srt-live-transmit,
// which calls the source's listener (and calls again until it answers).
struct Relay {
    QProcess process;
    explicit Relay(int port)
    {
        const QString loop = QStringLiteral(
                                 "while :; do ffmpeg -nostdin -loglevel error -re -stream_loop -1 -i '%1' -c copy -f mpegts - "
                                 "| srt-live-transmit -q file://con 'srt://127.0.0.1:%2?mode=caller&latency=120'; "
                                 "sleep 0.3; done")
                                 .arg(QString::fromStdString(mediaFile("red_tone.ts")))
                                 .arg(port);
        process.setProgram(QStringLiteral("setsid"));
        process.setArguments({QStringLiteral("sh"), QStringLiteral("-c"), loop});
        process.start();
    }
    ~Relay()
    {
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGTERM);
        process.waitForFinished(3000);
    }
};

TEST(MediaStream, AnSrtListenerPlaysWhatARelaySendsAndCountsTheLink)
{
    if (!hasProgram("srt-live-transmit"))
        GTEST_SKIP() << "srt-live-transmit (srt-tools) is not installed";
    const int port = freeUdpPort();
    PlayedMedia media("Stream", "srt://127.0.0.1:" + std::to_string(port) + "?mode=listener&latency=120000",
                      [](MediaOptions& o) { o.stream = true; });
    Relay relay(port);
    ASSERT_TRUE(media.tickUntil([&] { return near(media.centre(), 255, 0, 0, 12); }, 15000)) << "the relay's red";
    const std::vector<float> peaks = media.soundPeaks(600);
    EXPECT_NEAR(peaks[0], 0.1, 0.03) << "the relay's tone";

    SourceTiming first;
    ASSERT_TRUE(media.source->timingInfo(first));
    media.tickFor(1500);
    SourceTiming later;
    ASSERT_TRUE(media.source->timingInfo(later));
    EXPECT_GT(later.bytes, first.bytes);
    EXPECT_GT(later.durationMs, first.durationMs);
    EXPECT_GT(later.mbps, 0.0);
}

// A receiver that hands out a TS file in 1316-byte packets, now and then
// with nothing ready, as a live link would.
struct FileReceiver : SrtReceiver {
    QByteArray data;
    int at = 0;
    int calls = 0;
    explicit FileReceiver(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        data = file.readAll();
    }
    int recv(char* buffer, int size) override
    {
        if (++calls % 3 == 0)
            return 0;
        if (at >= data.size())
            return -1;
        const int n = std::min({size, 1316, int(data.size()) - at});
        std::memcpy(buffer, data.constData() + at, std::size_t(n));
        at += n;
        return n;
    }
    bool stats(SrtLinkStats& out) override
    {
        out.bytes = at;
        out.mbps = 2.5;
        out.lossPct = 0;
        out.rttMs = 1.5;
        return true;
    }
};

struct OwnReceiverPath : ::testing::Test {
    void SetUp() override { setSrtThroughConnector(true); }
    void TearDown() override
    {
        setSrtThroughConnector(false);
        setSrtConnector({});
    }
};

TEST_F(OwnReceiverPath, PlaysThroughTheCustomReader)
{
    SrtInputSettings asked;
    setSrtConnector([&](const SrtInputSettings& settings, const std::function<bool()>&, std::string&) {
        asked = settings;
        return std::make_unique<FileReceiver>(mediaFile("red_tone.ts"));
    });
    PlayedMedia media("Stream", "srt://127.0.0.1?mode=listener&latency=120000&passphrase=a%20b%26c",
                      [](MediaOptions& o) { o.stream = true; });
    ASSERT_TRUE(media.tickUntil([&] { return near(media.centre(), 255, 0, 0, 12); }, 10000));
    EXPECT_EQ(asked.mode, "listener");
    EXPECT_EQ(asked.port, 10000);
    EXPECT_EQ(asked.latencyMs, 120);
    EXPECT_EQ(asked.passphrase, "a b&c");
    EXPECT_EQ(asked.keyLength, 16);
    SourceTiming timing;
    ASSERT_TRUE(media.tickUntil([&] { return media.source->timingInfo(timing) && timing.rttMs == 1.5; }));
    EXPECT_GT(timing.bytes, 0);
    EXPECT_EQ(timing.mbps, 2.5);
}

TEST_F(OwnReceiverPath, WithoutTheLibraryOrWithABadAddressItSaysWhy)
{
    PlayedMedia missing("Stream", "srt://127.0.0.1:9000", [](MediaOptions& o) { o.stream = true; });
    ASSERT_TRUE(missing.opened());
    EXPECT_EQ(missing.reported()[0].error, "SRT needs libsrt (not found)");

    setSrtConnector([](const SrtInputSettings&, const std::function<bool()>&, std::string& error) {
        error = "SRT bind failed: Address already in use";
        return std::unique_ptr<SrtReceiver>();
    });
    PlayedMedia busy("Stream", "srt://127.0.0.1:9000?mode=listener", [](MediaOptions& o) { o.stream = true; });
    ASSERT_TRUE(busy.opened());
    EXPECT_EQ(busy.reported()[0].error, "SRT bind failed: Address already in use");
}

TEST(SrtAddress, ReadsTheSettingsAndRefusesBadNumbers)
{
    SrtInputSettings s;
    std::string error;
    ASSERT_TRUE(parseSrtUrl("srt://cam.local", s, error));
    EXPECT_EQ(s.mode, "caller");
    EXPECT_EQ(s.host, "cam.local");
    EXPECT_EQ(s.port, 10000);
    EXPECT_EQ(s.latencyMs, 200);
    EXPECT_EQ(s.keyLength, 16);
    ASSERT_TRUE(parseSrtUrl("srt://0.0.0.0:9000?mode=listener&latency=120000&pbkeylen=32&streamid=cam%2F1", s, error));
    EXPECT_EQ(s.port, 9000);
    EXPECT_EQ(s.latencyMs, 120);
    EXPECT_EQ(s.keyLength, 32);
    EXPECT_EQ(s.streamId, "cam/1");

    for (const char* bad : {"srt://h:1?latency=abc", "srt://h:1?latency=-5", "srt://h:1?mode=sideways",
                            "srt://h:abc", "srt://h:70000", "srt://h:1?pbkeylen=x&passphrase=secret-1"}) {
        EXPECT_FALSE(parseSrtUrl(bad, s, error)) << bad;
        EXPECT_EQ(error.rfind("SRT address: ", 0), 0u) << error;
        EXPECT_EQ(error.find("secret-1"), std::string::npos);
    }
}

TEST(SrtAddress, ALatencyThatIsNoNumberIsReportedOnTheInput)
{
    PlayedMedia media("Stream", "srt://127.0.0.1:9000?latency=abc", [](MediaOptions& o) { o.stream = true; });
    ASSERT_TRUE(media.opened());
    EXPECT_EQ(media.reported()[0].error, "SRT address: latency must be a whole number of microseconds");
}

struct EmptyReceiver : SrtReceiver {
    std::atomic<int> calls{0};
    int recv(char*, int) override
    {
        ++calls;
        return 0;
    }
    bool stats(SrtLinkStats&) override { return false; }
};

TEST(SrtAddress, AnIdleLinkIsWaitedForWithoutSpinning)
{
    EmptyReceiver receiver;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    std::uint8_t buffer[1316];
    EXPECT_LT(readSrt(receiver, stop, buffer, sizeof buffer), 0) << "ends once stopped";
    stopper.join();
    EXPECT_LE(receiver.calls.load(), 110) << "about one try every 2 ms, not millions";
    EXPECT_GE(receiver.calls.load(), 10);
}

TEST(MediaStream, AStreamThatEndsReconnectsAfterTwoSeconds)
{
    PlayedMedia media("Stream", mediaFile("red_tone.ts"), [](MediaOptions& o) { o.stream = true; });
    std::vector<std::pair<std::int64_t, SourceInfo>> seen;
    const auto timed = [&] {
        const auto reports = media.reported();
        while (seen.size() < reports.size())
            seen.emplace_back(Source::steadyUs(), reports[seen.size()]);
        return seen;
    };
    ASSERT_TRUE(media.tickUntil([&] { return timed().size() >= 3; }, 10000));
    EXPECT_TRUE(seen[0].second.clearError);
    EXPECT_EQ(seen[1].second.error, "Stream disconnected, reconnecting\u2026");
    EXPECT_TRUE(seen[2].second.clearError) << "opened again";
    EXPECT_NEAR(double(seen[2].first - seen[1].first) / 1000.0, 2000, 400);
}

TEST(MediaStream, ARefusedAddressIsTriedAgainEveryTwoSeconds)
{
    const int port = freeUdpPort();  // nothing listens on it over TCP either
    PlayedMedia media("Stream", "http://127.0.0.1:" + std::to_string(port) + "/live.ts",
                      [](MediaOptions& o) { o.stream = true; });
    media.tickFor(5000);
    const auto reports = media.reported();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_LE(reports.size(), 4u);
    for (const SourceInfo& info : reports)
        EXPECT_EQ(info.error.value_or("").rfind("Unable to open: ", 0), 0u) << info.error.value_or("");
}

}  // namespace
}  // namespace kvn::test
