// Opening and closing the media on the media thread: the demuxer, the
// decoders with their hardware device, and the sound set-up with any
// additional tracks interleaved into one multi-channel input.
#include "sources/media_reader.h"

#include "audio/audio_ring.h"
#include "platform/cpu_set.h"
#include "platform/thread_qos.h"
#include "sources/frame_size_limit.h"
#include "sources/picture_budget.h"
#include "sources/srt_input.h"
#include "sources/url_redaction.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#include <QtGlobal>
#include <algorithm>
#include <sys/stat.h>

namespace kvn {

namespace {

constexpr int kMaxChannels = 64;
constexpr std::size_t kOpenRingFrames = 96000;


// Whether a local path names something other than a plain file: a pipe
// nobody writes to would hold FFmpeg's open, and the reader thread with it,
// for good (removing the input could not end it), a device or a folder never
// ends. Judged without opening it. Addresses, and names of no file at all
// (patterns, FFmpeg's own protocols), are FFmpeg's to judge.
bool namesNoPlainFile(const std::string& path)
{
    if (path.find("://") != std::string::npos)
        return false;
    const std::string local = path.rfind("file:", 0) == 0 ? path.substr(5) : path;
    struct stat info {};
    return ::stat(local.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// A clip's file that is not there (moved, renamed, a drive away): where it
// was looked for and what brings it back, as the card and the log say it.
bool missingFile(int code) { return code == AVERROR(ENOENT); }
std::string missingFileText(const std::string& path)
{
    return "no file at " + path + ". Put it back and press Play, or choose another file in Input Settings";
}

std::string avErrorText(int code)
{
    char text[256] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The device's pictures when the decoder offers them; otherwise nothing, so
// that a device that cannot decode counts as a failure instead of quietly
// decoding in software.
AVPixelFormat pickHardwareFormat(AVCodecContext* context, const AVPixelFormat* offered)
{
    const int wanted = static_cast<MediaReader*>(context->opaque)->hwPixelFormat;
    if (wanted < 0)
        return avcodec_default_get_format(context, offered);
    for (const AVPixelFormat* format = offered; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == wanted)
            return *format;
    return AV_PIX_FMT_NONE;
}

int hardwareFormatFor(const AVCodec* codec, const AVBufferRef* device)
{
    const auto type = reinterpret_cast<const AVHWDeviceContext*>(device->data)->type;
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
        if (!config)
            return -1;
        if (config->device_type == type && (config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            return config->pix_fmt;
    }
}

// H.264 profiles and layouts hardware decoders do not take.
bool hardwareExcludedH264(const AVCodecParameters& par)
{
    switch (par.profile) {
    case FF_PROFILE_H264_CAVLC_444:
    case FF_PROFILE_H264_HIGH_10:
    case FF_PROFILE_H264_HIGH_10_INTRA:
    case FF_PROFILE_H264_HIGH_422:
    case FF_PROFILE_H264_HIGH_422_INTRA:
    case FF_PROFILE_H264_HIGH_444:
    case FF_PROFILE_H264_HIGH_444_PREDICTIVE:
    case FF_PROFILE_H264_HIGH_444_INTRA:
        return true;
    default:
        break;
    }
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(par.format));
    return d && (d->comp[0].depth > 8 || d->log2_chroma_h == 0);
}

bool hardwareCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_PRORES || id == AV_CODEC_ID_VP9 || id == AV_CODEC_ID_HEVC ||
           id == AV_CODEC_ID_AV1;
}

// The source layout of a decoder, made up from its channel count when unknown.
AVChannelLayout sourceLayout(const AVCodecContext& decoder)
{
    AVChannelLayout layout{};
    if (decoder.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder.ch_layout.nb_channels < 1)
        av_channel_layout_default(&layout, decoder.ch_layout.nb_channels < 1 ? 2 : decoder.ch_layout.nb_channels);
    else
        av_channel_layout_copy(&layout, &decoder.ch_layout);
    return layout;
}

// 48 kHz interleaved float in `out`; null when the resampler cannot start.
// `input` records what it was made for.
SwrContext* makeResampler(const AVCodecContext& decoder, AVChannelLayout& in, AVChannelLayout& out,
                          ResamplerInput& input)
{
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT, 48000, &in, decoder.sample_fmt,
                            decoder.sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        swr_free(&resampler);
        return nullptr;
    }
    input = {int(decoder.sample_fmt), decoder.sample_rate, in.nb_channels};
    return resampler;
}

bool attachedPicture(const AVStream& stream) { return stream.disposition & AV_DISPOSITION_ATTACHED_PIC; }

std::string notStartedText()
{
    return "the stream did not start within " + std::to_string(MediaReader::kStreamOpenUs / 1000000) + " s";
}

}  // namespace

bool MediaReader::isStream() const { return s_.options.stream; }

void MediaReader::report(const SourceInfo& info)
{
    // One line per new failure: a stream retried every 2 s does not flood the log.
    if (info.error && *info.error != loggedError_) {
        loggedError_ = *info.error;
        qWarning("[media] %s: %s", redactUrl(path_).c_str(), loggedError_.c_str());
    }
    if (info.clearError)
        loggedError_.clear();
    if (source_.onInfo)
        source_.onInfo(info);
}

void MediaReader::close()
{
    freePending();
    readEnded_ = false;
    prerolling_ = false;
    nextPassEnded_ = false;
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    swr_free(&resampler_);
    for (Track& track : tracks_) {
        avcodec_free_context(&track.decoder);
        swr_free(&track.resampler);
    }
    tracks_.clear();
    mainFifo_.clear();
    mainFifoStart_ = kNoTime;
    avformat_close_input(&format_);
    if (srtIo_) {
        av_freep(&srtIo_->buffer);
        avio_context_free(&srtIo_);
    }
    srt_.reset();
    av_buffer_unref(&device_);
    hwPixelFormat = -1;
    videoIndex_ = -1;
    audioIndex_ = -1;
    opened_ = false;
    s_.srtSince = 0;
    lastLinkUpdate_ = 0;
}

AVCodecContext* MediaReader::openVideoDecoder(AVStream* stream)
{
    const AVCodecParameters& par = *stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par.codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, &par) < 0) {
        avcodec_free_context(&decoder);
        return nullptr;
    }
    decoder->pkt_timebase = stream->time_base;
    decoder->max_pixels = budgetPixels();  // a picture the stream grows to later too
    // The cores this process may run on, not the machine's: held to two, a
    // large picture's eight frame threads would only queue behind each other.
    decoder->thread_count =
        codecThreads(std::int64_t(par.width) * par.height > 1920 * 1088 ? kLargeDecoderThreads : kDecoderThreads);
    if (isStream())
        decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
    av_buffer_unref(&device_);
    hwPixelFormat = -1;
    const bool tryHardware = s_.options.hwDecode && !fallback_.softwareOnly() && hardwareCodec(par.codec_id) &&
                             !(par.codec_id == AV_CODEC_ID_H264 && hardwareExcludedH264(par));
    if (tryHardware)
        device_ = hwDeviceForCodec(par.codec_id);
    if (device_) {
        decoder->hw_device_ctx = av_buffer_ref(device_);
        hwPixelFormat = hardwareFormatFor(codec, device_);
        decoder->opaque = this;
        decoder->get_format = pickHardwareFormat;
    } else {
        decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    // The decoder's frame threads are made here and inherit this thread's
    // priority: they run at the normal level, below the GUI thread that
    // runs the frame clock, however many inputs decode at once.
    setThreadQos(ThreadGui);
    const int opened = avcodec_open2(decoder, codec, nullptr);
    setThreadQos(ThreadWorker);
    if (opened < 0) {
        avcodec_free_context(&decoder);
        av_buffer_unref(&device_);
        hwPixelFormat = -1;
        return nullptr;
    }
    return decoder;
}

AVCodecContext* MediaReader::openAudioDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0) {
        avcodec_free_context(&decoder);
        return nullptr;
    }
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder, codec, nullptr) < 0)
        avcodec_free_context(&decoder);
    return decoder;
}

