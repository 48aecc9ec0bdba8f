#include "meetings/call/return_encoder.h"

#include "meetings/media/encoder_options.h"
#include "meetings/media/video_encoder.h"
#include "platform/cpu_set.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

namespace kvn::call {

namespace {

using Options = std::map<std::string, std::string>;

struct EncoderRow {
    const char* name;
    Options options;
};

// The candidates in the order they are tried, each with the lowest latency it offers.
const std::vector<EncoderRow>& encoderRows()
{
    static const std::vector<EncoderRow> rows = {
        {"h264_nvenc",
         {{"preset", "p3"}, {"tune", "ll"}, {"zerolatency", "1"}, {"profile", "baseline"}, {"forced-idr", "1"}}},
        {"h264_qsv", {{"preset", "veryfast"}, {"profile", "baseline"}, {"forced_idr", "1"}}},
        {"h264_amf", {{"usage", "lowlatency"}, {"profile", "constrained_baseline"}, {"quality", "speed"}}},
        {"h264_mf", {{"hw_encoding", "1"}, {"scenario", "live_streaming"}}},
        {"libx264",
         {{"preset", "veryfast"}, {"tune", "zerolatency"}, {"profile", "baseline"}, {"forced-idr", "1"}}},
        {"libopenh264", {{"profile", "constrained_baseline"}}},
    };
    return rows;
}

// libx264 above this many pixels (1280 x 720) takes the faster preset.
constexpr std::int64_t kSuperfastAbovePixels = 921600;
constexpr std::int64_t kLiveDecreaseSpacingUs = 1000000;
constexpr std::int64_t kClimbAfterUs = 4000000;
constexpr std::int64_t kReopenSpacingUs = 3000000;
constexpr std::int64_t kForcedKeySpacingUs = 250000;

using telemost::rateBufferBits;

bool listsNv12(const AVCodec* codec)
{
    if (!codec->pix_fmts || codec->pix_fmts[0] == AV_PIX_FMT_NONE)
        return true;
    for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_NV12)
            return true;
    return false;
}

AVCodecContext* contextFor(const AVCodec* codec, int width, int height, int fps, int kbps)
{
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c)
        return nullptr;
    c->width = width;
    c->height = height;
    c->time_base = {1, 90000};
    c->framerate = {fps, 1};
    c->sample_aspect_ratio = {1, 1};
    c->keyint_min = fps;
    c->gop_size = 10 * fps;
    c->max_b_frames = 0;
    c->bit_rate = std::int64_t(kbps) * 1000;
    c->rc_max_rate = std::int64_t(kbps) * 1000;
    c->rc_buffer_size = int(rateBufferBits(kbps));
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    c->thread_count = codecThreads();
    c->pix_fmt = listsNv12(codec) ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    return c;
}

bool adopt(EncoderState& state, AVCodecContext* context, const char* name, int fps, int kbps, std::string& error)
{
    state.context = context;
    state.name = name;
    state.width = context->width;
    state.height = context->height;
    state.fps = fps;
    state.kbps = kbps;
    state.nv12 = context->pix_fmt == AV_PIX_FMT_NV12;
    state.frame = av_frame_alloc();
    if (state.frame) {
        state.frame->format = context->pix_fmt;
        state.frame->width = context->width;
        state.frame->height = context->height;
        state.frame->color_primaries = AVCOL_PRI_BT709;
        state.frame->color_trc = AVCOL_TRC_BT709;
        state.frame->colorspace = AVCOL_SPC_BT709;
        state.frame->color_range = AVCOL_RANGE_MPEG;
    }
    if (!state.frame || av_frame_get_buffer(state.frame, 0) < 0) {
        state.close();
        error = "frame allocation";
        return false;
    }
    state.packet = av_packet_alloc();
    return state.packet != nullptr;
}

}  // namespace

std::vector<std::string> h264EncoderNames()
{
    std::vector<std::string> names;
    for (const EncoderRow& row : encoderRows())
        if (avcodec_find_encoder_by_name(row.name))
            names.emplace_back(row.name);
    return names;
}

std::map<std::string, std::string> h264EncoderOptions(const std::string& encoder, int width, int height)
{
    for (const EncoderRow& row : encoderRows()) {
        if (encoder != row.name)
            continue;
        Options options = row.options;
        if (encoder == "libx264" && std::int64_t(width) * height > kSuperfastAbovePixels)
            options["preset"] = "superfast";
        return options;
    }
    return {};
}

bool takesLiveRate(const std::string& encoder) { return encoder == "libx264" || encoder == "h264_nvenc"; }

void EncoderState::close()
{
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
    lastPts = -1;
}

