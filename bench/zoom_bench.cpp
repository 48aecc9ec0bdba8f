// The Zoom input's hand-over per call on the reader thread: pushVideo of a
// 720p I420 picture to its source and pushAudio of a 10 ms block, beside a
// plain Source::deliver of the same picture and a plain ring write of the
// same block (the floors: what any input's producer pays) in the same run.
// And the plug-in pipe: frames of 16 B (a picture notice), 3860 B (20 ms of
// stereo sound) and 4 MiB, sent and read by a peer thread, beside the same
// bytes on a raw socketpair. And the reader thread's media work: one second
// of four 720p30 participant streams with their 16 kHz sound (slot copies,
// resampling, hand-over to the inputs) beside a plain memcpy of the same
// bytes, and one 1080p slot copied into a picture. And the return picture's
// frame hook at 1080p (fit, NV12 to I420, the block write) beside
// libswscale's NV12 to I420 of the same read-back. The Zoom Manager's
// refresh is in zoom_manager_bench.cpp.
#include "meetings/zoom/zoom_source.h"

#include "audio/audio_ring.h"
#include "meetings/zoom/audio_converters.h"
#include "meetings/zoom/picture_blocks.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/return_feed.h"
#include "meetings/zoom/zipc.h"
#include "platform/shared_block.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QApplication>
#include <QImage>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

