/*
 * Opens FFmpeg video encoders, copies NV12 pictures into their input frame and changes their rate;
 * sending frames to the encoder is left to the owner. Both openers close the record, set up a
 * context with commonSettings, open it with openWith and pass it to adopt. Until adopt the opening
 * function frees the context on failure; from then on VideoEncoder::close does. fillEncoderFrame
 * relies on the frame adopt allocated, and the fixedRate flag tells the owner whether a new rate
 * needs a reopening.
 */
#include "meetings/media/video_encoder.h"

#include "meetings/media/encoder_options.h"
#include "platform/cpu_set.h"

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
constexpr int kMeetingGopSeconds = 100;
// FFmpeg 5.1's libvpx wrapper keeps the rate it was opened with: a new bit
// rate on the open context is ignored (VideoEncoder.LibvpxKeepsItsRate
// measures it), so VP8 changes its rate by reopening, like H.264.
constexpr bool kLibvpxTakesLiveRate = false;

// These values only label the stream as BT.709 in limited range; no pixels are converted. adopt
// puts the same labels on the input frame so that the two agree.
void setColours(AVCodecContext* c)
{
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
}

// Must run before avcodec_open2, which reads these fields. At 30 fps, 100 s and 2000 kbps it gives
// a key-frame interval of 3000 pictures, a target and maximum of 2,000,000 bits a second and a
// buffer of 1,000,000 bits.
void commonSettings(AVCodecContext* c, const EncoderSettings& settings, int width, int height, int fps, int kbps)
{
    c->width = width;
    c->height = height;
    // Timestamps count in 90 kHz units, the clock RTP uses for video, whatever the frame rate.
    c->time_base = {1, 90000};
    c->framerate = {fps, 1};
    c->sample_aspect_ratio = {1, 1};
    c->gop_size = fps * settings.gopSeconds;
    if (settings.minKeySeconds > 0)
        c->keyint_min = fps * settings.minKeySeconds;
    // B-frames refer to later pictures, so the encoder would have to hold pictures back.
    c->max_b_frames = 0;
    c->bit_rate = int64_t(kbps) * 1000;
    c->rc_max_rate = int64_t(kbps) * 1000;
    c->rc_buffer_size = int(rateBufferBits(kbps));
    c->thread_count = settings.threads;
    // libx264 reads sliced threads from this; FFmpeg's frame threads are
    // for the encoders that have them.
    c->thread_type = settings.latency == EncoderLatency::Sliced ? FF_THREAD_SLICE : FF_THREAD_FRAME;
    setColours(c);
}

bool listsNv12(const AVCodec* codec)
{
    // Without a list there is nothing to check against, so NV12 is assumed and avcodec_open2 has
    // the last word.
    if (!codec->pix_fmts || codec->pix_fmts[0] == AV_PIX_FMT_NONE)
        return true;
    for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_NV12)
            return true;
    return false;
}

bool feedsNv12(const AVCodec* codec, EncoderInput input)
{
    return input == EncoderInput::Nv12 || (input == EncoderInput::Nv12WhenListed && listsNv12(codec));
}

// The candidate's options, libx264's sliced threads following the latency.
std::map<std::string, std::string> optionsFor(const H264Candidate& candidate, EncoderLatency latency)
{
    // Works on a copy, because the candidate list is shared by all openings and must keep its own
    // text.
    std::map<std::string, std::string> options = candidate.options;
    if (const auto params = options.find("x264-params"); params != options.end())
        params->second = x264Params(params->second, latency);
    return options;
}

// Opens `context` with `options`; the FFmpeg result.
int openWith(AVCodecContext* context, const AVCodec* codec, const std::map<std::string, std::string>& options)
{
    AVDictionary* dictionary = nullptr;
    call::applyEncoderOptions(context, options, &dictionary);
    const int result = avcodec_open2(context, codec, &dictionary);
    // avcodec_open2 leaves the options it did not recognise in the dictionary. They are freed
    // without being reported, so a misspelt option does not show up in the result.
    av_dict_free(&dictionary);
    return result;
}

// The record takes the open context: its name, size, rate, frame and packet.
bool adopt(VideoEncoder& encoder, AVCodecContext* context, std::string name, int fps, int kbps, std::string& error)
{
    // The record takes the context before anything is allocated, so the close() on the failure
    // path below frees it too; the caller must not free it again.
    encoder.context = context;
    encoder.name = std::move(name);
    encoder.width = context->width;
    encoder.height = context->height;
    encoder.fps = fps;
    encoder.kbps = kbps;
    encoder.nv12Input = context->pix_fmt == AV_PIX_FMT_NV12;
    encoder.frame = av_frame_alloc();
    encoder.packet = av_packet_alloc();
    // av_frame_get_buffer needs the format and size set first. Its alignment argument of 0 lets
    // FFmpeg choose, so rows may be longer than the picture is wide, which copyRows allows for.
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

// The source has no padding, the target may have. With a width of 1270 and a stride of 1280, row 2
// is read from byte 2540 and written at byte 2560. Equal widths allow a single copy.
void copyRows(uint8_t* to, int toStride, const uint8_t* from, int width, int rows)
{
    if (toStride == width) {
        std::memcpy(to, from, size_t(width) * size_t(rows));
        return;
    }
    for (int y = 0; y < rows; ++y)
        std::memcpy(to + std::ptrdiff_t(y) * toStride, from + size_t(y) * size_t(width), size_t(width));
}

}  // namespace