bool openH264Encoder(EncoderState& state, int width, int height, int fps, int kbps, std::string& error)
{
    state.close();
    const std::vector<std::string> names = h264EncoderNames();
    if (names.empty()) {
        if (error.empty())
            error = "no H.264 encoder in this FFmpeg build";
        return false;
    }
    for (const std::string& name : names) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        AVCodecContext* context = codec ? contextFor(codec, width, height, fps, kbps) : nullptr;
        if (!context)
            continue;
        AVDictionary* dictionary = nullptr;
        applyEncoderOptions(context, h264EncoderOptions(name, width, height), &dictionary);
        const int result = avcodec_open2(context, codec, &dictionary);
        av_dict_free(&dictionary);
        if (result < 0) {
            error = name + ": " + telemost::avErrorText(result);
            avcodec_free_context(&context);
            continue;
        }
        for (const EncoderRow& row : encoderRows())
            if (name == row.name)
                return adopt(state, context, row.name, fps, kbps, error);
    }
    return false;
}

void setLiveRate(EncoderState& state, int kbps)
{
    if (!state.context)
        return;
    state.context->bit_rate = std::int64_t(kbps) * 1000;
    state.context->rc_max_rate = std::int64_t(kbps) * 1000;
    state.context->rc_buffer_size = int(rateBufferBits(kbps));
    state.kbps = kbps;
}

bool fillEncoderFrame(EncoderState& state, const ReturnPicture& picture)
{
    AVFrame* frame = state.frame;
    const int w = state.width, h = state.height;
    if (!frame || av_frame_make_writable(frame) < 0 ||
        picture.pixels.size() < std::size_t(w) * std::size_t(h) * 3 / 2)
        return false;
    const std::uint8_t* luma = picture.pixels.data();
    if (frame->linesize[0] == w) {
        std::memcpy(frame->data[0], luma, std::size_t(w) * std::size_t(h));
    } else {
        for (int y = 0; y < h; ++y)
            std::memcpy(frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], luma + std::ptrdiff_t(y) * w,
                        std::size_t(w));
    }
    const std::uint8_t* chroma = luma + std::size_t(w) * std::size_t(h);
    for (int y = 0; y < h / 2; ++y) {
        const std::uint8_t* row = chroma + std::ptrdiff_t(y) * w;
        if (state.nv12) {
            std::memcpy(frame->data[1] + std::ptrdiff_t(y) * frame->linesize[1], row, std::size_t(w));
            continue;
        }
        std::uint8_t* u = frame->data[1] + std::ptrdiff_t(y) * frame->linesize[1];
        std::uint8_t* v = frame->data[2] + std::ptrdiff_t(y) * frame->linesize[2];
        for (int x = 0; x < w / 2; ++x) {
            u[x] = row[2 * x];
            v[x] = row[2 * x + 1];
        }
    }
    return true;
}

bool ReturnRate::step(std::int64_t nowUs, int returnKbps, std::int64_t reportTimeUs, int fractionLost)
{
    const bool operatorChanged = returnKbps != configuredKbps;
    if (operatorChanged) {
        configuredKbps = targetKbps = returnKbps;
        lastChangeUs = nowUs;
    }
    if (reportTimeUs != lastReportUs) {
        lastReportUs = reportTimeUs;
        lossPercent = fractionLost * 100 / 256;
        if (lossPercent > 10) {
            if (nowUs - lastDecreaseUs > kLiveDecreaseSpacingUs) {
                targetKbps = std::max(targetKbps * 4 / 5, std::max(configuredKbps / 6, 150));
                lastDecreaseUs = nowUs;
            }
            lastChangeUs = nowUs;
        } else if (lossPercent >= 3) {
            lastChangeUs = nowUs;
        }
    }
    if (targetKbps < configuredKbps && nowUs - lastChangeUs > kClimbAfterUs) {
        targetKbps = std::min(targetKbps * 11 / 10 + 1, configuredKbps);
        lastChangeUs = nowUs;
    }
    return operatorChanged;
}

EncoderAction encoderAction(const EncoderShape& encoder, int width, int height, int returnFps, int targetKbps,
                            int configuredKbps, bool operatorChanged, std::int64_t nowUs, std::int64_t lastOpenUs)
{
    const bool sameShape = encoder.width == width && encoder.height == height && encoder.fps == returnFps;
    if (encoder.open && encoder.kbps != targetKbps && sameShape && takesLiveRate(encoder.name))
        return EncoderAction::LiveRate;
    if (!encoder.open || !sameShape)
        return EncoderAction::Reopen;
    if (encoder.kbps == targetKbps)
        return EncoderAction::Keep;
    const bool largeStep = std::abs(targetKbps - encoder.kbps) * 100 > 15 * encoder.kbps;
    if (operatorChanged || ((targetKbps == configuredKbps || largeStep) && nowUs - lastOpenUs > kReopenSpacingUs))
        return EncoderAction::Reopen;
    return EncoderAction::Keep;
}

bool forceKeyNow(bool wanted, std::int64_t nowUs, std::int64_t& lastForcedKeyUs)
{
    if (!wanted || nowUs - lastForcedKeyUs < kForcedKeySpacingUs)
        return false;
    lastForcedKeyUs = nowUs;
    return true;
}

}  // namespace kvn::call