bool MediaReader::open()
{
    close();
    infoLogged_ = false;
    av_frame_unref(held_);
    heldTarget_ = kNoTime;
    heldReachedTarget_ = false;
    {
        std::lock_guard lock(s_.mutex);
        path_ = s_.currentPath;
    }
    if (path_.empty()) {
        report(errorReport("No media selected"));
        return false;
    }

    if (!isStream() && namesNoPlainFile(path_)) {
        report(errorReport("Unable to open: not a file"));
        return false;
    }

    AVDictionary* options = nullptr;
    for (const auto& [key, value] : s_.options.avOptions)
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    if (isStream()) {
        av_dict_set(&options, "fflags", "nobuffer", 0);
        av_dict_set(&options, "rw_timeout", "5000000", 0);
        // FFmpeg's UDP reader waits in a buffer thread of its own, which
        // rw_timeout never reaches: without its own time-out a sender that
        // stops would leave the input waiting for good.
        if (path_.rfind("udp://", 0) == 0 || path_.rfind("rtp://", 0) == 0)
            av_dict_set(&options, "timeout", "5000000", AV_DICT_DONT_OVERWRITE);
    }
    format_ = avformat_alloc_context();
    format_->interrupt_callback.callback = &MediaReader::interrupted;
    format_->interrupt_callback.opaque = this;
    ioDeadlineUs_ = isStream() ? av_gettime_relative() + kStreamOpenUs : 0;
    const AVInputFormat* demuxer = nullptr;
    if (path_.rfind("srt://", 0) == 0) {
        SrtInputSettings settings;
        std::string error;
        bool ready = false;
        if (!parseSrtUrl(path_, settings, error))
            report(errorReport(error));
        else
            ready = !srtThroughConnector() || openSrt(settings, demuxer);
        if (!ready) {
            av_dict_free(&options);
            close();
            return false;
        }
    }
    forgetRefusedFrameSize();
    const int opened = avformat_open_input(&format_, path_.c_str(), demuxer, &options);
    av_dict_free(&options);
    if (opened < 0) {
        close();
        // A header naming a picture no check takes fails with a code of
        // another cause ("Device or resource busy" for a Y4M): the size is the one.
        const std::optional<FrameSize> refused = refusedFrameSize();
        report(errorReport("Unable to open: " + (refused                  ? pastFrameLimitText(*refused)
                                                 : pastStreamDeadline() ? notStartedText()
                                                 : !isStream() && missingFile(opened) ? missingFileText(path_)
                                                                        : avErrorText(opened))));
        return false;
    }
    if (path_.rfind("srt://", 0) == 0) {
        s_.srtSince = s_.now();
        s_.receivedBytes = 0;
        s_.receiveMbps = -1;
        s_.lossPct = -1;
        s_.rttMs = -1;
    }
    if (isStream())
        format_->max_analyze_duration = 2000000;
    // The probe decodes a picture of each stream: none past the picture budget.
    std::vector<AVDictionary*> streamOptions(format_->nb_streams, nullptr);
    for (AVDictionary*& options : streamOptions)
        av_dict_set_int(&options, "max_pixels", budgetPixels(), 0);
    const int probed = avformat_find_stream_info(format_, streamOptions.data());
    for (AVDictionary*& options : streamOptions)
        av_dict_free(&options);
    if (probed < 0 && pastStreamDeadline()) {
        report(errorReport("Unable to open: " + notStartedText()));
        close();
        return false;
    }
    ioDeadlineUs_ = 0;

    const MediaOptions& o = s_.options;
    if (!o.audioOnly)
        videoIndex_ = std::max(av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0), -1);
    if (o.audioTrack >= 1) {
        int seen = 0;
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && ++seen == o.audioTrack) {
                audioIndex_ = int(i);
                break;
            }
    }
    if (o.noAudio)
        audioIndex_ = -1;
    else if (audioIndex_ < 0)
        audioIndex_ = std::max(av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0), -1);
    if (videoIndex_ >= 0 && attachedPicture(*format_->streams[videoIndex_]))
        videoIndex_ = -1;  // cover art is no video
    if (videoIndex_ >= 0) {
        // Its size as the stream names it, or as the probe's decoder refused it.
        const AVCodecParameters& par = *format_->streams[videoIndex_]->codecpar;
        const std::optional<FrameSize> refused = refusedFrameSize();
        if (const FrameSize size = par.width > 0 || !refused ? FrameSize{par.width, par.height} : *refused;
            pastFrameLimit(size)) {
            report(errorReport("Unable to open: " + pastFrameLimitText(size)));
            close();
            return false;
        }
    }

    if (videoIndex_ >= 0 && !(video_ = openVideoDecoder(format_->streams[videoIndex_])))
        videoIndex_ = -1;
    if (audioIndex_ >= 0 && !(audio_ = openAudioDecoder(format_->streams[audioIndex_])))
        audioIndex_ = -1;
    if (videoIndex_ < 0 && audioIndex_ < 0) {
        report(errorReport("No playable audio or video stream"));
        close();
        return false;
    }
    if (audio_)
        setUpAudio();

    startTime_ = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
    s_.durationMs = !isStream() && format_->duration >= 1 ? double(format_->duration) / 1000.0 : 0.0;

    SourceInfo info;
    if (!isStream())
        info.duration = s_.durationMs.load();
    if (videoIndex_ >= 0) {
        AVStream* stream = format_->streams[videoIndex_];
        info.width = stream->codecpar->width;
        info.height = stream->codecpar->height;
        const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
        if (rate.num > 0 && rate.den > 0) {
            info.fps = av_q2d(rate);
            pictureDuration_ = std::clamp<std::int64_t>(std::int64_t(1000000 / info.fps), 1000, 200000);
        }
        const AVFieldOrder order = stream->codecpar->field_order;
        info.interlaced = order != AV_FIELD_UNKNOWN && order != AV_FIELD_PROGRESSIVE;
        if (*info.interlaced && info.fps > 0 && info.fps < 35)
            info.fps *= 2;
    }
    info.hasAudio = audioIndex_ >= 0;
    info.clearError = true;
    if (audioIndex_ >= 0)
        info.audioChannels = s_.channels.load();
    report(info);

    opened_ = true;
    endOfInput_ = false;
    s_.ended = false;
    if (!isStream() && s_.basePosition > 0) {
        s_.seekTarget = s_.basePosition.load();
        s_.seekRequested = true;
    }
    return true;
}

