// The network test engine against a loopback stand-in server: the probe
// list and the fallback between the providers, latency, the transfers and
// their failures, and the monitor's arming.
#include "model/store.h"
#include "net_peer.h"
#include "remote/api_function.h"
#include "ui/tools/net_monitor.h"
#include "ui/tools/net_test_window.h"
#include "ui/tools/net_tester.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Long enough for every connection of a phase to reach the peer on a loaded
// machine before the phase ends.
constexpr int kShortTransferMs = 1500;

// Runs the event loop for `ms`.
void spin(int ms)
{
    // The loop is the timer's receiver, so a quit can't reach a loop that is already gone. While
    // the caller is held here, sockets and timers in this thread still run, which is how the peer
    // can answer at all.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    // The condition is tested before the clock, so one that already holds costs no wait. It is
    // tested again on return, so one that turns true in the last 10 ms slice still counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        spin(10);
    return done();
}

QByteArray probeList(const QString& base)
{
    // One arg() call replaces every %1, so the base must come without a trailing slash. The
    // latency and download lists put an entry with "?timeout=" first, so code that simply took the
    // first entry would pick the wrong address.
    return QStringLiteral(R"({"latency":{"probes":[{"url":"%1/ping?timeout=1"},{"url":"%1/ping"}]},
        "download":{"probes":[{"url":"%1/probes/50mb?timeout=3"},{"url":"%1/probes/50mb"}]},
        "upload":{"probes":[{"url":"%1/upload?size=100"}]}})")
        .arg(base)
        .toUtf8();
}

// The engine is one instance for the whole process, while gtest builds the store and the peer anew
// for each test. Set-up therefore points the engine at this test's store, and the peer's request
// counts start from zero.
class NetTester : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tester::instance().setStore(&store);
        Tester::instance().setDurations({kShortTransferMs, kShortTransferMs});
    }
    void TearDown() override
    {
        // A run still going uses the store and the peer, which are destroyed after this method, so
        // its end is awaited first. The harness flag and the environment variable are process-wide
        // and would otherwise leak into the next test.
        waitFor([] { return !Tester::instance().running(); }, 20000);
        setHarnessRunning(false);
        qunsetenv("KVN_NETTEST_ENDPOINTS");
    }
    void useServer(const QString& server)
    {
        store.patchSettings([&](AppSettings& s) { s.options.netTestServer = server.toStdString(); });
    }
    // The two providers at `probes` and `cloudflare`, through the harness's table.
    void useEndpoints(const QString& probes, const QString& cloudflare)
    {
        // The ASSERT below needs a function that returns void, and on failure it leaves only this
        // helper. The file is closed before its path is published, so that a reader finds the
        // whole text. The two-argument arg() fills both markers in one pass, so a percent sequence
        // inside the first address is left alone.
        const QString path = dir.filePath(QStringLiteral("endpoints.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"probes":"%1","cloudflare":"%2"})").arg(probes, cloudflare).toUtf8());
        file.close();
        qputenv("KVN_NETTEST_ENDPOINTS", path.toLocal8Bit());
        setHarnessRunning(true);
    }
    NetResult run(bool full = true)
    {
        // The engine must report running as soon as start() returns, before the event loop turns.
        // Otherwise the wait below would end at once and last() would hand back the result of an
        // earlier run.
        Tester& tester = Tester::instance();
        tester.start(full);
        EXPECT_TRUE(tester.running());
        EXPECT_TRUE(waitFor([&] { return !tester.running(); }, 20000));
        return tester.last();
    }

    QTemporaryDir dir;
    Store store;
    test::NetPeer peer;
};

