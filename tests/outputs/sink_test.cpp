// A file sink on its own, fed with packets of an encoder of the test's own.
#include "media_probe.h"
#include "outputs/encoder/sink.h"
#include "outputs/encoder/stream_list.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <chrono>
#include <mutex>
#include <thread>

namespace kvn::test {

namespace {

// MJPEG pictures of 64x36 at 30 fps: every packet a keyframe.
class PacketMaker {
public:
    PacketMaker()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        context_ = avcodec_alloc_context3(codec);
        context_->width = 64;
        context_->height = 36;
        context_->pix_fmt = AV_PIX_FMT_YUVJ420P;
        context_->time_base = AVRational{1, 30};
        opened_ = avcodec_open2(context_, codec, nullptr) >= 0;
    }
    ~PacketMaker() { avcodec_free_context(&context_); }

    bool opened() const { return opened_; }

    std::shared_ptr<enc::StreamList> streams() const
    {
        auto list = std::make_shared<enc::StreamList>();
        enc::StreamInfo info;
        info.params = avcodec_parameters_alloc();
        avcodec_parameters_from_context(info.params, context_);
        info.timeBaseNum = 1;
        info.timeBaseDen = 30;
        info.video = true;
        list->streams.push_back(info);
        return list;
    }

    // Encodes picture `n` and hands its packet to the sink; the packet's size.
    int pushTo(enc::Sink& sink, std::int64_t n)
    {
        AVFrame* frame = av_frame_alloc();
        frame->width = 64;
        frame->height = 36;
        frame->format = AV_PIX_FMT_YUVJ420P;
        av_frame_get_buffer(frame, 0);
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < (plane ? 18 : 36); ++y)
                std::fill_n(frame->data[plane] + y * frame->linesize[plane], plane ? 32 : 64,
                            std::uint8_t(plane ? 128 : 40 + n));
        frame->pts = n;
        int size = 0;
        if (avcodec_send_frame(context_, frame) >= 0) {
            AVPacket* packet = av_packet_alloc();
            while (avcodec_receive_packet(context_, packet) >= 0) {
                size += packet->size;
                sink.push(packet, 0, 1, 30);
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
        av_frame_free(&frame);
        return size;
    }

private:
    AVCodecContext* context_ = nullptr;
    bool opened_ = false;
};

}  // namespace

TEST(SinkTest, AFileAbortedMidWayKeepsWhatWasWritten)
{
    PacketMaker maker;
    ASSERT_TRUE(maker.opened());
    const QString path = mediaPath("sink-abort", "v.mov");
    enc::SinkSpec config;
    config.url = config.target = path.toStdString();
    config.format = "mov";
    std::mutex mutex;
    std::vector<std::string> errors;
    enc::Sink sink(
        1, config, maker.streams(), 30, 1,
        [&](const std::string& message, bool fatal) {
            std::lock_guard lock(mutex);
            if (fatal)
                errors.push_back(message);
        },
        [] {});
    sink.start();
    std::int64_t written = 0;
    for (int n = 0; n < 30; ++n)
        written += maker.pushTo(sink, n);
    for (int i = 0; i < 500 && sink.stats().bytes < written; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(sink.stats().bytes, written) << "the first second is on disk";
    for (int n = 30; n < 60; ++n)
        maker.pushTo(sink, n);
    sink.abort();
    sink.join();

    EXPECT_TRUE(sink.hasFinished());
    EXPECT_EQ(sink.stats().status, "Stopped");
    EXPECT_TRUE(errors.empty());
    const int frames = probeEntry(path, "v:0", "stream=nb_frames").toInt();
    EXPECT_GE(frames, 30) << "the file is readable up to the abort";
    EXPECT_LE(frames, 60);
}

}  // namespace kvn::test