bool MediaReader::openSrt(const SrtInputSettings& settings, const AVInputFormat*& demuxer)
{
    if (!srtConnector()) {
        report(errorReport("SRT needs libsrt (not found)"));
        return false;
    }
    std::string error;
    srt_ = srtConnector()(settings, [this] { return s_.stop.load(); }, error);
    if (!srt_) {
        report(errorReport(error.empty() ? "SRT connection failed" : error));
        return false;
    }
    constexpr int kBufferBytes = 65536;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    srtIo_ = avio_alloc_context(buffer, kBufferBytes, 0, this, &MediaReader::readSrtPacket, nullptr, nullptr);
    format_->pb = srtIo_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    demuxer = av_find_input_format("mpegts");
    return true;
}

bool MediaReader::pastStreamDeadline() const
{
    const std::int64_t deadline = ioDeadlineUs_.load();
    return deadline != 0 && av_gettime_relative() > deadline && !s_.stop.load();
}

int MediaReader::interrupted(void* reader)
{
    auto* self = static_cast<MediaReader*>(reader);
    return self->s_.stop.load() || self->pastStreamDeadline() ? 1 : 0;
}

int MediaReader::readSrtPacket(void* reader, std::uint8_t* buffer, int size)
{
    auto* self = static_cast<MediaReader*>(reader);
    return readSrt(*self->srt_, self->s_.stop, buffer, size);
}

