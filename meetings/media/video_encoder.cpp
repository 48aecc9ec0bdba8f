#include "meetings/media/video_encoder.h"

#include "meetings/media/encoder_options.h"
#include "platform/cpu_times.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

namespace kvn::telemost {

namespace {

// The key frames come from requests: the encoder's own interval is 100 s.
constexpr int kGopSeconds = 100;
// FFmpeg 5.1's libvpx wrapper keeps the rate it was opened with: a new bit
// rate on the open context is ignored (VideoEncoder.LibvpxKeepsItsRate
// measures it), so VP8 changes its rate by reopening, like H.264.
constexpr bool kLibvpxTakesLiveRate = false;

void commonSettings(AVCodecContext* c, int width, int height, int fps, int kbps)
{
    c->width = width;
    c->height = height;
    c->time_base = {1, 90000};
    c->framerate = {fps, 1};
    c->sample_aspect_ratio = {1, 1};
    c->gop_size = fps * kGopSeconds;
    c->max_b_frames = 0;
    c->bit_rate = int64_t(kbps) * 1000;
    c->rc_max_rate = int64_t(kbps) * 1000;
    c->rc_buffer_size = int(rateBufferBits(kbps));
    // From the cores this process may use (a container or taskset may give
    // it fewer than the machine has).
    c->thread_count = encoderThreads(unsigned(usableThreads()));
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
}

// Opens `context` with `options`; the FFmpeg result.
int openWith(AVCodecContext* context, const AVCodec* codec, const std::map<std::string, std::string>& options)
{
    AVDictionary* dictionary = nullptr;
    call::applyEncoderOptions(context, options, &dictionary);
    const int result = avcodec_open2(context, codec, &dictionary);
    av_dict_free(&dictionary);
    return result;
}

// The record takes the open context: its name, size, rate, frame and packet.
bool adopt(VideoEncoder& encoder, AVCodecContext* context, std::string name, int fps, int kbps, std::string& error)
{
    encoder.context = context;
    encoder.name = std::move(name);
    encoder.width = context->width;
    encoder.height = context->height;
    encoder.fps = fps;
    encoder.kbps = kbps;
    encoder.frame = av_frame_alloc();
    encoder.packet = av_packet_alloc();
    if (encoder.frame) {
        encoder.frame->format = context->pix_fmt;
        encoder.frame->width = context->width;
        encoder.frame->height = context->height;
        encoder.frame->color_primaries = AVCOL_PRI_BT709;
        encoder.frame->color_trc = AVCOL_TRC_BT709;
        encoder.frame->colorspace = AVCOL_SPC_BT709;
        encoder.frame->color_range = AVCOL_RANGE_MPEG;
    }
    if (!encoder.frame || !encoder.packet || av_frame_get_buffer(encoder.frame, 0) < 0) {
        encoder.close();
        error = "frame allocation";
        return false;
    }
    return true;
}

}  // namespace

void VideoEncoder::close()
{
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
    lastPts = -1;
}

int encoderThreads(unsigned hardwareThreads) { return std::clamp(int(hardwareThreads / 2), 2, 6); }

int64_t rateBufferBits(int kbps) { return std::max<int64_t>(64000, int64_t(kbps) * 500); }

std::map<std::string, std::string> vp8Options(int width, int height)
{
    return {
        {"deadline", "realtime"},
        {"cpu-used", int64_t(width) * height <= 518400 ? "6" : "8"},
        {"lag-in-frames", "0"},
        {"error-resilient", "1"},
        {"static-thresh", "0"},
        {"max-intra-rate", "300"},
        {"undershoot-pct", "100"},
        {"overshoot-pct", "15"},
        {"noise-sensitivity", "0"},
    };
}

const std::vector<H264Candidate>& h264Candidates()
{
    static const std::vector<H264Candidate> candidates = {
        {"libx264", false,
         {{"preset", "veryfast"}, {"tune", "zerolatency"}, {"profile", "baseline"},
          {"x264-params", "repeat-headers=1:sliced-threads=0:nal-hrd=none"}}},
        {"h264_videotoolbox", true,
         {{"realtime", "1"}, {"profile", "constrained_baseline"}, {"allow_sw", "1"}, {"prio_speed", "1"}}},
        {"h264_nvenc", true,
         {{"preset", "p3"}, {"tune", "ull"}, {"profile", "baseline"}, {"rc", "cbr"}, {"zerolatency", "1"},
          {"forced-idr", "1"}}},
        {"h264_qsv", true, {{"profile", "baseline"}}},
        {"h264_amf", true, {{"profile", "baseline"}}},
        {"h264_mf", true, {{"profile", "baseline"}}},
        {"libopenh264", false, {{"profile", "constrained_baseline"}}},
    };
    return candidates;
}

std::string avErrorText(int code)
{
    char text[256] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool openVp8Encoder(VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error)
{
    encoder.close();
    encoder.nv12Input = false;
    encoder.fixedRate = !kLibvpxTakesLiveRate;
    const AVCodec* codec = avcodec_find_encoder_by_name("libvpx");
    if (!codec) {
        error = "this FFmpeg build has no VP8 encoder (libvpx)";
        return false;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) {
        error = "libvpx: " + avErrorText(AVERROR(ENOMEM));
        return false;
    }
    commonSettings(context, width, height, fps, kbps);
    // libvpx's VP8 row threads wait for each other spinning: a frame waits
    // out every thread the system holds back (on two busy cores, 300 frames
    // of 720p took 78 s with two threads, 3.6 s with one). One thread keeps
    // the return feed's largest picture at 30 a second.
    context->thread_count = 1;
    context->rc_min_rate = int64_t(kbps) * 1000;  // constant rate
    context->qmin = 2;
    context->qmax = 52;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    if (const int result = openWith(context, codec, vp8Options(width, height)); result < 0) {
        error = "libvpx: " + avErrorText(result);
        avcodec_free_context(&context);
        return false;
    }
    return adopt(encoder, context, "libvpx VP8", fps, kbps, error);
}

bool openH264Encoder(VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error)
{
    encoder.close();
    bool any = false;
    for (const H264Candidate& candidate : h264Candidates()) {
        const AVCodec* codec = avcodec_find_encoder_by_name(candidate.encoder);
        if (!codec)
            continue;
        any = true;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context)
            continue;
        commonSettings(context, width, height, fps, kbps);
        context->pix_fmt = candidate.nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
        if (const int result = openWith(context, codec, candidate.options); result < 0) {
            error = std::string(candidate.encoder) + ": " + avErrorText(result);
            avcodec_free_context(&context);
            continue;
        }
        encoder.nv12Input = candidate.nv12;
        encoder.fixedRate = true;
        return adopt(encoder, context, std::string(candidate.encoder) + " H.264", fps, kbps, error);
    }
    if (!any)
        error = "this FFmpeg build has no H.264 encoder";
    return false;
}

bool fillEncoderFrame(VideoEncoder& encoder, const Nv12Picture& picture)
{
    AVFrame* frame = encoder.frame;
    if (!frame || av_frame_make_writable(frame) < 0)
        return false;
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0 || width > frame->width || height > frame->height ||
        picture.pixels.size() < size_t(width) * size_t(height) * 3 / 2)
        return false;
    const uint8_t* luma = picture.pixels.data();
    for (int y = 0; y < height; ++y)
        std::memcpy(frame->data[0] + y * frame->linesize[0], luma + size_t(y) * size_t(width), size_t(width));
    const uint8_t* chroma = luma + size_t(width) * size_t(height);
    for (int y = 0; y < height / 2; ++y) {
        const uint8_t* row = chroma + size_t(y) * size_t(width);
        if (encoder.nv12Input) {
            std::memcpy(frame->data[1] + y * frame->linesize[1], row, size_t(width));
            continue;
        }
        uint8_t* u = frame->data[1] + y * frame->linesize[1];
        uint8_t* v = frame->data[2] + y * frame->linesize[2];
        for (int x = 0; x < width / 2; ++x) {
            u[x] = row[2 * x];
            v[x] = row[2 * x + 1];
        }
    }
    return true;
}

void setLiveRate(VideoEncoder& encoder, int kbps)
{
    if (!encoder.context)
        return;
    encoder.context->bit_rate = int64_t(kbps) * 1000;
    encoder.context->rc_max_rate = int64_t(kbps) * 1000;
    encoder.context->rc_min_rate = int64_t(kbps) * 1000;
    encoder.context->rc_buffer_size = int(rateBufferBits(kbps));
    encoder.kbps = kbps;
}

}  // namespace kvn::telemost