TEST(NetTestText, ServersLabelsAndSummaries)
{
    EXPECT_EQ(normalizeServer(QStringLiteral("  ")), QStringLiteral("Yandex"));
    EXPECT_EQ(normalizeServer(QStringLiteral("Kavren")), QStringLiteral("Yandex"));
    EXPECT_EQ(normalizeServer(QStringLiteral("Cloudflare")), cloudflareServer());
    EXPECT_EQ(normalizeServer(QStringLiteral("cloudflare")), QStringLiteral("https://cloudflare"));
    EXPECT_EQ(normalizeServer(QStringLiteral("10.0.0.5:8080/")), QStringLiteral("https://10.0.0.5:8080"));
    EXPECT_EQ(normalizeServer(QStringLiteral("http://127.0.0.1:9//")), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(fallbackServer(QStringLiteral("Yandex")), cloudflareServer());
    EXPECT_EQ(fallbackServer(cloudflareServer()), QStringLiteral("Yandex"));
    // Only the two providers stand in for each other; a custom server has no fallback, shown by an
    // empty string.
    EXPECT_EQ(fallbackServer(QStringLiteral("https://10.0.0.5:8080")), QString());
    EXPECT_EQ(serverLabel(QStringLiteral("Yandex")), QStringLiteral("Yandex (Internetometer)"));
    EXPECT_EQ(serverLabel(QStringLiteral("https://10.0.0.5:8080")), QStringLiteral("10.0.0.5"));

    EXPECT_EQ(resultSummary({}), QString());
    // The values are latency, download, upload, error and time. A negative number means not
    // measured and its part is left out, while 0 is a measurement and is shown. An error text
    // replaces all the numbers.
    EXPECT_EQ(resultSummary({12.4, -1, 20.25, {}, 1}), QStringLiteral("latency 12 ms · upload 20.3 Mbps"));
    EXPECT_EQ(resultSummary({0, 94.06, 0, {}, 1}), QStringLiteral("latency 0 ms · download 94.1 Mbps · upload 0.0 Mbps"));
    EXPECT_EQ(resultSummary({12, 3, 4, QStringLiteral("Upload: x"), 1}), QStringLiteral("Upload: x"));

    // A few bytes in no time are not counted as a huge rate.
    EXPECT_DOUBLE_EQ(transferMbps(1000000, 0.0), 40.0);
    // 1,000,000 bytes are 8 Mbit, and 8 / 0.2 = 40, so a shorter time counts as 0.2 s. Over a real
    // 2 s the same bytes give 8 / 2 = 4.
    EXPECT_DOUBLE_EQ(transferMbps(1000000, 1e-9), 40.0);
    EXPECT_DOUBLE_EQ(transferMbps(1000000, 2.0), 4.0);
}

TEST(NetTestText, ProbeListParsing)
{
    const auto parse = [](const char* text) { return QJsonDocument::fromJson(QByteArray(text)); };
    const QJsonDocument good = QJsonDocument::fromJson(probeList(QStringLiteral("https://p")));
    EXPECT_EQ(probeUrl(good, QStringLiteral("latency"), QStringLiteral("/ping")), QStringLiteral("https://p/ping"));
    // Here the searched text stands in the middle of the address, whereas "/ping" above must not
    // match the entry that goes on with "?timeout=1".
    EXPECT_EQ(probeUrl(good, QStringLiteral("upload"), QStringLiteral("/upload?")), QStringLiteral("https://p/upload?size=100"));
    EXPECT_EQ(probeUrl(good, QStringLiteral("upload"), QStringLiteral("/ping")), QString());
    EXPECT_EQ(probeUrl(parse("not json"), QStringLiteral("latency"), QStringLiteral("/ping")), QString());
    EXPECT_EQ(probeUrl(parse(R"({"latency":[1]})"), QStringLiteral("latency"), QStringLiteral("/ping")), QString());
    // Entries of the wrong shape are passed over one by one: the number 3, then a url that is no
    // string, then the first usable one. A malformed neighbour must not cost the whole list.
    EXPECT_EQ(probeUrl(parse(R"({"latency":{"probes":[3,{"url":7},{"url":"x/ping"}]}})"), QStringLiteral("latency"),
                       QStringLiteral("/ping")),
              QStringLiteral("x/ping"));
}

TEST(NetTestText, StreamKbpsIsTheLargestProfile)
{
    // The rate of a profile is video plus audio, and the largest profile counts, not their sum:
    // 6000 + 160 = 6160. With no profiles the result is 0.
    Store store;
    store.settings.streaming.profiles.clear();
    EXPECT_EQ(streamKbps(store), 0);
    store.settings.streaming.profiles.resize(2);
    store.settings.streaming.profiles[0].quality.videoKbps = 6000;
    store.settings.streaming.profiles[0].quality.audioKbps = 160;
    store.settings.streaming.profiles[1].quality.videoKbps = 2500;
    EXPECT_EQ(streamKbps(store), 6160);
}

TEST(NetTestText, BandwidthVerdictsIncludeEquality)
{
    // The first row needs 35 Mbps: headroom is 1.4 times that.
    const auto firstRow = [](double upload) {
        // Cuts the table before its first closing row tag, so the verdict cell is the end of the
        // text and endsWith() can test it.
        const QString text = bandwidthTable(upload, 0);
        return text.section(QStringLiteral("</tr>"), 0, 0);
    };
    // 35 × 1.4 = 49, so 49 itself still fits and 48.9 is tight. At the bottom edge 35 itself is
    // still tight, and 30 is too much.
    EXPECT_TRUE(firstRow(50).endsWith(QStringLiteral("#2EB82E'>fits</td>"))) << firstRow(50).toStdString();
    EXPECT_TRUE(firstRow(49).endsWith(QStringLiteral("#2EB82E'>fits</td>")));
    EXPECT_TRUE(firstRow(48.9).endsWith(QStringLiteral("#E8A000'>tight (no headroom)</td>")));
    EXPECT_TRUE(firstRow(35).endsWith(QStringLiteral("#E8A000'>tight (no headroom)</td>")));
    EXPECT_TRUE(firstRow(30).endsWith(QStringLiteral("#D33'>too much</td>")));
    EXPECT_TRUE(firstRow(30).contains(QStringLiteral("4K (2160p) 60 fps</td><td style='padding-right:14px'>35.0 Mbps video")));
    EXPECT_EQ(bandwidthTable(30, 0).count(QStringLiteral("<tr>")), int(streamFormatNeeds().size()));

    // A stream rate of 0 leaves the row for the user's own setting out. With 6000 kbps the need is
    // 6.0 × 1.4 = 8.4 Mbps, so 8.4 fits and 8.3 does not.
    EXPECT_FALSE(bandwidthTable(30, 0).contains(QStringLiteral("Your stream setting")));
    EXPECT_TRUE(bandwidthTable(8.4, 6000).contains(QStringLiteral("Your stream setting: 6.0 Mbps → <span style='color:#2EB82E'>fits")));
    EXPECT_TRUE(bandwidthTable(8.3, 6000).contains(QStringLiteral("needs more upload")));
}

TEST_F(NetTester, FullRunOnACustomServer)
{
    // The added slash has to be dropped by the engine: the peer compares paths by prefix, and
    // "//__down" would match nothing.
    useServer(peer.address() + QStringLiteral("/"));
    const NetResult result = run();
    EXPECT_EQ(result.error, QString());
    EXPECT_GE(result.pingMs, 0);
    EXPECT_GT(result.downMbps, 0);
    EXPECT_GT(result.upMbps, 0);
    EXPECT_GT(result.at, 0);
    EXPECT_EQ(peer.seen(QStringLiteral("/__down?bytes=0")), 6);
    // The peer caps each answer at 1,048,576 bytes by default and then closes the connection, so
    // the number of requests depends on speed and only a lower bound can be tested.
    EXPECT_GE(peer.seen(QStringLiteral("/__down?bytes=25000000")), 4);
    // The peer records a length only after the whole body has arrived, so equality shows that at
    // least one upload was complete.
    EXPECT_EQ(peer.largestUpload(), kUploadBytes);
    EXPECT_EQ(Tester::instance().testedWith(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Tester::instance().progressText(), QString());
}

TEST_F(NetTester, RefusalsBeforeAndAfterBytes)
{
    useServer(peer.address());
    // The prefix stops at "25", so the latency requests with "bytes=0" are still answered and the
    // failure falls in the download phase.
    peer.refuse(QStringLiteral("/__down?bytes=25"), 404);
    NetResult result = run();
    EXPECT_EQ(result.error, QStringLiteral("Download: the server answered 404"));
    EXPECT_GE(result.pingMs, 0);  // measured before the failure, kept
    EXPECT_EQ(result.downMbps, -1);
    EXPECT_EQ(result.upMbps, -1);

    // Once bytes moved, a refused connection only ends itself.
    test::NetPeer later;
    // A fresh peer is used because refusals and counts stay with a peer. Its first two uploads get
    // 200 and the later ones 503.
    useServer(later.address());
    later.refuse(QStringLiteral("/__up"), 503, 2);
    result = run(false);
    EXPECT_EQ(result.error, QString());
    EXPECT_GT(result.upMbps, 0);
    EXPECT_EQ(result.pingMs, -1);  // an upload-only run
    EXPECT_EQ(later.seen(QStringLiteral("/__down")), 0);
}

TEST_F(NetTester, HungLatencyRequestFailsTheRun)
{
    useServer(peer.address());
    // The peer still counts a hung request but sends nothing back, so the run can end only by the
    // engine's own limit, within the 20 s that run() allows.
    peer.hang(QStringLiteral("/__down?bytes=0"));
    const NetResult result = run();
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.pingMs, -1);
    EXPECT_EQ(peer.seen(QStringLiteral("/__down?bytes=25")), 0);
}

TEST_F(NetTester, YandexProbesAndTheFallback)
{
    // The second peer plays the other provider, so each peer's own count tells which one a run
    // used.
    test::NetPeer cloudflare;
    useEndpoints(peer.address() + QStringLiteral("/internet/api/v0/get-probes"), cloudflare.address());
    useServer(QStringLiteral("Yandex"));
    peer.setProbes(probeList(peer.address()));
    NetResult result = run();
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(peer.seen(QStringLiteral("/ping")), 6);
    EXPECT_GE(peer.seen(QStringLiteral("/probes/50mb")), 4);
    // The list offers "size=100", yet the request asks for 8388608: the engine puts its own size
    // into the address.
    EXPECT_GE(peer.seen(QStringLiteral("/upload?size=8388608")), 4);
    // Every request path begins with "/", so this counts them all.
    EXPECT_EQ(cloudflare.seen(QStringLiteral("/")), 0);

    // A probe list that is not JSON moves the run to the other provider once.
    peer.setProbes("<html>");
    result = run();
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(cloudflare.seen(QStringLiteral("/__down?bytes=0")), 6);
    EXPECT_TRUE(Tester::instance().testedWith().startsWith(
        QStringLiteral("127.0.0.1 — Yandex (Internetometer) did not answer (Yandex: no test servers (")));

    // Both failing: both texts.
    peer.refuse(QStringLiteral("/internet"), 404);
    // Each provider now fails at its first step, the list for one and latency for the other, so
    // the error has to carry both reasons.
    cloudflare.refuse(QStringLiteral("/__down?bytes=0"), 500);
    result = run();
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Yandex (Internetometer) did not answer (Yandex: no test servers (")))
        << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("); 127.0.0.1: ")))
        << result.error.toStdString();
}

TEST_F(NetTester, MonitorArmingFollowsTheSettings)
{
    useServer(peer.address());
    store.patchSettings([](AppSettings& s) {
        s.options.netMonitor = true;
        s.options.netMonitorMinutes = 0;
    });
    armNetworkMonitor(store);
    // The period is held between 1 and 240 minutes: 0 becomes 60000 ms here, and 500 becomes 240 ×
    // 60000 below. A monitor that is off has period 0.
    EXPECT_EQ(networkMonitorPeriodMs(), 60000);
    ASSERT_TRUE(waitFor([] { return Tester::instance().running(); }, 5000));  // the first test after 1.5 s
    ASSERT_TRUE(waitFor([] { return !Tester::instance().running(); }, 10000));
    EXPECT_GT(Tester::instance().last().upMbps, 0);
    EXPECT_EQ(Tester::instance().last().pingMs, -1);

    // Read after the run has ended, so an equal count later means no further upload began. The 2 s
    // wait outlasts the 1.5 s delay of a first test.
    const int ups = peer.seen(QStringLiteral("/__up"));
    store.patchSettings([](AppSettings& s) { s.options.confirmExit = !s.options.confirmExit; });
    armNetworkMonitor(store);  // unchanged switch and period: no new test
    spin(2000);
    EXPECT_EQ(peer.seen(QStringLiteral("/__up")), ups);

    store.patchSettings([](AppSettings& s) { s.options.netMonitorMinutes = 500; });
    armNetworkMonitor(store);
    EXPECT_EQ(networkMonitorPeriodMs(), 240 * 60000);
    // Leaves the monitor off at the end, so that its timer starts no run during a later test.
    store.patchSettings([](AppSettings& s) { s.options.netMonitor = false; });
    armNetworkMonitor(store);
    EXPECT_EQ(networkMonitorPeriodMs(), 0);
    spin(2000);  // the single shot of the last restart finds the monitor off
    EXPECT_FALSE(Tester::instance().running());
}

}  // namespace
}  // namespace kvn
