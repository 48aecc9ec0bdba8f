// The media file jobs beside the ffmpeg command doing the same work, in the
// same run: a remux of 60 s of 1080p with the index moved to the front
// against `ffmpeg -c copy -movflags +faststart`, ProRes HQ pictures per
// second against `ffmpeg -c:v prores_ks`, and how many progress reports of
// a job flooding them reach the GUI thread per second (the runner merges
// them). Files are made with ffmpeg into $KVN_BENCH_MEDIA (default
// /tmp/kvn-bench-media); the machine may be shared, so repeat the run.
#include "bench/core_bench_main.h"
#include "bench/smoke_run.h"
#include "ui/tools/job_runner.h"
#include "ui/tools/media_jobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace kvn;

QString mediaDir()
{
    const char* dir = std::getenv("KVN_BENCH_MEDIA");
    return QString::fromUtf8(dir && *dir ? dir : "/tmp/kvn-bench-media");
}

bool runFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// seconds of 1080p25 H.264 with AAC, the index at the end.
QString clip(int seconds)
{
    const QString path = mediaDir() + QStringLiteral("/jobs_1080p_%1s.mp4").arg(seconds);
    if (!QFile::exists(path)) {
        QProcess::execute(QStringLiteral("mkdir"), {"-p", mediaDir()});
        const QString d = QString::number(seconds);
        runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=" + d, "-f", "lavfi", "-i",
                   "sine=sample_rate=48000:duration=" + d, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                   "yuv420p", "-c:a", "aac", "-shortest", path});
    }
    return path;
}

const std::atomic<bool> kRun{false};

void BM_RemuxOurs(benchmark::State& state)
{
    const QString source = clip(bench::smokeOr(60, 4));
    const QString out = mediaDir() + QStringLiteral("/jobs_remux_ours.mp4");
    for (auto _ : state)
        if (!remuxMedia(source, out, false, kRun, {}, nullptr))
            state.SkipWithError("remux failed");
}

void BM_RemuxFfmpeg(benchmark::State& state)
{
    const QString source = clip(60);
    const QString out = mediaDir() + QStringLiteral("/jobs_remux_ffmpeg.mp4");
    for (auto _ : state)
        if (!runFfmpeg({"-i", source, "-c", "copy", "-movflags", "+faststart", out}))
            state.SkipWithError("ffmpeg failed");
}

constexpr int kProResSeconds = 4;

void BM_ProResOurs(benchmark::State& state)
{
    const QString source = clip(kProResSeconds);
    const QString out = mediaDir() + QStringLiteral("/jobs_prores_ours.mov");
    for (auto _ : state)
        if (!convertToProRes(source, out, 3, kRun, {}, nullptr))
            state.SkipWithError("conversion failed");
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kProResSeconds * 25,
                                                    benchmark::Counter::kIsRate);
}

void BM_ProResFfmpeg(benchmark::State& state)
{
    const QString source = clip(kProResSeconds);
    const QString out = mediaDir() + QStringLiteral("/jobs_prores_ffmpeg.mov");
    for (auto _ : state)
        if (!runFfmpeg({"-i", source, "-c:v", "prores_ks", "-profile:v", "3", "-vendor", "apl0", "-pix_fmt",
                        "yuv422p10le", "-c:a", "pcm_s16le", out}))
            state.SkipWithError("ffmpeg failed");
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kProResSeconds * 25,
                                                    benchmark::Counter::kIsRate);
}

// A job reporting as fast as it can for 300 ms while the GUI thread runs its
// loop: the reports made and those delivered, per second.
void BM_ProgressDelivery(benchmark::State& state)
{
    double made = 0, delivered = 0, seconds = 0;
    for (auto _ : state) {
        JobRunner runner;
        std::atomic<long> reports{0};
        long calls = 0;
        bool done = false;
        QElapsedTimer timer;
        timer.start();
        runner.run(
            [&reports](const std::atomic<bool>& cancel, const std::function<void(double)>& progress, QString*) {
                QElapsedTimer t;
                t.start();
                while (!cancel.load() && t.elapsed() < 300) {
                    progress(double(t.elapsed()) / 300.0);
                    reports.fetch_add(1, std::memory_order_relaxed);
                }
                return true;
            },
            [&calls](double) { ++calls; }, [&done](bool, const QString&) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        seconds += timer.elapsed() / 1000.0;
        made += double(reports.load());
        delivered += double(calls);
    }
    state.counters["reports/s"] = made / seconds;
    state.counters["delivered/s"] = delivered / seconds;
}

BENCHMARK(BM_RemuxOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RemuxFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ProResOurs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ProResFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ProgressDelivery)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
