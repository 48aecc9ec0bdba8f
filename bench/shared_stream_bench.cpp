// Streams that share an encoder, and what a stream holds while its server
// is away.
// - KVN_BENCH_SECONDS (20 by default: 600 pictures) of 720p30 sent to two
//   RTMP destinations (a local nginx with its RTMP module) through one
//   session with two sinks, against the ffmpeg
//   command line's tee muxer sending the same pictures with the same
//   settings (libx264 veryfast, 3 Mbit/s, GOP 60, no B-frames): CPU seconds
//   and their ratio, interleaved rounds, minima kept.
// - A live stream whose server does not answer for KVN_BENCH_OUTAGE_SECONDS
//   (60 by default), pictures pushed in real time: the growth of the
//   resident memory over the start, against the size of one GOP.
#include "bench/cpu_time.h"
#include "outputs/clock.h"
#include "outputs/encoder/session.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace kvn;
using bench::cpuSeconds;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Serves both as the number of different pictures and as the pictures in one second of input, so a
// whole number of seconds is also a whole number of loops over them.
constexpr int kVariants = 30;
constexpr int kRounds = 2;

// The pictures each round sends: KVN_BENCH_SECONDS of them at 30 a second
// (the smoke run of the test suite asks for one), whole loops of the variants.
int pictureCount()
{
    const char* text = std::getenv("KVN_BENCH_SECONDS");
    // atoi gives 0 for text that is no number, so an unset, malformed, zero or negative value
    // falls back to 20.
    const int seconds = text && std::atoi(text) > 0 ? std::atoi(text) : 20;
    return seconds * kVariants;
}

using Picture = std::shared_ptr<const enc::CapturedFrame>;

// Moving diagonal bands with a little grain: something an encoder has to work for.
std::vector<Picture> bandPictures()
{
    std::vector<Picture> pictures;
    // The fixed seed makes the same pictures on each run, so the encoding work stays comparable
    // between runs.
    std::uint32_t grain = 7;
    for (int f = 0; f < kVariants; ++f) {
        auto picture = std::make_shared<enc::CapturedFrame>();
        picture->width = kWidth;
        picture->height = kHeight;
        // NV12 size: 1280 x 720 luma bytes and half as many for chroma, 1,382,400 in all. The loop
        // below overwrites only the luma; the chroma stays at 128, a neutral grey.
        picture->pixels.assign(std::size_t(kWidth) * kHeight * 3 / 2, 128);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                grain = grain * 22695477u + 1u;
                // The sum cannot overflow the byte: 32 plus a band of 0 to 127 plus the
                // generator's top three bits, 0 to 7, gives 32 to 166. The 8 * f term moves the
                // bands by 8 pixels from one picture to the next.
                picture->pixels[std::size_t(y) * kWidth + x] = std::uint8_t(32 + ((x + y + 8 * f) & 127) + (grain >> 29));
            }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Takes the number from the kernel's "VmRSS: 12345 kB" line, in units of 1024 bytes; 0 if there is
// no such line.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// Port 0 lets the system choose. The probe closes on return, which leaves the number for nginx to
// bind, or with no listener for the outage run. Gives 0 if listening fails.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? int(probe.serverPort()) : 0;
}

// nginx with its RTMP module, live only, on a port of its own.
class RtmpServer {
public:
    RtmpServer() : folder_(QDir::tempPath() + "/kvn-shared-stream-bench"), port_(freePort())
    {
        QDir().mkpath(folder_);
        QFile conf(folder_ + "/nginx.conf");
        conf.open(QIODevice::WriteOnly);
        // %2 stands twice in the text, and one arg call fills both. With the daemon and master
        // process off, nginx stays the single process that QProcess started, so killing that one
        // ends the server.
        conf.write(QString("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                           "rtmp { server { listen 127.0.0.1:%1; application live { live on; } } }\n"
                           "daemon off; master_process off; worker_processes 1; pid %2/nginx.pid;\n"
                           "error_log %2/error.log warn; events { worker_connections 64; }\n")
                       .arg(port_)
                       .arg(folder_)
                       .toUtf8());
        conf.close();
        nginx_.start("nginx", {"-p", folder_, "-c", folder_ + "/nginx.conf"});
        nginx_.waitForStarted();
        // waitForStarted only tells that the process runs; the pause gives nginx time to read its
        // configuration and listen.
        QThread::msleep(500);
    }
    ~RtmpServer()
    {
        nginx_.kill();
        // The process must be gone before its folder, with the log and pid file, is removed.
        nginx_.waitForFinished();
        QDir(folder_).removeRecursively();
    }
    std::string url(const std::string& stream) const
    {
        return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live/" + stream;
    }
    const QString& folder() const { return folder_; }

private:
    QString folder_;
    int port_;
    QProcess nginx_;
};

// Has to match the ffmpeg command line below, or the CPU ratio compares different work: 3000
// kbit/s, two threads, and 60 pictures at 30000/1001 a second, which is a GOP of 2.002 s.
enc::VideoSpec streamVideo()
{
    enc::VideoSpec video;
    video.hardware = false;
    video.width = kWidth;
    video.height = kHeight;
    video.bitrateKbps = 3000;
    video.gopSeconds = 60.0 * 1001 / 30000;
    video.threads = 2;
    video.queueDepth = 64;
    return video;
}

enc::SinkSpec rtmpSink(const std::string& url, int tag)
{
    enc::SinkSpec sink;
    sink.url = url;
    sink.format = "flv";
    sink.live = true;
    sink.reconnect = true;
    sink.tag = tag;
    sink.protocolOptions["protocol_whitelist"] = "rtmp,tcp";
    return sink;
}

