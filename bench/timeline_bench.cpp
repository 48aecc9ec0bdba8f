// The timeline export of a long MultiCorder take on the GUI thread: 16
// files (8 recorded angles, 8 WAV files) and 2000 programme switches,
// every file probed for its frame count and both timelines written.
// Reported beside the floor it has to stay under: one frame period at
// 25 fps (40 ms), as "frames" (the export's time in frame periods).
#include "outputs/nle/edit_plan.h"
#include "outputs/nle/timeline_export.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

namespace {

using namespace kvn;

constexpr int kAngles = 8;
constexpr int kSounds = 8;
constexpr int kSwitches = 2000;
constexpr double kFramePeriodMs = 40.0;

struct Media {
    QTemporaryDir dir;
    nle::Take take;
    bool ok = false;
};

void makeMedia(Media& media)
{
    QTemporaryDir& dir = media.dir;
    nle::Take& take = media.take;
    const QString clip = dir.filePath("clip.mkv");
    const QString sound = dir.filePath("sound.wav");
    if (QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=170",
                                     "-c:v", "mjpeg", "-y", clip}) != 0 ||
        QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=170", "-y", sound}) != 0) {
        return;
    }
    take.fps = 25;
    take.endMs = 170000;
    take.folder = dir.path().toStdString();
    take.name = "bench take";
    for (int i = 0; i < kAngles; ++i) {
        const QString path = dir.filePath(QStringLiteral("Cam %1.mkv").arg(i));
        QFile::copy(clip, path);
        take.files.push_back({"Cam " + std::to_string(i), path.toStdString(), "key" + std::to_string(i), {}, false,
                              true, true, 2});
    }
    for (int i = 0; i < kSounds; ++i) {
        const QString path = dir.filePath(QStringLiteral("Sound %1.wav").arg(i));
        QFile::copy(sound, path);
        take.files.push_back({"Sound " + std::to_string(i), path.toStdString(), {}, i == 0 ? "Master" : "",
                              false, false, true, 2});
    }
    for (int k = 0; k < kSwitches; ++k)  // every other frame, each to another angle: 2000 cuts
        take.switches.push_back({k * 80.0, "key" + std::to_string(k % kAngles)});
    media.ok = true;
}

void BM_WriteTimelines(benchmark::State& state)
{
    Media media;
    makeMedia(media);
    if (!media.ok) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }
    const nle::Take& take = media.take;
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const std::vector<std::string> written = nle::writeTimelines(take, error);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (written.size() != 2)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(written);
    }
    state.counters["frames"] = totalMs / double(state.iterations()) / kFramePeriodMs;
    state.counters["floor_ms"] = kFramePeriodMs;
}
BENCHMARK(BM_WriteTimelines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The share of the frame counts: every file probed once, nothing written.
void BM_ProbeFiles(benchmark::State& state)
{
    Media media;
    makeMedia(media);
    if (!media.ok) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }
    const nle::Rate rate = nle::rateFor(25);
    for (auto _ : state)
        for (const nle::TakeFile& file : media.take.files)
            benchmark::DoNotOptimize(nle::probeFrameCount(file.path, rate));
}
BENCHMARK(BM_ProbeFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
