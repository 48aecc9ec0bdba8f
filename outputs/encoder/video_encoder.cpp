// Choosing, configuring and opening a session's video encoder.
#include "outputs/encoder/encoder_choice.h"
#include "outputs/encoder/encoder_options.h"
#include "outputs/encoder/ffmpeg_text.h"
#include "outputs/encoder/hw_device.h"
#include "outputs/encoder/session_impl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <set>

namespace kvn::enc {

namespace {
// Whether this run has not yet said that the codec's hardware encoder is
// missing: the machine stays without one, so it is said once, not at
// every start of a take or stream. Any encode thread.
bool firstMissingHardware(const std::string& codec)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    // The set is shared by every session in the process, hence the lock; insert reports true just
    // for a codec not yet in it.
    return said.insert(codec).second;
}

constexpr int kVaapiSurfaces = 16;
constexpr char kVaapiDevice[] = "/dev/dri/renderD128";
constexpr int kLambdaPerQuantiser = 118;  // FFmpeg's FF_QP2LAMBDA

// Order is the ranking: pickPixelFormat takes the first entry the encoder lists. For a "4444"
// ProRes profile, an encoder without UYVY422 gets 10-bit 4:4:4 before 4:2:2.
std::vector<int> preferredFormats(const VideoSpec& config)
{
    const std::string& codec = config.codec;
    if (codec == "h264" || codec == "hevc" || codec == "av1")
        return {AV_PIX_FMT_NV12};
    if (codec == "prores") {
        if (config.proresProfile.starts_with("4444"))
            return {AV_PIX_FMT_UYVY422, AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_YUV422P10LE};
        return {AV_PIX_FMT_UYVY422, AV_PIX_FMT_YUV422P10LE};
    }
    if (codec == "dnxhd")
        return {AV_PIX_FMT_YUV422P};
    if (codec == "mjpeg")
        return {AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P};
    if (codec == "rawvideo")
        return {AV_PIX_FMT_UYVY422};
    if (codec == "dvvideo")
        return {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV411P};
    return {AV_PIX_FMT_YUV420P};
}

bool usesBitRate(const std::string& codec)
{
    return codec == "h264" || codec == "hevc" || codec == "av1" || codec == "mpeg2" || codec == "wmv1"
           || codec == "wmv2";
}

// Entries the encoder's private options accept are set there; the rest stay for avcodec_open2.
void applyPrivateOptions(AVCodecContext* context, AVDictionary** options)
{
    // Without private options there is nothing to set here, and the dictionary goes to
    // avcodec_open2 untouched.
    if (!context->codec->priv_class || !context->priv_data)
        return;
    AVDictionary* rest = nullptr;
    const AVDictionaryEntry* entry = nullptr;
    // The empty key with the ignore-suffix flag matches every entry, so this walks the whole
    // dictionary. An entry whose value the encoder refuses is kept in the rest as well.
    while ((entry = av_dict_get(*options, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const bool known = av_opt_find(context->priv_data, entry->key, nullptr, 0, 0) != nullptr;
        if (!known || av_opt_set(context->priv_data, entry->key, entry->value, 0) < 0)
            av_dict_set(&rest, entry->key, entry->value, 0);
    }
    av_dict_free(options);
    *options = rest;
}

bool hasEntry(const EncoderOptions& options, std::string_view key)
{
    return std::any_of(options.entries.begin(), options.entries.end(), [&](const auto& e) { return e.first == key; });
}

}  // namespace

// The preference must not be empty: its front is the answer when the encoder publishes no list. If
// no wanted format is listed, the encoder's own first one is used, so the result may lie outside
// the preference.
int pickPixelFormat(const AVCodec* encoder, const std::vector<int>& preference)
{
    if (!encoder->pix_fmts)
        return preference.front();
    for (const int wanted : preference)
        for (const AVPixelFormat* format = encoder->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
            if (*format == wanted)
                return wanted;
    return encoder->pix_fmts[0];
}

// Unreferencing also nulls the pointers, so this can run repeatedly or with nothing held. An open
// codec context keeps its own reference to the frames.
void Session::Impl::releaseHardware()
{
    av_buffer_unref(&hwFrames);
    av_buffer_unref(&hwDevice);
    cudaFrames = false;
}

// Fills the context and the dictionary but opens nothing. General settings come first, because the
// codec-specific blocks further down overwrite some of them. False means the VAAPI device or its
// frames could not be set up; the caller then releases what was left in the session.
bool Session::Impl::configureVideo(AVCodecContext* context, const std::string& encoder, AVDictionary** dictionary,
                                   bool cbr)
{
    const VideoSpec& config = video;
    context->width = config.width;
    context->height = config.height;
    // One tick is one frame: 30000/1001 fps gives a time base of 1001/30000.
    context->time_base = AVRational{config.fpsDen, config.fpsNum};
    context->framerate = AVRational{config.fpsNum, config.fpsDen};
    context->sample_aspect_ratio = AVRational{1, 1};
    context->gop_size = gopFrames(config);
    // Equal minimum and maximum distances ask for evenly spaced keyframes.
    context->keyint_min = context->gop_size;
    // Without B-frames the encoder need not wait for a later picture, and packets come in display
    // order.
    context->max_b_frames = 0;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_range = AVCOL_RANGE_MPEG;
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (config.interlaced) {
        context->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        context->field_order = AV_FIELD_TT;
    }
    if (usesBitRate(config.codec)) {
        // Widened before multiplying, as 3000000 kbps is already 3000000000 bits, beyond a 32-bit
        // int.
        const std::int64_t rate = std::int64_t(config.bitrateKbps) * 1000;
        context->bit_rate = rate;
        if (config.codec == "h264" || config.codec == "hevc" || config.codec == "av1") {
            // At 6000 kbps, CBR gives a peak of 6000000 and an equal buffer; otherwise the peak is
            // 9000000 and the buffer 12000000. Low latency without CBR lowers the peak to 6000000
            // but keeps the larger buffer, which is capped because its field is an int.
            context->rc_max_rate = cbr || config.lowLatency ? rate : rate * 3 / 2;
            context->rc_buffer_size = int(std::min<std::int64_t>(cbr ? rate : rate * 2, INT_MAX));
        }
    }
    const std::vector<int> preference = preferredFormats(config);
    context->pix_fmt = config.codec == "rawvideo" ? AV_PIX_FMT_UYVY422
                                                : AVPixelFormat(pickPixelFormat(context->codec, preference));

    const EncoderOptions options = encoderOptions(config, encoder, cbr);
    context->thread_count = options.threads;
    // Frame threads hold a frame each before its packet comes, lost should
    // the program be killed; slices of one frame hold none.
    if (context->codec && (context->codec->capabilities & AV_CODEC_CAP_SLICE_THREADS))
        context->thread_type = FF_THREAD_SLICE;
    for (const auto& [key, value] : options.entries)
        av_dict_set(dictionary, key.c_str(), value.c_str(), 0);
    // A test's encoder that holds frames as a hardware one does: x264's
    // lookahead on one thread, which holds it and the frame at hand.
    if (const int held = testEncoderHeldFrames(); held > 0 && encoder == "libx264") {
        // A null value removes the entry. Holding 5 frames means a lookahead of 4 plus the frame
        // at hand.
        av_dict_set(dictionary, "tune", nullptr, 0);
        av_dict_set(dictionary, "x264-params", ("rc-lookahead=" + std::to_string(held - 1)).c_str(), 0);
        context->thread_count = 1;
    }
    // -99 is FFmpeg's value for an unknown profile, so the context keeps its default.
    if (options.profileNumber != -99)
        context->profile = options.profileNumber;
    if (options.mjpeg) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        // The quantiser is clamped to 1..31 before scaling: 2 becomes 236, and 40 is taken as 31,
        // giving 3658.
        context->global_quality = std::clamp(config.mjpegQuality, 1, 31) * kLambdaPerQuantiser;
        context->color_range = AVCOL_RANGE_JPEG;
        // A JPEG's colours are BT.601 whatever the container says: FFmpeg's
        // decoder, and the players built on it, read them so. The pictures
        // are converted to that matrix (convertFrame) and tagged with it.
        context->colorspace = AVCOL_SPC_BT470BG;
        // The other formats don't imply full range by themselves, so FFmpeg's strictness is
        // relaxed for them.
        if (context->pix_fmt != AV_PIX_FMT_YUVJ422P && context->pix_fmt != AV_PIX_FMT_YUVJ420P)
            context->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    }
    // Replaces the general GOP with about half a second: 30000/1001 fps gives 14.985, rounded to
    // 15. The floor of 1 keeps very low rates from reaching zero.
    if (options.mpeg2 && config.fpsDen > 0)
        context->gop_size = std::max(1, int(std::lround(double(config.fpsNum) / config.fpsDen / 2.0)));
    if (options.nvencGpuFrames && config.gpuFrames && config.wantsGpuFrames()) {
        // Drops what an earlier attempt left, so the assignments below don't leak a reference.
        releaseHardware();
        hwDevice = cudaHwDevice();
        hwFrames = hwDevice ? av_hwframe_ctx_alloc(hwDevice) : nullptr;
        bool ready = false;
        if (hwFrames) {
            auto* frames = reinterpret_cast<AVHWFramesContext*>(hwFrames->data);
            frames->format = AV_PIX_FMT_CUDA;
            frames->sw_format = AV_PIX_FMT_NV12;
            frames->width = config.width;
            frames->height = config.height;
            // Formats and size must be in place before this call, which builds the frame pool from
            // them.
            ready = av_hwframe_ctx_init(hwFrames) >= 0;
        }
        if (ready) {
            context->pix_fmt = AV_PIX_FMT_CUDA;
            // The context gets a reference of its own, released with it; the session keeps
            // hwFrames separately.
            context->hw_frames_ctx = av_buffer_ref(hwFrames);
            cudaFrames = true;
        } else {
            // Not a failure: pix_fmt still holds the format picked above, so the same encoder
            // opens with frames from system memory.
            releaseHardware();  // system-memory frames of the chosen format
        }
    }
    if (options.vaapi) {
        releaseHardware();
        // Unlike the CUDA path there is no fallback to system memory here: a failure rejects this
        // encoder, and openVideo goes on to the next candidate.
        if (av_hwdevice_ctx_create(&hwDevice, AV_HWDEVICE_TYPE_VAAPI, kVaapiDevice, nullptr, 0) < 0)
            return false;
        hwFrames = av_hwframe_ctx_alloc(hwDevice);
        if (!hwFrames)
            return false;
        auto* frames = reinterpret_cast<AVHWFramesContext*>(hwFrames->data);
        frames->format = AV_PIX_FMT_VAAPI;
        frames->sw_format = AV_PIX_FMT_NV12;
        frames->width = config.width;
        frames->height = config.height;
        frames->initial_pool_size = kVaapiSurfaces;
        if (av_hwframe_ctx_init(hwFrames) < 0)
            return false;
        context->pix_fmt = AV_PIX_FMT_VAAPI;
        context->hw_frames_ctx = av_buffer_ref(hwFrames);
    }
    return true;
}

// Encode thread.
bool Session::Impl::openVideo(std::string& error)
{
    // Encoders named in the config come first, in their order and only if available, then the
    // defaults for the codec. Duplicates are skipped so that no encoder is tried twice for being
    // listed twice.
    std::vector<std::string> candidates;
    for (const std::string& name : video.encoders)
        if (hasEncoder(name) && std::find(candidates.begin(), candidates.end(), name) == candidates.end())
            candidates.push_back(name);
    for (const std::string& name : defaultEncoders(video.codec, video.hardware))
        if (std::find(candidates.begin(), candidates.end(), name) == candidates.end())
            candidates.push_back(name);
    if (candidates.empty()) {
        error = "No " + video.codec + " video encoder is available in this FFmpeg build";
        return false;
    }
    const bool anyHardware = std::any_of(candidates.begin(), candidates.end(), &isHardwareEncoder);
    std::string lastFailure;
    bool earlierFailed = false;

    // One attempt: a fresh context configured from the config; `drop` names entries left out.
    auto attempt = [&](const AVCodec* codec, const std::string& name, bool cbr,
                       std::initializer_list<std::string_view> drop, AVCodecContext** opened, bool* cbrConsumed) {
        // On success the context passes to the caller through `opened`; on failure it is freed and
        // `opened` is left alone.
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context)
            return AVERROR(ENOMEM);
        AVDictionary* options = nullptr;
        const bool configured = configureVideo(context, name, &options, cbr);
        // Must follow configureVideo, which adds the entries being dropped, and precede
        // applyPrivateOptions, which would already set them.
        for (std::string_view key : drop)
            av_dict_set(&options, std::string(key).c_str(), nullptr, 0);
        applyPrivateOptions(context, &options);
        // Stands as the result when configuring failed, so that the encoder is not opened.
        int result = AVERROR(ENOSYS);
        if (configured)
            result = avcodec_open2(context, codec, &options);
        // Accepted options leave the dictionary, but absence alone could also mean the entry was
        // never there. The options are therefore computed again to see whether it was asked for.
        if (cbrConsumed)
            *cbrConsumed = av_dict_get(options, "constant_bit_rate", nullptr, 0) == nullptr
                           && hasEntry(encoderOptions(video, name, cbr), "constant_bit_rate");
        av_dict_free(&options);
        if (result < 0) {
            avcodec_free_context(&context);
            // configureVideo keeps device and frames in the session, so they must go before
            // another candidate is tried.
            releaseHardware();
        } else {
            *opened = context;
        }
        return result;
    };

    // The first encoder that opens wins. Each failure replaces lastFailure, so the final error
    // names just the last candidate's.
    for (const std::string& name : candidates) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        AVCodecContext* context = nullptr;
        bool cbrConsumed = false;
        int result = attempt(codec, name, video.cbr, {}, &context, &cbrConsumed);
        // VideoToolbox may accept the constant-rate option and still fail to open with it, so it
        // gets a second try at a variable rate.
        if (result < 0 && video.cbr && cbrConsumed && name.ends_with("_videotoolbox"))
            result = attempt(codec, name, false, {}, &context, nullptr);
        // Some GPUs lack these two features; a retry without them keeps hardware encoding, with
        // the rate mode unchanged.
        if (result < 0 && name.ends_with("_nvenc"))
            result = attempt(codec, name, video.cbr, {"spatial-aq", "multipass"}, &context, nullptr);
        if (result < 0) {
            lastFailure = name + ": " + ffmpegErrorText(result);
            earlierFailed = true;
            continue;
        }
        // Tells the user when, say, h264_nvenc failed and libx264 opened. firstMissingHardware is
        // tested last because it marks the codec as reported; earlier, it could use up the notice
        // without sending it.
        if (video.hardware && earlierFailed && !isHardwareEncoder(name) && anyHardware && status
            && firstMissingHardware(video.codec))
            status("no hardware " + video.codec + " encoder available (" + lastFailure + "), encoding with " + name
                       + " on the CPU",
                   false, -1);
        videoContext = context;
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(context->codec_id);
        // A codec without a descriptor counts as not intra-only.
        intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
        // GPU formats are opaque handles; NV12 is the layout given as sw_format for both pools.
        softwareFormat = (context->pix_fmt == AV_PIX_FMT_CUDA || context->pix_fmt == AV_PIX_FMT_VAAPI)
                             ? AV_PIX_FMT_NV12
                             : context->pix_fmt;
        std::lock_guard lock(statsMutex);
        encoderName = name;
        return true;
    }
    error = "Unable to open the video encoder (" + lastFailure + ")";
    return false;
}

}  // namespace kvn::enc
