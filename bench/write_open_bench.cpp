// The cost of the held folder on a recording's open: the folder held as a
// take holds it (its path walked, no link of another account followed) and
// the file made new beneath it, for FFmpeg through its descriptor, beside
// FFmpeg opening the same kind of file by its path. Both in one run, one
// after the other in each iteration, so that the ratio holds on a busy
// machine.
#include "platform/held_folder.h"
#include "sources/descriptor_io.h"

extern "C" {
#include <libavformat/avio.h>
}

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RecordingOpenHeldBesideByPath(benchmark::State& state)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/Recordings/Show";  // a recording folder a few names deep
    QDir().mkpath(folder);
    const QByteArray byPath = QFile::encodeName(folder) + "/by path.mp4";
    const QString beneath = QStringLiteral("held.mp4");
    double pathSeconds = 0, heldSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        AVIOContext* io = nullptr;
        if (avio_open(&io, byPath.constData(), AVIO_FLAG_WRITE) < 0) {
            state.SkipWithError("FFmpeg cannot open the file");
            break;
        }
        avio_closep(&io);
        pathSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        const kvn::HeldFolderPtr held = kvn::HeldFolder::openNearest(folder).folder;
        const int fd = held ? held->openFile(beneath, O_RDWR | O_CREAT | O_EXCL, 0666) : -1;
        io = fd >= 0 ? kvn::descriptorIo(fd, true) : nullptr;
        if (!io) {
            state.SkipWithError("the file cannot be made beneath its folder");
            break;
        }
        kvn::closeDescriptorIo(&io);
        ::close(fd);
        heldSeconds += secondsSince(start);

        state.PauseTiming();
        ::unlink(byPath.constData());
        held->remove(beneath);
        state.ResumeTiming();
    }
    const double n = double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["by_path_us"] = pathSeconds / n * 1e6;
    state.counters["held_us"] = heldSeconds / n * 1e6;
    state.counters["held_over_path"] = pathSeconds > 0 ? heldSeconds / pathSeconds : 0;
}
BENCHMARK(BM_RecordingOpenHeldBesideByPath)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
