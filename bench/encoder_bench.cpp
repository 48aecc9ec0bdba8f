// The outputs' encoding path: handing a picture to a session, the frame hook
// serving eight sessions from three feeds, and a reference encode of 600
// 1080p pictures by a session against the ffmpeg command line on the same
// pictures with the same settings (libx264 veryfast, 8 Mbit/s, GOP 60, no
// B-frames, the same thread count), interleaved, minima kept; and the same
// at 1080p50 (300 pictures, 6 s) for libx264 veryfast and libx265 at the
// recordings' HEVC preset (ultrafast) and at veryfast, with the encoders'
// own thread counts: the rate each keeps on the cores it is given (run it
// under taskset -c 0-7 for the eight cores of the recordings' rule).
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "bench/cpu_time.h"
#include "bench/nv12_pictures.h"
#include "model/store.h"
#include "outputs/capture_host.h"
#include "outputs/clock.h"
#include "outputs/encoder/session.h"
#include "outputs/outputs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace kvn;
using bench::cpuSeconds;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDistinctPictures = 60;  // cycled ten times: 600 pictures, 20 s at 29.97
constexpr int kLoops = 10;
constexpr int kThreads = 4;
constexpr int kRounds = 3;

class NullCaptures : public CaptureHost {
public:
    int takeCaptures(const std::string&, const ViewKind&, int, int, CaptureFormat, const Compositor::SurfaceSink&,
                     std::int64_t) override
    {
        return -1;
    }
    // A read-back arrives every frame; its pixels travel by move, so their size does not matter here.
    int drainCapture(const std::string&, const ViewKind&, int, int, CaptureFormat, const Compositor::PixelSink& sink,
                     std::int64_t) override
    {
        std::vector<std::uint8_t> pixels(64);
        sink(pixels, 1);
        return 1;
    }
    void dropCapture(const std::string&) override {}
    bool gpuSurfaces() const override { return false; }
};

class NullTaps : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        return std::make_shared<AudioTap>(name, channels);
    }
    void removeTap(const std::shared_ptr<AudioTap>&) override {}
};