// Allocations made by a thread while it counts them (the return hook's
// frames after the first are to make none).
namespace {
thread_local bool countingAllocations = false;
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size)
{
    if (countingAllocations)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    AudioRing ring(2, meeting::kParticipantRingFrames);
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

// ---- The reader thread's media

// A block holding one picture of width x height in slot 1 as sequence 4.
std::shared_ptr<zipc::Shm> filledBlock(int width, int height)
{
    auto block = zipc::Shm::over(makeFakeSharedBlock(zipc::shmSizeFor(width, height)), "/kz-bench");
    block->init();
    std::vector<std::uint8_t> pixels(zipc::i420Size(width, height), 100);
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    std::uint8_t* y = pixels.data();
    zipc::Picture p{width, height, {y, y + width * height, y + width * height + cw * ch}, {width, cw, cw}, 0};
    std::uint32_t slot = 0;
    block->writeVideo(p, 4, slot);
    return block;
}

// 20 ms of 16 kHz mono, as the plug-in sends an isolated participant.
std::vector<std::uint8_t> soundBlock(std::uint32_t stream)
{
    std::vector<std::uint8_t> payload = zoom::audioHeader(stream, 16000, 1, 0);
    payload.resize(payload.size() + 320 * 2, 0x10);
    return payload;
}

constexpr int kStreams = 4;

// One iteration: one second of the four streams, pictures and sound.
void ReaderFourStreams720p30(benchmark::State& state)
{
    std::vector<std::shared_ptr<zipc::Shm>> blocks;
    std::vector<std::vector<std::uint8_t>> sounds;
    for (std::uint32_t n = 0; n < kStreams; ++n) {
        blocks.push_back(filledBlock(1280, 720));
        sounds.push_back(soundBlock(100 + n));
        zoom::bindStreams("zoom-bench-" + std::to_string(n), 1 + n, 100 + n);
    }
    zoom::AudioConverters converters;
    for (auto _ : state) {
        for (int picture = 0; picture < 30; ++picture)
            for (std::uint32_t n = 0; n < kStreams; ++n)
                zoom::pushVideo(1 + n, zoom::copySlotPicture(*blocks[n], 1, 4));
        for (int block = 0; block < 50; ++block)
            for (std::uint32_t n = 0; n < kStreams; ++n) {
                const auto sound = converters.convert(*zoom::readAudioBlock(sounds[n]));
                zoom::pushAudio(100 + n, sound.data(), sound.size() / 2);
            }
    }
    for (int n = 0; n < kStreams; ++n)
        zoom::forgetInput("zoom-bench-" + std::to_string(n));
    state.SetItemsProcessed(state.iterations() * 30 * kStreams);
    state.SetBytesProcessed(state.iterations() * 30 * kStreams * std::int64_t(zipc::i420Size(1280, 720)));
}
BENCHMARK(ReaderFourStreams720p30)->Unit(benchmark::kMillisecond);

// The floor: the same picture bytes and sound bytes copied with memcpy.
void MemcpyFloorFourStreams720p30(benchmark::State& state)
{
    const std::size_t bytes = zipc::i420Size(1280, 720);
    std::vector<std::uint8_t> from(bytes, 100), to(bytes);
    std::vector<std::uint8_t> soundFrom(640, 0x10), soundTo(640);
    for (auto _ : state) {
        for (int picture = 0; picture < 30 * kStreams; ++picture) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
        }
        for (int block = 0; block < 50 * kStreams; ++block) {
            std::memcpy(soundTo.data(), soundFrom.data(), soundFrom.size());
            benchmark::DoNotOptimize(soundTo.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * 30 * kStreams);
    state.SetBytesProcessed(state.iterations() * 30 * kStreams * std::int64_t(bytes));
}
BENCHMARK(MemcpyFloorFourStreams720p30)->Unit(benchmark::kMillisecond);

void SlotCopy1080p(benchmark::State& state)
{
    const auto block = filledBlock(1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(zoom::copySlotPicture(*block, 1, 4));
    state.SetBytesProcessed(state.iterations() * std::int64_t(zipc::i420Size(1920, 1080)));
}
BENCHMARK(SlotCopy1080p);

// ---- The return picture

// A 1080p NV12 read-back, new at every poll (the compositor's copy is not timed).
std::vector<std::uint8_t>& readBack1080p()
{
    static std::vector<std::uint8_t> nv12(1920 * 1080 * 3 / 2, 120);
    return nv12;
}

void ReturnOnFrame1080p(benchmark::State& state)
{
    meeting::ReturnPorts ports;
    ports.pollCapture = [](const std::string&, const ViewKind&, int, int, std::vector<std::uint8_t>& nv12) {
        if (nv12.size() != readBack1080p().size())
            nv12 = readBack1080p();
        return true;
    };
    ports.outputSize = [] { return std::pair{1920, 1080}; };
    zoom::ReturnFeed feed(ports);
    feed.set(true, ViewKind{}, 1920, 1080, filledBlock(1920, 1080), nullptr);
    feed.onFrame(30);  // the buffers take their size
    const long before = allocations.load();
    countingAllocations = true;
    for (auto _ : state)
        feed.onFrame(30);
    countingAllocations = false;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations"] = double(allocations.load() - before) / double(state.iterations());
}
BENCHMARK(ReturnOnFrame1080p)->Unit(benchmark::kMicrosecond);

// The same read-back to I420 with libswscale (what the hook's one pass stands beside).
void SwscaleNv12ToI4201080p(benchmark::State& state)
{
    SwsContext* sws = sws_getContext(1920, 1080, AV_PIX_FMT_NV12, 1920, 1080, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    const std::vector<std::uint8_t>& nv12 = readBack1080p();
    std::vector<std::uint8_t> out(1920 * 1080 * 3 / 2);
    const std::uint8_t* in[2] = {nv12.data(), nv12.data() + 1920 * 1080};
    const int inStrides[2] = {1920, 1920};
    std::uint8_t* planes[3] = {out.data(), out.data() + 1920 * 1080, out.data() + 1920 * 1080 * 5 / 4};
    const int strides[3] = {1920, 960, 960};
    for (auto _ : state)
        sws_scale(sws, in, inStrides, 0, 1080, planes, strides);
    sws_freeContext(sws);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SwscaleNv12ToI4201080p)->Unit(benchmark::kMicrosecond);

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
    QApplication app(argc, argv);  // the Manager bench draws widgets
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