// Sends count pictures, either at their due times or as fast as the session takes them. Without
// real time the session must be fresh, because i starts at 0 here while the session's frame count
// runs from its start.
void push(enc::Session& session, const std::vector<Picture>& pictures, int count, bool realTime)
{
    const std::int64_t t0 = nowUs();
    for (int i = 0; i < count; ++i) {
        // Worked out from i instead of adding up steps, so rounding does not build up: picture 30
        // is due 1,001,000 µs after t0.
        const std::int64_t due = t0 + std::int64_t(double(i) * 1001 * 1e6 / 30000);
        if (realTime) {
            while (nowUs() < due)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } else {
            // Holds the lead over the session's frame count to 48 at most, below the queueDepth of
            // 64.
            while (i - session.stats().frames >= 48)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The source pictures are const and come round again after 30 pushes, so a new frame
        // object carries this push's own time stamp.
        auto picture = std::make_shared<enc::CapturedFrame>(*pictures[std::size_t(i % kVariants)]);
        picture->pts = due;
        session.pushVideo(std::move(picture));
    }
}

void BM_TwoRtmpDestinationsOneEncoder(benchmark::State& state)
{
    RtmpServer server;
    const auto pictures = bandPictures();
    const QString raw = server.folder() + "/pictures.nv12";
    {
        std::ofstream out(raw.toStdString(), std::ios::binary);
        for (const Picture& picture : pictures)
            out.write(reinterpret_cast<const char*>(picture->pixels.data()), std::streamsize(picture->pixels.size()));
    }
    const int count = pictureCount();
    double session = 1e9, cli = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            enc::AudioSpec audio;
            audio.enabled = false;
            // The scope below ends before the second reading, so starting, draining and destroying
            // the session all count, as does the copying in push.
            const double cpu0 = cpuSeconds(RUSAGE_SELF);
            {
                enc::Session shared("bench", streamVideo(), audio, nullptr, true);
                shared.addSink(rtmpSink(server.url("a"), 0));
                shared.addSink(rtmpSink(server.url("b"), 1));
                shared.start();
                push(shared, pictures, count, false);
                shared.stop();
                shared.join();
            }
            session = std::min(session, cpuSeconds(RUSAGE_SELF) - cpu0);

            // Child time counts only children that have ended and been waited for. The running
            // nginx therefore stays out of it, and ffmpeg is in it once execute returns.
            const double child0 = cpuSeconds(RUSAGE_CHILDREN);
            QProcess::execute("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "nv12", "-s",
                                         QString("%1x%2").arg(kWidth).arg(kHeight), "-r", "30000/1001",
                                         "-stream_loop", QString::number(count / kVariants - 1), "-i", raw,
                                         "-c:v", "libx264", "-preset", "veryfast", "-b:v", "3000k", "-g", "60",
                                         "-bf", "0", "-threads", "2", "-map", "0:v", "-flags", "+global_header",
                                         "-f", "tee",
                                         QString::fromStdString("[f=flv]" + server.url("c") + "|[f=flv]"
                                                                + server.url("d"))});
            cli = std::min(cli, cpuSeconds(RUSAGE_CHILDREN) - child0);
        }
    }
    state.counters["session_cpu_s"] = session;
    state.counters["cli_tee_cpu_s"] = cli;
    // Below 1 the shared session used less CPU time than ffmpeg.
    state.counters["cpu_ratio"] = session / cli;
}
// One iteration, since the rounds are repeated inside the benchmark.
BENCHMARK(BM_TwoRtmpDestinationsOneEncoder)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OutageMemory(benchmark::State& state)
{
    const char* text = std::getenv("KVN_BENCH_OUTAGE_SECONDS");
    const int seconds = text && std::atoi(text) > 0 ? std::atoi(text) : 60;
    const auto pictures = bandPictures();
    long peakKb = 0, startKb = 0;
    std::int64_t gopBytes = 0;
    for (auto _ : state) {
        enc::AudioSpec audio;
        audio.enabled = false;
        enc::Session session("outage", streamVideo(), audio, nullptr, true);
        session.addSink(rtmpSink("rtmp://127.0.0.1:" + std::to_string(freePort()) + "/live/x", 0));  // nobody there
        session.start();
        push(session, pictures, 90, true);  // the encoder and its buffers warm up
        startKb = residentKb();
        const std::int64_t bytes0 = session.stats().bytes;
        // 60 pictures are one GOP long, so the bytes counted meanwhile give its size; at exactly
        // 3000 kbit/s that is about 750,000 bytes.
        push(session, pictures, 60, true);
        gopBytes = session.stats().bytes - bytes0;
        // push blocks for the whole outage, so it runs on a thread of its own while this one
        // samples the memory once a second. The thread uses session and pictures by reference and
        // must be joined before the session is stopped.
        std::thread pusher([&] { push(session, pictures, seconds * 30, true); });
        for (int s = 0; s < seconds; ++s) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            peakKb = std::max(peakKb, residentKb());
        }
        pusher.join();
        session.stop();
        session.join();
    }
    state.counters["rss_growth_kb"] = double(peakKb - startKb);
    state.counters["gop_kb"] = double(gopBytes) / 1024.0;
    // The growth is in units of 1024 bytes and the GOP in bytes: 1,500 kB over 750,000 bytes gives
    // about 2.05 GOPs. With no bytes counted the result is 0 instead of a division by zero.
    state.counters["growth_per_gop"] = gopBytes > 0 ? double(peakKb - startKb) * 1024.0 / double(gopBytes) : 0;
}
BENCHMARK(BM_OutageMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    // Has to outlive the benchmarks, which use Qt's process and socket classes.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
