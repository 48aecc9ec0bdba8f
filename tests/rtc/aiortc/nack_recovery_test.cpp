// H.264 to aiortc through the video chain the calls use (receiving
// session, H264RtpPacketizer, RtcpSrReporter, RtcpNackResponder): aiortc
// (h264_receiver.py) drops every tenth packet the first time it arrives,
// its NACKs bring each back, and ffprobe counts every frame sent in what
// aiortc recorded. Runs in a network namespace (tests/e2e/netns.sh).
#include "../connection_pair.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace kvn::rtc::test {
namespace {

constexpr int kFrames = 150;  // 5 s at 30 frames a second
constexpr int kTrailing = 2;  // aiortc hands a frame on when the next one starts
// Sent in real time: at three times that, the receiver on a loaded machine
// lost far more than it dropped (265 packets asked again for 68 dropped)
// and missed frames.
constexpr int kPace = 1;

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeJson(const QString& path, const QJsonObject& value)
{
    QFile file(path + ".tmp");
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(value).toJson(QJsonDocument::Compact));
    file.close();
    QFile::remove(path);
    return QFile::rename(path + ".tmp", path);
}

// The access units of an Annex B stream whose units each begin with an
// access unit delimiter (x264's aud=1).
std::vector<binary> accessUnits(const QByteArray& stream)
{
    std::vector<binary> units;
    const QByteArray delimiter("\x00\x00\x00\x01\x09", 5);
    qsizetype at = stream.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype next = stream.indexOf(delimiter, at + delimiter.size());
        const qsizetype end = next < 0 ? stream.size() : next;
        const auto* begin = reinterpret_cast<const std::byte*>(stream.constData() + at);
        units.emplace_back(begin, begin + (end - at));
        at = next;
    }
    return units;
}

QString run(const QString& program, const QStringList& arguments, int* code = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (code)
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(NackRecovery, AiortcDropsEveryTenthPacketAndGetsItBack)
{
    if (!QFile::exists("/usr/bin/python3") || run("/usr/bin/python3", {"-c", "import aiortc"}) != "" ||
        run("ffmpeg", {"-hide_banner", "-version"}).isEmpty())
        GTEST_SKIP() << "SKIP aiortc or ffmpeg is missing";
    QTemporaryDir folder;
    const QString dir = folder.path();
    int code = 0;
    run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=30", "-frames:v",
                   QString::number(kFrames + kTrailing), "-c:v", "libx264", "-profile:v", "baseline", "-pix_fmt",
                   "yuv420p", "-g", "30", "-bf", "0", "-x264-params", "aud=1", "-f", "h264", dir + "/sent.h264"},
        &code);
    ASSERT_EQ(code, 0) << "ffmpeg made no stream";
    QFile sent(dir + "/sent.h264");
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    const std::vector<binary> frames = accessUnits(sent.readAll());
    ASSERT_EQ(frames.size(), size_t(kFrames + kTrailing));

    QProcess aiortc;
    aiortc.setProcessChannelMode(QProcess::ForwardedChannels);
    // aiortc stands for another machine, which this one's load does not
    // slow: ten nice levels up where that is allowed, as the e2e runs' peers
    // (tests/e2e/remote_priority.sh): what is judged is our sender, not
    // how fast a receiver starved beside other tests keeps up.
    aiortc.setChildProcessModifier([] { ::setpriority(PRIO_PROCESS, 0, -10); });
    aiortc.start("/usr/bin/python3", {QString(KVN_AIORTC_RECEIVER), dir});

    Configuration config;
    config.disableAutoNegotiation = true;
    PeerConnection pc(config);
    const uint32_t ssrc = 0x4b564e31;
    Description::Video video("video", Description::Direction::SendOnly);
    video.addH264Codec(96);
    video.addSSRC(ssrc, "kavren", "kavren", "kavren-video");
    auto track = pc.addTrack(video);
    auto rtpConfig = std::make_shared<RtpPacketizationConfig>(ssrc, "kavren", 96, 90000);
    rtpConfig->sequenceNumber = 1;  // a first packet aiortc keeps: nothing before it to ask for
    auto nack = std::make_shared<RtcpNackResponder>(2048);
    track->setMediaHandler(std::make_shared<RtcpReceivingSession>());
    track->chainMediaHandler(std::make_shared<H264RtpPacketizer>(H264RtpPacketizer::Separator::StartSequence, rtpConfig));
    track->chainMediaHandler(std::make_shared<RtcpSrReporter>(rtpConfig));
    track->chainMediaHandler(nack);

    pc.setLocalDescription(Description::Type::Offer);
    ASSERT_TRUE(waitUntil([&] { return pc.gatheringState() == PeerConnection::GatheringState::Complete; }));
    ASSERT_TRUE(writeJson(dir + "/offer.json", {{"sdp", QString::fromStdString(pc.localDescription()->generateSdp())}}));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir + "/answer.json"); }, std::chrono::seconds(30)));
    pc.setRemoteDescription(Description(readJson(dir + "/answer.json")["sdp"].toString().toStdString(), "answer"));
    ASSERT_TRUE(waitUntil([&] { return track->isOpen(); }, std::chrono::seconds(20)));

    // Paced from the steady clock: a frame every 1/30 s.
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < frames.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / (30 * kPace)));
        ASSERT_TRUE(track->sendFrame(frames[i], FrameInfo(uint32_t(i * 3000))));
    }
    ASSERT_TRUE(writeJson(dir + "/done.json", {{"frames", kFrames}}));
    // aiortc answers once it decoded every frame or none came for 10 s; the
    // bound only keeps a dead receiver within the test's time limit.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir + "/result.json"); }, std::chrono::seconds(90)));
    aiortc.waitForFinished(10000);
    const QJsonObject result = readJson(dir + "/result.json");
    std::printf("aiortc: %s; resent %llu, unknown %llu\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData(),
                (unsigned long long)nack->resent(), (unsigned long long)nack->unknownRequests());

    const int dropped = result["dropped"].toInt();
    EXPECT_GT(dropped, kFrames / 5);  // one packet in ten, of about three a frame
    // Each dropped packet came back, but for the stream's very last, which
    // no later packet shows missing.
    EXPECT_GE(nack->resent(), uint64_t(dropped - 1));
    EXPECT_EQ(nack->unknownRequests(), 0u);
    EXPECT_GE(result["decoded"].toInt(), kFrames);
    // aiortc's view of our sender reports: what went, up to its last one.
    EXPECT_GT(result["remoteOutbound"].toObject()["packetsSent"].toInt(), 0);
    const QString counted = run("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                            "stream=nb_read_frames", "-of", "csv=p=0", dir + "/received.mp4"});
    EXPECT_GE(counted.toInt(), kFrames) << "ffprobe counted " << counted.toStdString();
    EXPECT_LE(counted.toInt(), kFrames + kTrailing);
    pc.close();
}

}  // namespace
}  // namespace kvn::rtc::test