void BM_PushVideo(benchmark::State& state)
{
    enc::VideoSpec video;
    video.queueDepth = 1 << 20;
    enc::AudioSpec audio;
    auto picture = std::make_shared<const enc::CapturedFrame>();
    auto session = std::make_unique<enc::Session>("bench", video, audio, nullptr, false);
    std::int64_t pushed = 0;
    for (auto _ : state) {
        session->pushVideo(picture);
        if (++pushed % 100000 == 0) {
            state.PauseTiming();
            session = std::make_unique<enc::Session>("bench", video, audio, nullptr, false);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushVideo);

// Eight running sessions: three on the output, three on the preview (one
// feed each), two on an input at half size.
void BM_OnFrameEightSessionsThreeFeeds(benchmark::State& state)
{
    NullCaptures captures;
    NullTaps taps;
    Store store;
    Outputs outputs(OutputsServices{&captures, &taps, &store, {}});
    enc::VideoSpec video;
    video.codec = "mjpeg";
    video.hardware = false;
    video.width = 640;
    video.height = 360;
    video.threads = 1;
    enc::AudioSpec audio;
    audio.enabled = false;
    ViewKind input{ViewKind::Input, "key", 0};
    const ViewKind views[8] = {ViewKind{}, ViewKind{}, ViewKind{}, ViewKind{ViewKind::Preview},
                               ViewKind{ViewKind::Preview}, ViewKind{ViewKind::Preview}, input, input};
    std::vector<std::shared_ptr<OutputEntry>> entries;
    for (int i = 0; i < 8; ++i) {
        enc::VideoSpec config = video;
        if (i >= 6)
            config.width = 320, config.height = 180;
        // Not recordings: one that ends without pictures is reported with a
        // toast, and this program has no widgets.
        entries.push_back(
            outputs.sessionList().create(OutputKind::External, i, "bench", config, audio, "", views[i], {}));
    }
    std::int64_t frame = 0;
    for (int i = 0; i < 400 && outputs.pictures().feeds().size() < 3; ++i) {
        outputs.pictures().onFrame(++frame, 30.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 400; ++i) {  // until every session is attached
        bool all = true;
        for (const auto& entry : entries)
            all = all && outputs.sessionList().captureOf(*entry) != "pending";
        if (all)
            break;
        outputs.pictures().onFrame(++frame, 30.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto _ : state)
        outputs.pictures().onFrame(++frame, 30.0);
    state.counters["feeds"] = double(outputs.pictures().feeds().size());
    outputs.stopAll(true);
}
BENCHMARK(BM_OnFrameEightSessionsThreeFeeds);

// --- The reference encode ---

std::vector<std::shared_ptr<const enc::CapturedFrame>> makePictures()
{
    std::vector<std::shared_ptr<const enc::CapturedFrame>> pictures;
    std::uint32_t noise = 12345;
    for (int f = 0; f < kDistinctPictures; ++f) {
        auto picture = std::make_shared<enc::CapturedFrame>();
        picture->width = kWidth;
        picture->height = kHeight;
        picture->format = CaptureFormat::Nv12;
        picture->pixels = bench::nv12Picture(kWidth, kHeight, f, noise);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double wall = 1e9;
    double cpu = 1e9;
};

void keepMinimum(Timing& best, double wall, double cpu)
{
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, cpu);
}

// One encode: the codec's encoder and preset at a frame rate, and the
// pictures it takes.
struct Encode {
    const char* codec;    // the encoding's codec family: h264, hevc
    const char* encoder;  // libx264, libx265
    const char* preset;
    int fpsNum;
    int fpsDen;
    int gop;
    int loops;
    int threads;  // 0: the encoder's own choice
};

void encodeWithSession(const Encode& e, const std::vector<std::shared_ptr<const enc::CapturedFrame>>& pictures,
                       const QString& file, Timing& best)
{
    enc::VideoSpec video;
    video.hardware = false;
    video.codec = e.codec;
    video.encoders = {e.encoder};
    video.preset = e.preset;
    video.width = kWidth;
    video.height = kHeight;
    video.fpsNum = e.fpsNum;
    video.fpsDen = e.fpsDen;
    video.bitrateKbps = 8000;
    video.gopSeconds = double(e.gop) * e.fpsDen / e.fpsNum;
    video.threads = e.threads;
    video.queueDepth = 64;
    enc::AudioSpec audio;
    enc::SinkSpec sink;
    sink.url = file.toStdString();
    sink.format = "mp4";
    enc::Session session("reference", video, audio, nullptr, false);
    session.addSink(sink);
    const double wall0 = wallSeconds();
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    session.start();
    const std::int64_t t0 = nowUs();
    const int total = kDistinctPictures * e.loops;
    for (int i = 0; i < total; ++i) {
        while (i - session.stats().frames >= 48)  // well within the queue, beyond the encoder's delay
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        auto picture = std::make_shared<enc::CapturedFrame>(*pictures[std::size_t(i % kDistinctPictures)]);
        picture->pts = t0 + std::int64_t(double(i) * e.fpsDen * 1e6 / e.fpsNum);
        session.pushVideo(std::move(picture));
    }
    session.stop();
    session.join();
    keepMinimum(best, wallSeconds() - wall0, cpuSeconds(RUSAGE_SELF) - cpu0);
}

void encodeWithCli(const Encode& e, const QString& raw, const QString& file, Timing& best)
{
    QStringList arguments = {
        "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "nv12", "-s", QString("%1x%2").arg(kWidth).arg(kHeight),
        "-r", QString("%1/%2").arg(e.fpsNum).arg(e.fpsDen), "-stream_loop", QString::number(e.loops - 1), "-i", raw,
        "-c:v", e.encoder, "-preset", e.preset, "-b:v", "8000k", "-maxrate", "12000k", "-bufsize", "16000k", "-g",
        QString::number(e.gop), "-keyint_min", QString::number(e.gop), "-bf", "0", "-colorspace", "bt709",
        "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"};
    if (e.threads > 0)
        arguments << "-threads" << QString::number(e.threads);
    if (QString(e.encoder) == "libx265")
        arguments << "-x265-params" << "log-level=error";
    arguments << file;
    const double wall0 = wallSeconds();
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QProcess::execute("ffmpeg", arguments);
    keepMinimum(best, wallSeconds() - wall0, cpuSeconds(RUSAGE_CHILDREN) - cpu0);
}

// Session and command interleaved, minima kept; the pictures per second
// each kept, and the session's against the command's.
void referenceEncode(benchmark::State& state, const Encode& e)
{
    const QString folder = QDir::tempPath() + "/kvn-encoder-bench";
    QDir().mkpath(folder);
    const auto pictures = makePictures();
    const QString raw = folder + "/pictures.nv12";
    {
        std::ofstream out(raw.toStdString(), std::ios::binary);
        for (const auto& picture : pictures)
            out.write(reinterpret_cast<const char*>(picture->pixels.data()), std::streamsize(picture->pixels.size()));
    }
    Timing session;
    Timing cli;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {  // interleaved on a shared machine
            encodeWithSession(e, pictures, folder + "/session.mp4", session);
            encodeWithCli(e, raw, folder + "/cli.mp4", cli);
        }
    }
    const double count = double(kDistinctPictures * e.loops);
    state.counters["session_wall_s"] = session.wall;
    state.counters["session_cpu_s"] = session.cpu;
    state.counters["cli_wall_s"] = cli.wall;
    state.counters["cli_cpu_s"] = cli.cpu;
    state.counters["session_fps"] = count / session.wall;
    state.counters["cli_fps"] = count / cli.wall;
    state.counters["wall_ratio"] = session.wall / cli.wall;
    state.counters["cpu_ratio"] = session.cpu / cli.cpu;
    QDir(folder).removeRecursively();
}

void BM_ReferenceEncode600Pictures1080p(benchmark::State& state)
{
    referenceEncode(state, {"h264", "libx264", "veryfast", 30000, 1001, 60, kLoops, kThreads});
}
BENCHMARK(BM_ReferenceEncode600Pictures1080p)->Iterations(1)->Unit(benchmark::kSecond);

// 1080p50, 300 pictures: x264 veryfast, x265 ultrafast (the recordings'
// HEVC preset) and x265 veryfast.
void BM_Encode1080p50(benchmark::State& state)
{
    static const Encode encodes[] = {{"h264", "libx264", "veryfast", 50, 1, 100, 5, 0},
                                     {"hevc", "libx265", "ultrafast", 50, 1, 100, 5, 0},
                                     {"hevc", "libx265", "veryfast", 50, 1, 100, 5, 0}};
    const Encode& e = encodes[state.range(0)];
    state.SetLabel(std::string(e.encoder) + " " + e.preset);
    referenceEncode(state, e);
}
BENCHMARK(BM_Encode1080p50)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
