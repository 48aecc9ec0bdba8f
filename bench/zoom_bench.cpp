// The Zoom input's hand-over per call on the reader thread: pushVideo of a
// 720p I420 picture to its source and pushAudio of a 10 ms block, beside a
// plain Source::deliver of the same picture and a plain ring write of the
// same block (the floors: what any input's producer pays) in the same run.
#include "meetings/zoom/zoom_source.h"

#include "audio/audio_ring.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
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

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
