// A custom input's frame round trip through its worker and the real host
// under Debian's Python (/usr/bin/python3) at 960x540: a no-op frame beside
// the floor of the same "frame" line echoed back through a bare pipe by the
// same Python, and a frame with two pictures and sound in and the picture
// out beside the floor of copying those bytes through a mapping here. The
// resident memory of the program and the child is reported per run.
// The host script is the one hostScriptPath() finds (the source tree's).
#include "core_bench_main.h"

#include <nlohmann/json.hpp>  // before the headers that hold JSON values

#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_shared.h"
#include "sources/custom/custom_worker.h"
#include "sources/custom/shm_file.h"
#include "audio/audio_tap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

using namespace kvn::custom;

const QString kPython = QStringLiteral("/usr/bin/python3");
const char* kFrameLine =
    "{\"t\":\"frame\",\"n\":0,\"time\":0.5,\"video\":{},\"samples\":800,\"live\":false,\"preview\":false}\n";

// Counts "done" answers and wakes the benchmark on each.
struct Answers {
    std::mutex mutex;
    std::condition_variable arrived;
    long done = 0;
};

// False when none came within 200 ms (the first frame waits for the start).
bool waitForDone(Answers& answers, long count)
{
    std::unique_lock lock(answers.mutex);
    return answers.arrived.wait_for(lock, std::chrono::milliseconds(200), [&] { return answers.done >= count; });
}

// The resident memory of a process in KiB (VmRSS); -1 when unknown.
long rssKiB(qint64 pid)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Frames through a worker running `code` as the script; with ports, two
// wired video ports holding pictures and one audio port on a tap.
void runWorker(benchmark::State& state, const char* code, bool ports)
{
    QTemporaryDir folder;
    const QString script = folder.filePath("bench.py");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(code);
    f.close();
    auto shared = std::make_shared<Shared>();
    shared->width = 960;
    shared->height = 540;
    shared->python = kPython;
    shared->scriptPath = script;
    if (ports) {
        for (const char* name : {"a", "b"}) {
            VideoFeed& feed = shared->videoFeeds.emplace_back();
            feed.name = name;
            feed.active = feed.hasPicture = true;
            feed.front.assign(std::size_t(960) * 540 * 4, 0x80);
        }
        AudioFeed& sound = shared->audioFeeds.emplace_back();
        sound.name = "m";
        sound.tap = std::make_shared<kvn::AudioTap>("bench", 2);
    }
    Answers answers;
    WorkerHooks hooks;
    hooks.received = [&](const kvn::Json& message) {
        if (message.value("t", "") != "done")
            return;
        std::lock_guard lock(answers.mutex);
        ++answers.done;
        answers.arrived.notify_all();
    };
    hooks.deliver = [](kvn::FramePtr frame) { benchmark::DoNotOptimize(frame); };
    Worker worker("bench", shared, hooks);
    worker.start();
    auto oneFrame = [&] {
        long before = 0;
        {
            std::lock_guard lock(answers.mutex);
            before = answers.done;
        }
        // As the engine's ticks do: a frame due (again, until one is answered).
        do {
            {
                std::lock_guard lock(shared->mutex);
                shared->frameDue = true;
                shared->loadsAcknowledged = shared->loadsDone;
            }
            shared->wake.notify_all();
        } while (!waitForDone(answers, before + 1));
    };
    oneFrame();  // start, load and configure
    const long rssBefore = rssKiB(0);
    for (auto _ : state)
        oneFrame();
    state.counters["rss_start_kib"] = double(rssBefore);
    state.counters["rss_end_kib"] = double(rssKiB(0));
    state.counters["child_rss_kib"] = double(rssKiB(worker.childPid()));
    worker.stop();
}

void BM_WorkerRoundTrip(benchmark::State& state)
{
    runWorker(state, "def process(frame):\n    return False\n", false);
}
BENCHMARK(BM_WorkerRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PipeEchoFloor(benchmark::State& state)
{
    QProcess echo;
    echo.start(kPython, {"-u", "-c", "import sys\nfor line in sys.stdin:\n    sys.stdout.write(line)\n    sys.stdout.flush()\n"});
    echo.waitForStarted();
    const QByteArray line(kFrameLine);
    for (auto _ : state) {
        echo.write(line);
        echo.waitForBytesWritten(-1);
        while (!echo.canReadLine())
            echo.waitForReadyRead(-1);
        benchmark::DoNotOptimize(echo.readLine());
    }
    echo.closeWriteChannel();
    echo.waitForFinished();
}
BENCHMARK(BM_PipeEchoFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// Two pictures and a frame of sound in, the result picture delivered.
void BM_PortsRoundTrip(benchmark::State& state) { runWorker(state, "def process(frame):\n    return True\n", true); }
BENCHMARK(BM_PortsRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the same bytes copied through a mapping of the same layout in
// this process (two pictures and the sound in, the result picture out).
void BM_PortsCopyFloor(benchmark::State& state)
{
    const std::uint64_t picture = std::uint64_t(960) * 540 * 4;
    const auto layout = computeLayout(960, 540, {"a", "b"}, {"m"});
    ShmFile file;
    QString error;
    file.create(shmFilePath("bench-floor", 1), layout->size, error);
    const std::vector<std::uint8_t> source(picture, 0x80);
    const std::vector<float> sound(2 * 960, 0.0f);
    std::vector<std::uint8_t> result(picture);
    for (auto _ : state) {
        std::memcpy(file.data() + layout->video.at("a"), source.data(), picture);
        std::memcpy(file.data() + layout->video.at("b"), source.data(), picture);
        std::memcpy(file.data() + layout->audio.at("m"), sound.data(), sound.size() * sizeof(float));
        std::memcpy(result.data(), file.data() + layout->out, picture);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_PortsCopyFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
