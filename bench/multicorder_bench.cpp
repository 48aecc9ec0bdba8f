// The MultiCorder's encoding load: Output and three inputs recorded at
// 720p30 in real time for KVN_BENCH_SECONDS (60 by default), one session a
// file as the MultiCorder makes them (its profile for "MKV" MJPEG/PCM and for
// "MP4" H.264 on the CPU), pictures pushed at 30 fps from one thread as the
// capture path does. Reported: frames and dropped pictures per file and the
// CPU seconds, against the ffmpeg command line encoding the same four
// streams of raw pictures with the same codecs in one process. Run it under
// `taskset -c 0,1`.
#include "bench/cpu_time.h"
#include "model/audio_settings.h"
#include "model/output_settings.h"
#include "outputs/clock.h"
#include "outputs/encoder/session.h"
#include "outputs/recording_profile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using namespace kvn;
using bench::cpuSeconds;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFiles = 4;
// One second of distinct pictures at 30 fps. recordTake cycles through them by index and
// ffmpegTake loops a file of them, so a take's frame count has to be a multiple of this for both
// sides to encode the same number; seconds() * 30 always is.
constexpr int kVariants = 30;

using Picture = std::shared_ptr<const enc::CapturedFrame>;

int seconds()
{
    // Unset, non-numeric, zero and negative values all give 60, so a take has at least 30 frames.
    // ffmpegTake relies on that for its loop count.
    const char* text = std::getenv("KVN_BENCH_SECONDS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 60;
}

// Moving bands with grain, one pattern per source, in the format the profile captures.
std::vector<Picture> pictures(int source, CaptureFormat format)
{
    std::vector<Picture> out;
    // A seed per source, so the four files get different grain, and the same grain in every run.
    std::uint32_t grain = 7u + std::uint32_t(source);
    for (int f = 0; f < kVariants; ++f) {
        auto picture = std::make_shared<enc::CapturedFrame>();
        picture->width = kWidth;
        picture->height = kHeight;
        picture->format = format;
        if (format == CaptureFormat::Uyvy) {
            // UYVY has two bytes a pixel with luma at the odd offsets. Filling with 128 leaves the
            // even chroma bytes neutral, so the loop writes luma only.
            picture->pixels.assign(std::size_t(kWidth) * kHeight * 2, 128);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    grain = grain * 22695477u + 1u;
                    // The band gives 0 to 127 and the top three bits of grain 0 to 7, so luma
                    // stays within 32 to 166 and never wraps the byte. For source 1, f = 2, x =
                    // 10, y = 5: 10 + 10 + 16 = 36, giving 68 plus grain.
                    picture->pixels[(std::size_t(y) * kWidth + x) * 2 + 1] =
                        std::uint8_t(32 + ((x + y * (source + 1) + 8 * f) & 127) + (grain >> 29));
                }
        } else {
            // A full luma plane followed by half as many bytes of chroma: 921,600 + 460,800. The
            // loop covers the first part; the rest stays at neutral 128.
            picture->pixels.assign(std::size_t(kWidth) * kHeight * 3 / 2, 128);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    grain = grain * 22695477u + 1u;
                    picture->pixels[std::size_t(y) * kWidth + x] =
                        std::uint8_t(32 + ((x + y * (source + 1) + 8 * f) & 127) + (grain >> 29));
                }
        }
        out.push_back(std::move(picture));
    }
    return out;
}

struct Run {
    double cpu = 0;
    std::vector<enc::SessionStats> files;
};

Run recordTake(const RecordingProfile& profile, const QString& folder, int frames)
{
    // A copy of the profile's video settings, with size, rate and CPU encoding forced to match
    // what the ffmpeg command line is given.
    enc::VideoSpec video = profile.video;
    video.width = kWidth;
    video.height = kHeight;
    video.fpsNum = 30;
    video.fpsDen = 1;
    video.hardware = false;
    enc::AudioSpec audio;
    audio.enabled = false;  // the bench measures the pictures
    std::vector<std::unique_ptr<enc::Session>> sessions;
    std::vector<std::vector<Picture>> sources;
    for (int n = 0; n < kFiles; ++n) {
        // Made before the CPU clock is first read, so drawing the pictures is not charged to the
        // sessions.
        sources.push_back(pictures(n, video.captureFormat()));
        auto session = std::make_unique<enc::Session>("MultiCorder " + std::to_string(n + 1), video, audio, nullptr,
                                                      profile.container != "matroska");
        enc::SinkSpec sink;
        sink.url = (folder + QString("/file%1.").arg(n) + QString::fromStdString(profile.extension)).toStdString();
        sink.format = profile.container;
        sink.muxerOptions = profile.muxerOptions;
        sink.maxLagSeconds = 10;
        session->addSink(sink);
        session->start();
        sessions.push_back(std::move(session));
    }
    Run run;
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const std::int64_t t0 = nowUs();
    for (int i = 0; i < frames; ++i) {
        // Each due time is counted from t0, not from the last push, so oversleeping does not add
        // up: frame 45 is due at 1.5 s. The 64-bit cast comes first because i * 1000000 would
        // overflow an int from frame 2148, about 72 s in.
        const std::int64_t due = t0 + std::int64_t(i) * 1000000 / 30;
        while (nowUs() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int n = 0; n < kFiles; ++n) {
            // The stored pictures are const and come round again every 30 frames, while each push
            // needs its own pts, hence a new frame object. This copying falls inside the measured
            // CPU time.
            auto picture = std::make_shared<enc::CapturedFrame>(*sources[std::size_t(n)][std::size_t(i % kVariants)]);
            // The planned time, not the actual one, so timestamps stay evenly spaced and equal
            // across the four files even when a push runs late.
            picture->pts = due;
            sessions[std::size_t(n)]->pushVideo(std::move(picture));
        }
    }
    // Every session is told to stop before the first join, so none has to wait for another to
    // finish first. Stats and the CPU clock are read after the joins, to include the last encoding
    // work.
    for (auto& session : sessions)
        session->stop();
    for (auto& session : sessions) {
        session->join();
        run.files.push_back(session->stats());
    }
    run.cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    return run;
}