// FFmpeg's free functions accept null and set the pointers to null, so closing twice is harmless
// and isOpen turns false. Name, size and rate keep their last values, so shape() has to be read
// together with its open flag.
void VideoEncoder::close()
{
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
    lastPts = -1;
}

EncoderShape VideoEncoder::shape() const { return {isOpen(), fixedRate, width, height, fps, kbps}; }

int latencyThreads() { return codecThreads(kMostSliceThreads); }

EncoderSettings meetingEncoderSettings()
{
    // A return is live: each picture leaves the encoder as it goes in
    // (frame threads held about five pictures back), sliced among the
    // cores this process may use (a container or taskset may give it fewer
    // than the machine has).
    return {.gopSeconds = kMeetingGopSeconds,
            .minKeySeconds = 0,
            .threads = latencyThreads(),
            .latency = EncoderLatency::Sliced};
}

// Half a second of the rate: 2000 kbps gives 1,000,000 bits. Below 128 kbps the minimum applies,
// so 100 kbps gives 64,000 instead of 50,000.
int64_t rateBufferBits(int kbps) { return std::max<int64_t>(64000, int64_t(kbps) * 500); }

std::map<std::string, std::string> vp8Options(int width, int height)
{
    // A higher cpu-used trades quality for speed: 640x360 has 230,400 pixels and gets 6, 1280x720
    // has 921,600 and gets 8. No lag means no look-ahead delay, and max-intra-rate limits a key
    // frame to about three times the average frame's bits.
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

// Replaces the item where it stands or appends it. For Sliced, "repeat-headers=1:sliced-threads=0"
// becomes "repeat-headers=1:sliced-threads=1", and an empty string becomes "sliced-threads=1".
std::string x264Params(const std::string& params, EncoderLatency latency)
{
    const std::string item = std::string("sliced-threads=") + (latency == EncoderLatency::Sliced ? "1" : "0");
    std::string out;
    bool placed = false;
    for (size_t at = 0; at <= params.size();) {
        // For the last item find returns npos, which min turns into the length; the step past it
        // then ends the loop. Empty items are dropped, so "a=1::b=2" comes out as "a=1:b=2".
        const size_t end = std::min(params.find(':', at), params.size());
        std::string part = params.substr(at, end - at);
        if (part.rfind("sliced-threads=", 0) == 0) {
            part = item;
            placed = true;
        }
        if (!part.empty())
            out += (out.empty() ? "" : ":") + part;
        at = end + 1;
    }
    return placed ? out : out + (out.empty() ? "" : ":") + item;
}

const std::vector<H264Candidate>& h264Candidates()
{
    using In = EncoderInput;
    // The order is the preference, as the first one that opens is used. The sliced-threads=0 in
    // libx264's entry is only a placeholder for optionsFor to overwrite, while repeat-headers=1
    // sends the parameter sets with every key frame, so a receiver can start at any of them.
    static const std::vector<H264Candidate> candidates = {
        {"libx264", In::Planar,
         {{"preset", "veryfast"}, {"tune", "zerolatency"}, {"profile", "baseline"},
          {"x264-params", "repeat-headers=1:sliced-threads=0:nal-hrd=none"}}},
        {"h264_videotoolbox", In::Nv12,
         {{"realtime", "1"}, {"profile", "constrained_baseline"}, {"allow_sw", "1"}, {"prio_speed", "1"}}},
        {"h264_nvenc", In::Nv12,
         {{"preset", "p3"}, {"tune", "ull"}, {"profile", "baseline"}, {"rc", "cbr"}, {"zerolatency", "1"},
          {"forced-idr", "1"}}},
        {"h264_qsv", In::Nv12, {{"profile", "baseline"}}},
        {"h264_amf", In::Nv12, {{"profile", "baseline"}}},
        {"h264_mf", In::Nv12, {{"profile", "baseline"}}},
        {"libopenh264", In::Planar, {{"profile", "constrained_baseline"}}},
    };
    return candidates;
}

std::string avErrorText(int code)
{
    char text[256] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

OpenOutcome openFirstEncoder(VideoEncoder& encoder, const std::vector<H264Candidate>& candidates,
                             const EncoderSettings& settings, int width, int height, int fps, int kbps,
                             std::string& error)
{
    encoder.close();
    bool any = false;
    for (const H264Candidate& candidate : candidates) {
        const AVCodec* codec = avcodec_find_encoder_by_name(candidate.encoder);
        if (!codec)
            continue;
        // Set as soon as the build has one candidate, which separates Failed from NoneInBuild at
        // the end.
        any = true;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context)
            continue;
        commonSettings(context, settings, width, height, fps, kbps);
        context->pix_fmt = feedsNv12(codec, candidate.input) ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
        if (const int result = openWith(context, codec, optionsFor(candidate, settings.latency)); result < 0) {
            // Each failure overwrites the one before, and a later success does not clear the text.
            // Callers must go by the outcome, not by whether error is empty.
            error = std::string(candidate.encoder) + ": " + avErrorText(result);
            avcodec_free_context(&context);
            continue;
        }
        return adopt(encoder, context, candidate.encoder, fps, kbps, error) ? OpenOutcome::Opened : OpenOutcome::Failed;
    }
    return any ? OpenOutcome::Failed : OpenOutcome::NoneInBuild;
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
    EncoderSettings settings = meetingEncoderSettings();
    // libvpx's VP8 row threads wait for each other spinning: a frame waits
    // out every thread the system holds back (on two busy cores, 300 frames
    // of 720p took 78 s with two threads, 3.6 s with one). One thread keeps
    // the return feed's largest picture at 30 a second.
    settings.threads = 1;
    commonSettings(context, settings, width, height, fps, kbps);
    // A minimum equal to the target and the maximum makes the rate constant. setLiveRate
    // recognises such an encoder by this field being above 0.
    context->rc_min_rate = int64_t(kbps) * 1000;  // constant rate
    context->qmin = 2;
    context->qmax = 52;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    if (const int result = openWith(context, codec, vp8Options(width, height)); result < 0) {
        error = "libvpx: " + avErrorText(result);
        avcodec_free_context(&context);
        return false;
    }
    const bool opened = adopt(encoder, context, "libvpx VP8", fps, kbps, error);
    encoder.fixedRate = !kLibvpxTakesLiveRate;
    return opened;
}

bool openH264Encoder(VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error)
{
    switch (openFirstEncoder(encoder, h264Candidates(), meetingEncoderSettings(), width, height, fps, kbps, error)) {
    case OpenOutcome::Opened:
        // Appended after a successful opening, when the name is just the candidate's encoder:
        // "libx264" becomes "libx264 H.264".
        encoder.name += " H.264";
        encoder.fixedRate = true;
        return true;
    case OpenOutcome::NoneInBuild:
        // openFirstEncoder leaves error untouched in this case, so the text is set here; after
        // Failed it is kept as it came.
        error = "this FFmpeg build has no H.264 encoder";
        return false;
    case OpenOutcome::Failed:
        break;
    }
    return false;
}

bool fillEncoderFrame(VideoEncoder& encoder, const Nv12Picture& picture)
{
    AVFrame* frame = encoder.frame;
    // The encoder may still hold a reference to the buffer of the previous picture. FFmpeg then
    // gives the frame a new buffer, so that picture is not overwritten while in use.
    if (!frame || av_frame_make_writable(frame) < 0)
        return false;
    const int width = picture.width, height = picture.height;
    // NV12 takes one and a half bytes a pixel: 1280x720 needs 921,600 for luma and 460,800 for
    // chroma, 1,382,400 in all. A picture smaller than the frame is accepted and fills only its
    // top left part.
    if (width <= 0 || height <= 0 || width > frame->width || height > frame->height ||
        picture.pixels.size() < size_t(width) * size_t(height) * 3 / 2)
        return false;
    const uint8_t* luma = picture.pixels.data();
    copyRows(frame->data[0], frame->linesize[0], luma, width, height);
    const uint8_t* chroma = luma + size_t(width) * size_t(height);
    if (encoder.nv12Input) {
        // Interleaved chroma has half the rows, but each is as many bytes wide as a luma row:
        // width / 2 pairs of U and V.
        copyRows(frame->data[1], frame->linesize[1], chroma, width, height / 2);
        return true;
    }
    // Planar input needs the pairs split: a row U0 V0 U1 V1 puts U0 U1 in plane 1 and V0 V1 in
    // plane 2.
    for (int y = 0; y < height / 2; ++y) {
        const uint8_t* row = chroma + size_t(y) * size_t(width);
        uint8_t* u = frame->data[1] + std::ptrdiff_t(y) * frame->linesize[1];
        uint8_t* v = frame->data[2] + std::ptrdiff_t(y) * frame->linesize[2];
        for (int x = 0; x < width / 2; ++x) {
            u[x] = row[2 * x];
            v[x] = row[2 * x + 1];
        }
    }
    return true;
}

// Changes only the fields of the context and the record; the encoder itself has to pick them up.
// Encoders marked fixedRate are reopened instead.
void setLiveRate(VideoEncoder& encoder, int kbps)
{
    if (!encoder.context)
        return;
    encoder.context->bit_rate = int64_t(kbps) * 1000;
    encoder.context->rc_max_rate = int64_t(kbps) * 1000;
    if (encoder.context->rc_min_rate > 0)  // a constant rate stays constant
        encoder.context->rc_min_rate = int64_t(kbps) * 1000;
    encoder.context->rc_buffer_size = int(rateBufferBits(kbps));
    // Keeps shape() reporting the rate now set rather than the one from the opening.
    encoder.kbps = kbps;
}

}  // namespace kvn::telemost