void MediaReader::setUpAudio()
{
    AVChannelLayout in = sourceLayout(*audio_);
    AVChannelLayout out{};
    if (in.nb_channels < 3)
        out = AV_CHANNEL_LAYOUT_STEREO;
    else if (in.nb_channels > kMaxChannels)
        av_channel_layout_default(&out, kMaxChannels);
    else
        av_channel_layout_copy(&out, &in);
    resampler_ = makeResampler(*audio_, in, out, mainInput_);
    mainChannels_ = out.nb_channels;
    int channels = mainChannels_;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);

    if (s_.options.audioTrack < 1) {
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            AVStream* stream = format_->streams[i];
            if (int(i) == audioIndex_ || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || attachedPicture(*stream))
                continue;
            Track track;
            track.index = int(i);
            track.decoder = openAudioDecoder(stream);
            if (!track.decoder)
                continue;
            AVChannelLayout trackIn = sourceLayout(*track.decoder);
            AVChannelLayout trackOut{};
            if (trackIn.nb_channels < 3)
                trackOut = AV_CHANNEL_LAYOUT_STEREO;
            else
                av_channel_layout_copy(&trackOut, &trackIn);
            track.channels = trackOut.nb_channels;
            if (channels + track.channels <= kMaxChannels)
                track.resampler = makeResampler(*track.decoder, trackIn, trackOut, track.input);
            av_channel_layout_uninit(&trackIn);
            av_channel_layout_uninit(&trackOut);
            if (!track.resampler) {
                avcodec_free_context(&track.decoder);
                continue;
            }
            channels += track.channels;
            tracks_.push_back(std::move(track));
        }
    }
    s_.channels = channels;
    source_.ensureAudioRing(std::clamp(channels, 1, kMaxChannels), kOpenRingFrames);
}

}  // namespace kvn