// The same four streams through one ffmpeg process, from raw NV12 files.
double ffmpegTake(const QString& folder, const QStringList& codecArgs, const QString& extension, int frames)
{
    QStringList args{"-v", "error", "-y"};
    for (int n = 0; n < kFiles; ++n) {
        const QString raw = folder + QString("/raw%1.nv12").arg(n);
        if (!QFile::exists(raw)) {
            std::ofstream out(raw.toStdString(), std::ios::binary);
            for (const Picture& picture : pictures(n, CaptureFormat::Nv12))
                out.write(reinterpret_cast<const char*>(picture->pixels.data()),
                          std::streamsize(picture->pixels.size()));
        }
        // -stream_loop counts the repeats after the first pass: 1800 frames / 30 - 1 = 59, so 60
        // passes. Fewer than 30 frames would give -1, which ffmpeg takes as endless.
        args << "-f" << "rawvideo" << "-pix_fmt" << "nv12" << "-s" << QString("%1x%2").arg(kWidth).arg(kHeight)
             << "-r" << "30" << "-stream_loop" << QString::number(frames / kVariants - 1) << "-i" << raw;
    }
    // ffmpeg applies options to the output that follows them, so the codec arguments are repeated
    // before each file name.
    for (int n = 0; n < kFiles; ++n)
        args << "-map" << QString("%1:v").arg(n) << codecArgs << (folder + QString("/cli%1.").arg(n) + extension);
    // Children's CPU time is counted once they have been waited for, which execute() does before
    // returning. The raw files are written by this process earlier, so they stay out of the
    // figure.
    const double child0 = cpuSeconds(RUSAGE_CHILDREN);
    QProcess::execute("ffmpeg", args);
    return cpuSeconds(RUSAGE_CHILDREN) - child0;
}

void report(benchmark::State& state, const Run& run, double cli)
{
    for (std::size_t n = 0; n < run.files.size(); ++n) {
        state.counters["frames_" + std::to_string(n + 1)] = double(run.files[n].frames);
        state.counters["dropped_" + std::to_string(n + 1)] = double(run.files[n].dropped);
    }
    state.counters["session_cpu_s"] = run.cpu;
    state.counters["cli_cpu_s"] = cli;
    // Below 1 means the sessions used less CPU than ffmpeg for the same streams.
    state.counters["cpu_ratio"] = run.cpu / cli;
}

void BM_MultiCorderMkvMjpeg(benchmark::State& state)
{
    QTemporaryDir folder;
    MultiCorderSettings settings;
    settings.format = "MKV";
    const int frames = seconds() * 30;
    for (auto _ : state) {
        const Run run = recordTake(profileForMultiCorder(settings, AudioSettings{}.bitRate), folder.path(), frames);
        // The raw input is NV12, so converting it to 4:2:2 is part of ffmpeg's figure.
        const double cli = ffmpegTake(folder.path(), {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj422p"}, "mkv",
                                      frames);
        report(state, run, cli);
    }
}
// One iteration is a whole real-time take plus the ffmpeg run, so the counters hold the result,
// not the benchmark's own time.
BENCHMARK(BM_MultiCorderMkvMjpeg)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_MultiCorderMp4X264(benchmark::State& state)
{
    QTemporaryDir folder;
    MultiCorderSettings settings;
    settings.format = "MP4";
    settings.hwEncoder = false;
    const int frames = seconds() * 30;
    for (auto _ : state) {
        const RecordingProfile profile = profileForMultiCorder(settings, AudioSettings{}.bitRate);
        const Run run = recordTake(profile, folder.path(), frames);
        // Profile, preset and bit rate come from the same recording profile the sessions used, so
        // both sides follow a change to it. A -g of 60 is a keyframe at least every two seconds.
        const double cli = ffmpegTake(folder.path(),
                                      {"-c:v", "libx264", "-profile:v", QString::fromStdString(profile.video.profile),
                                       "-preset", QString::fromStdString(profile.video.preset), "-g", "60",
                                       "-b:v", QString("%1k").arg(profile.video.bitrateKbps)},
                                      "mp4", frames);
        report(state, run, cli);
    }
}
BENCHMARK(BM_MultiCorderMp4X264)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
