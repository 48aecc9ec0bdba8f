// The cost of the held folder on a recording's open: the folder held as a
// take holds it (its path walked, no link of another account followed) and
// the file made new beneath it, for FFmpeg through its descriptor, beside
// FFmpeg opening the same kind of file by its path; and a replay camera's
// segment (its data and index files opened for appending, one packet and
// its record written) beneath the session's held folder beside the same by
// path. Both in one run, one after the other in each iteration, so that
// the ratio holds on a busy machine.
#include "platform/held_folder.h"
#include "replay/replay_files.h"
#include "sources/descriptor_io.h"

extern "C" {
#include <libavformat/avio.h>
}

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <vector>
#include <unistd.h>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each way's time an iteration and the held way's over the path's.
void report(benchmark::State& state, double pathSeconds, double heldSeconds)
{
    const double n = double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["by_path_us"] = pathSeconds / n * 1e6;
    state.counters["held_us"] = heldSeconds / n * 1e6;
    state.counters["held_over_path"] = pathSeconds > 0 ? heldSeconds / pathSeconds : 0;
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
    report(state, pathSeconds, heldSeconds);
}
BENCHMARK(BM_RecordingOpenHeldBesideByPath)->Unit(benchmark::kMicrosecond);

// A segment: both files opened, one 100 kB packet and its record appended,
// both closed; `open` opens a file for appending.
template <class Open>
bool writeSegment(const Open& open, const std::vector<char>& packet)
{
    const int data = open("cam1.mjpg");
    const int index = data >= 0 ? open("cam1.idx") : -1;
    const kvn::VideoIndexRecord record{1.75e12, 0, std::uint32_t(packet.size()), 0};
    const bool written = index >= 0 && kvn::writeFully(data, packet.data(), packet.size()) &&
                         kvn::writeFully(index, &record, sizeof record);
    for (int fd : {data, index})
        if (fd >= 0)
            ::close(fd);
    return written;
}

void BM_ReplaySegmentHeldBesideByPath(benchmark::State& state)
{
    QTemporaryDir root;
    const QString byPath = root.path() + "/Recordings/Replay by path";
    const QString heldPath = root.path() + "/Recordings/Replay";
    QDir().mkpath(byPath);
    QDir().mkpath(heldPath);
    const kvn::HeldFolderPtr held = kvn::HeldFolder::open(heldPath);  // as the session holds it, once
    const std::vector<char> packet(100000, 'x');
    const auto pathOpen = [folder = QFile::encodeName(byPath)](const char* name) {
        return ::open((folder + '/' + name).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    };
    const auto heldOpen = [&held](const char* name) { return kvn::openAppending(*held, name); };
    double pathSeconds = 0, heldSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!writeSegment(pathOpen, packet)) {
            state.SkipWithError("the segment cannot be written by path");
            break;
        }
        pathSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        if (!held || !writeSegment(heldOpen, packet)) {
            state.SkipWithError("the segment cannot be written beneath its folder");
            break;
        }
        heldSeconds += secondsSince(start);

        state.PauseTiming();
        for (const char* name : {"cam1.mjpg", "cam1.idx"}) {
            ::unlink((QFile::encodeName(byPath) + '/' + name).constData());
            held->remove(QString::fromLatin1(name));
        }
        state.ResumeTiming();
    }
    report(state, pathSeconds, heldSeconds);
}
BENCHMARK(BM_ReplaySegmentHeldBesideByPath)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
