// The Zoom input's hand-over per call on the reader thread: pushVideo of a
// 720p I420 picture to its source and pushAudio of a 10 ms block, beside a
// plain Source::deliver of the same picture and a plain ring write of the
// same block (the floors: what any input's producer pays) in the same run.
// And the plug-in pipe: frames of 16 B (a picture notice), 3860 B (20 ms of
// stereo sound) and 4 MiB, sent and read by a peer thread, beside the same
// bytes on a raw socketpair.
#include "meetings/zoom/zoom_source.h"

#include "audio/audio_ring.h"
#include "meetings/zoom/zipc.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QGuiApplication>
#include <QImage>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvn;

InputState zoomInput()
{
    InputState input;
    input.key = "zoom-bench";
    input.type = "Zoom";
    return input;
}

FramePtr picture720()
{
    auto frame = VideoFrame::allocate(PixFmt::I420, 1280, 720);
    return frame;
}

// A started Zoom source bound to video stream 1 and audio stream 2.
struct BoundSource {
    BoundSource()
    {
        QImage card(1280, 720, QImage::Format_ARGB32_Premultiplied);
        card.fill(Qt::black);
        zoom::setCard("zoom-bench", card);
        source = std::make_unique<zoom::ZoomSource>(zoomInput());
        source->onInfo = [](const SourceInfo&) {};
        source->start();
        zoom::bindStreams("zoom-bench", 1, 2);
    }
    ~BoundSource()
    {
        source.reset();
        zoom::forgetInput("zoom-bench");
    }
    std::unique_ptr<zoom::ZoomSource> source;
};

void PushVideo720p(benchmark::State& state)
{
    BoundSource bound;
    const FramePtr frame = picture720();
    for (auto _ : state)
        zoom::pushVideo(1, frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PushVideo720p);

void DeliverFloor720p(benchmark::State& state)
{
    Source source(zoomInput());
    const FramePtr frame = picture720();
    for (auto _ : state)
        source.deliver(frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeliverFloor720p);

void PushAudio10ms(benchmark::State& state)
{
    BoundSource bound;
    std::vector<float> block(480 * 2, 0.1f);
    std::vector<float> drain(48000 * 2);
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&bound.source->audio);
    for (auto _ : state) {
        zoom::pushAudio(2, block.data(), 480);
        if (ring->available() > 40000) {
            state.PauseTiming();
            ring->read(drain.data(), 48000);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PushAudio10ms);

// The sound floor: the same block written straight into a ring.
void RingWriteFloor10ms(benchmark::State& state)
{
    AudioRing ring(2, zoom::kRingFrames);
    std::vector<float> block(480 * 2, 0.1f);
    std::vector<float> drain(48000 * 2);
    for (auto _ : state) {
        ring.write(block.data(), 480);
        if (ring.available() > 40000) {
            state.PauseTiming();
            ring.read(drain.data(), 48000);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RingWriteFloor10ms);

// ---- The pipe

// A peer that reads whole frames and counts their bytes.
struct Counter {
    std::atomic<std::uint64_t> frames{0};
    void waitFor(std::uint64_t n) const
    {
        while (frames.load(std::memory_order_acquire) < n)
            std::this_thread::yield();
    }
};

void readFrames(LocalPipe& in, Counter& counter)
{
    std::vector<std::uint8_t> payload;
    for (;;) {
        std::uint8_t header[5];
        if (!in.readAll(header, 5))
            return;
        std::uint32_t length;
        std::memcpy(&length, header, 4);
        payload.resize(length - 1);
        if (length > 1 && !in.readAll(payload.data(), payload.size()))
            return;
        counter.frames.fetch_add(1, std::memory_order_release);
    }
}

void PipeFrames(benchmark::State& state)
{
    const std::size_t size = std::size_t(state.range(0));
    std::string error;
    const std::string channel = "bench-" + std::to_string(::getpid()) + "-" + std::to_string(size);
    auto pipe = zipc::Pipe::create(channel, &error);
    pipe->allowPeer(::getpid());
    auto client = connectLocalPipe(localPipePath(channel), 2000, &error);
    if (!client || !pipe->accept(2000)) {
        state.SkipWithError("no pipe");
        return;
    }
    Counter counter;
    std::thread peer([&] { readFrames(*client, counter); });
    std::vector<std::uint8_t> body(size, 7);
    std::uint64_t sent = 0;
    for (auto _ : state) {
        while (pipe->queuedBytes() > (8u << 20))
            std::this_thread::yield();
        pipe->send(zipc::kAudioFrame, body.data(), body.size());
        ++sent;
    }
    counter.waitFor(sent);
    state.SetItemsProcessed(std::int64_t(sent));
    state.SetBytesProcessed(std::int64_t(sent * (size + 5)));
    pipe->close();
    client->close();
    peer.join();
}
BENCHMARK(PipeFrames)->Arg(16)->Arg(3860)->Arg(4 << 20)->UseRealTime();

// The floor: the same frames written straight into a socketpair.
void SocketpairFrames(benchmark::State& state)
{
    const std::size_t size = std::size_t(state.range(0));
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    const int buffer = 1 << 20;
    for (int fd : fds) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    std::atomic<std::uint64_t> received{0};
    std::thread peer([&] {
        std::vector<std::uint8_t> payload(size);
        for (;;) {
            std::uint8_t header[5];
            std::size_t got = 0;
            while (got < 5) {
                const ssize_t n = ::recv(fds[1], header + got, 5 - got, 0);
                if (n <= 0)
                    return;
                got += std::size_t(n);
            }
            std::uint32_t length;
            std::memcpy(&length, header, 4);
            got = 0;
            while (got < length - 1) {
                const ssize_t n = ::recv(fds[1], payload.data() + got, length - 1 - got, 0);
                if (n <= 0)
                    return;
                got += std::size_t(n);
            }
            received.fetch_add(1, std::memory_order_release);
        }
    });
    std::vector<std::uint8_t> frame(size + 5, 7);
    const std::uint32_t length = std::uint32_t(size + 1);
    std::memcpy(frame.data(), &length, 4);
    std::uint64_t sent = 0;
    for (auto _ : state) {
        std::size_t done = 0;
        while (done < frame.size())
            done += std::size_t(::send(fds[0], frame.data() + done, frame.size() - done, MSG_NOSIGNAL));
        ++sent;
    }
    while (received.load(std::memory_order_acquire) < sent)
        std::this_thread::yield();
    state.SetItemsProcessed(std::int64_t(sent));
    state.SetBytesProcessed(std::int64_t(sent * frame.size()));
    ::shutdown(fds[0], SHUT_RDWR);
    peer.join();
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(SocketpairFrames)->Arg(16)->Arg(3860)->Arg(4 << 20)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
