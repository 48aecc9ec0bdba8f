// A meeting input's per-picture cost on the receiver's thread: a decoded
// 1280 x 720 picture through toFrame and MeetingSource::showFrame, beside
// the floors in the same run:
//   - 4:2:0 planar (wrapped without a copy): a plain Source::deliver of a
//     ready frame, what any input's producer pays;
//   - NV12 (converted): sws_scale of the same picture alone into a reused
//     NV12 buffer.
#include "meetings/common/input_binding.h"

#include "model/input_state.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

using namespace kvn;

InputState meetingInput()
{
    InputState input;
    input.key = "meeting-bench";
    input.type = "Jitsi";
    return input;
}

// A decoded picture as a receiver hands it over: a grey ramp.
AVFrame* decodedPicture(AVPixelFormat format)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = 1280;
    frame->height = 720;
    if (av_frame_get_buffer(frame, 32) < 0)
        return nullptr;
    for (int plane = 0; plane < 4 && frame->data[plane]; ++plane) {
        const int rows = plane == 0 ? frame->height : frame->height / 2;
        for (int y = 0; y < rows; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], (y * 7) & 0xff, frame->linesize[plane]);
    }
    return frame;
}

// A started meeting source bound to a participant's picture stream.
struct BoundSource {
    BoundSource() : registry(QStringLiteral("Bench"), Qt::darkBlue)
    {
        source = std::make_unique<meeting::MeetingSource>(meetingInput(), registry);
        source->onInfo = [](const SourceInfo&) {};
        source->start();
        registry.bindInput("meeting-bench", "alice", {});
    }
    ~BoundSource() { source.reset(); }
    meeting::BindingRegistry registry;
    std::unique_ptr<meeting::MeetingSource> source;
};

void showPictures(benchmark::State& state, AVPixelFormat format)
{
    BoundSource bound;
    AVFrame* frame = decodedPicture(format);
    std::int64_t nowMs = 0;
    for (auto _ : state) {
        bound.source->showFrame(meeting::toFrame(frame), nowMs);
        nowMs += 33;
    }
    av_frame_free(&frame);
    state.SetItemsProcessed(state.iterations());
}

void ShowFrameYuv420p720p(benchmark::State& state)
{
    showPictures(state, AV_PIX_FMT_YUV420P);
}
BENCHMARK(ShowFrameYuv420p720p);

void DeliverFloor720p(benchmark::State& state)
{
    Source source(meetingInput());
    const FramePtr frame = VideoFrame::allocate(PixFmt::I420, 1280, 720);
    for (auto _ : state)
        source.deliver(frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeliverFloor720p);

// A picture that is not 4:2:0 planar (NV12, as hardware decoders give)
// goes through the per-thread scaler into a new NV12 frame.
void ShowFrameNv12720p(benchmark::State& state)
{
    showPictures(state, AV_PIX_FMT_NV12);
}
BENCHMARK(ShowFrameNv12720p);

void SwsScaleFloorNv12720p(benchmark::State& state)
{
    AVFrame* frame = decodedPicture(AV_PIX_FMT_NV12);
    SwsContext* context = sws_getContext(1280, 720, AV_PIX_FMT_NV12, 1280, 720, AV_PIX_FMT_NV12, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
    const FramePtr out = VideoFrame::allocate(PixFmt::Nv12, 1280, 720);
    uint8_t* planes[4] = {out->planes[0], out->planes[1], nullptr, nullptr};
    int strides[4] = {out->strides[0], out->strides[1], 0, 0};
    for (auto _ : state)
        sws_scale(context, frame->data, frame->linesize, 0, 720, planes, strides);
    sws_freeContext(context);
    av_frame_free(&frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SwsScaleFloorNv12720p);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // the cards are drawn with QPainter's fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
