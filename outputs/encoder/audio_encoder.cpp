// A session's sound: read from its audio tap, lined up with the picture
// timeline, gaps filled with silence, offset and gain applied, laid out as
// tracks and encoded at 48 kHz. Encode thread.
#include "audio/audio_tap.h"
#include "outputs/encoder/ffmpeg_text.h"
#include "outputs/clock.h"
#include "outputs/encoder/session_impl.h"
#include "outputs/encoder/shared_take.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

namespace kvn::enc {

namespace {

constexpr int kRate = 48000;
// How long sound waits for the first picture to align the take (a renderer
// compiling its programs may hold it up); after it, the take stays as asked for.
constexpr std::int64_t kAlignWaitUs = 1'000'000;
constexpr std::int64_t kMaxPullFrames = 4800;   // 100 ms per step
constexpr std::int64_t kGapBeforeSilence = 4800;  // more than 100 ms missing
constexpr std::int64_t kGapSlack = 960;           // 20 ms left to arrive late
constexpr std::int64_t kLateSlack = 480;          // one mix block ahead of the clock is normal
constexpr int kDefaultFrameSize = 1024;

AVSampleFormat pickSampleFormat(const AVCodec* codec, bool aac)
{
    const std::vector<AVSampleFormat> preference =
        aac ? std::vector{AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16}
            : std::vector{AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT};
    if (!codec->sample_fmts)
        return preference.front();
    for (const AVSampleFormat wanted : preference)
        for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
            if (*format == wanted)
                return wanted;
    return codec->sample_fmts[0];
}

// Writes sample i of channel j of a frame in its own format; formats other
// than 16 and 32 bit integers and floats are left silent.
void storeSample(AVFrame* frame, int channels, int i, int j, float x)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const std::size_t at = planar ? std::size_t(i) : std::size_t(i) * std::size_t(channels) + std::size_t(j);
    std::uint8_t* plane = frame->extended_data[planar ? j : 0];
    const float clamped = std::clamp(x, -1.0f, 1.0f);
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<std::int16_t*>(plane)[at] = std::int16_t(std::lrint(clamped * 32767.0f));
        break;
    case AV_SAMPLE_FMT_S32:
        reinterpret_cast<std::int32_t*>(plane)[at] = std::int32_t(std::llrint(double(clamped) * 2147483647.0));
        break;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float*>(plane)[at] = x;
        break;
    default:
        break;
    }
}

}  // namespace

bool Session::Impl::openAudio(std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(audio.codec.c_str());
    if (!codec && audio.codec == "aac")
        codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        error = "Audio encoder " + audio.codec + " is not available";
        return false;
    }
    int stream = videoContext ? 1 : 0;
    for (const TrackLayout& layout : trackLayouts(audioChannels(), audio.channelMode)) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context) {
            error = "Unable to open the " + audio.codec + " audio encoder: " + ffmpegErrorText(AVERROR(ENOMEM));
            return false;
        }
        context->sample_rate = kRate;
        if (layout.channels == 2)
            context->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        else
            av_channel_layout_default(&context->ch_layout, layout.channels);
        context->sample_fmt = pickSampleFormat(codec, audio.codec == "aac");
        if (audio.bitrateKbps > 0)
            context->bit_rate = std::int64_t(audio.bitrateKbps) * 1000;
        context->time_base = AVRational{1, kRate};
        if (globalHeader)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(context, codec, nullptr);
        if (opened < 0) {
            avcodec_free_context(&context);
            error = "Unable to open the " + audio.codec + " audio encoder: " + ffmpegErrorText(opened);
            return false;
        }
        tracks.push_back(AudioTrack{context, stream++, layout});
    }
    const AVCodecContext* first = tracks.front().context;
    frameSize = first->frame_size < 1 || (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                    ? kDefaultFrameSize
                    : first->frame_size;
    smallLastFrame = (codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME)) != 0;
    std::lock_guard lock(statsMutex);
    audioEncoderName = codec->name;
    return true;
}

void Session::Impl::startAudioClock(std::int64_t origin)
{
    originUs = origin;
    clockStartUs = nowUs();
    clockStarted = true;
    buffer.clear();
    if (!audio.enabled || !tap)
        return;
    tap->ring.discardWaiting();
    framesToDrop = 0;
    framesTaken = 0;
    framesReplaced = 0;
    const std::int64_t offset = audioStartOffset(audio.offsetMs, clockStartUs, originUs);
    if (offset > 0)
        buffer.assign(std::size_t(offset) * std::size_t(audioChannels()), 0.0f);
    else
        framesToDrop = -offset;
}

// The renderer's frames fall on a grid of its own, the take's on one from
// when it was asked for: rounded with the first picture's phase, every
// picture would reach the file up to half a frame before or after the sound
// of its moment, by a different amount in each take. Moved onto the
// renderer's grid, a picture is shown at its own time.
void Session::Impl::alignTake(std::int64_t firstPictureUs)
{
    if (audioPts > 0)
        return;
    const double periodUs = 1e6 / frameRate();
    const double ideal = double(firstPictureUs - originUs) / periodUs;
    auto shiftUs = std::int64_t(std::llround((ideal - std::round(ideal)) * periodUs));
    // The files of one take keep one grid, whichever picture each began with.
    if (sharedTake && sharedTake->startUs() == originUs)
        shiftUs = sharedTake->align(originUs + shiftUs) - originUs;
    if (shiftUs == 0)
        return;
    originUs += shiftUs;
    if (!audio.enabled)
        return;
    // The file begins shiftUs later (or earlier): so does its sound.
    const std::size_t channels = std::size_t(audioChannels());
    const std::int64_t frames = std::abs(shiftUs) * kRate / 1'000'000;
    if (shiftUs > 0) {
        const std::int64_t held = std::int64_t(buffer.size() / channels);
        const std::int64_t cut = std::min(frames, held);
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(std::size_t(cut) * channels));
        framesToDrop += frames - cut;
    } else {
        buffer.insert(buffer.begin(), std::size_t(frames) * channels, 0.0f);
    }
}

bool Session::Impl::soundAwaitsAlignment() const
{
    return videoContext && !pictureSeen && nowUs() - clockStartUs < kAlignWaitUs;
}

void Session::Impl::pullAudio(std::int64_t now, bool flush)
{
    if (!audio.enabled || tracks.empty() || !tap)
        return;
    AudioRing& ring = tap->ring;
    if (!clockStarted) {
        ring.discardWaiting();  // sound from before the first picture
        return;
    }
    const int channels = audioChannels();
    std::int64_t available = std::int64_t(ring.available());
    // Sound that arrives after silence replaced it is dropped; kept, it would
    // stay behind the pictures by as long as the mix was held up.
    std::int64_t late = 0;
    if (!flush) {
        const std::int64_t due = (now - clockStartUs) * 48 / 1000;
        const std::int64_t gap = due - available - framesTaken;
        if (gap > kGapBeforeSilence) {
            buffer.insert(buffer.end(), std::size_t(gap - kGapSlack) * std::size_t(channels), 0.0f);
            framesTaken += gap - kGapSlack;
            framesReplaced += gap - kGapSlack;
        }
        late = std::clamp(framesTaken + available - due - kLateSlack, std::int64_t(0), framesReplaced);
        framesReplaced -= late;
    } else if (now > clockStartUs) {
        // The end: sound mixed after the stop (while queued pictures were
        // still being encoded) is not part of the take.
        const std::int64_t due = (now - clockStartUs) * 48 / 1000;
        available = std::clamp(due + kLateSlack - framesTaken, std::int64_t(0), available);
    }
    const int tapChannels = ring.channels();
    pullScratch.resize(std::size_t(kMaxPullFrames) * std::size_t(tapChannels));
    while (available > 0) {
        const auto got = std::int64_t(ring.read(pullScratch.data(), std::uint64_t(std::min(available, kMaxPullFrames))));
        if (got <= 0)
            break;
        available -= got;
        const std::int64_t stale = std::min(late, got);  // its time was filled already
        late -= stale;
        const std::int64_t drop = stale + std::min(framesToDrop, got - stale);
        framesToDrop -= drop - stale;
        framesTaken += got - stale;
        for (std::int64_t i = drop; i < got; ++i) {
            const float* frame = pullScratch.data() + std::size_t(i) * std::size_t(tapChannels);
            for (int c = 0; c < channels; ++c) {
                const float sample = c < tapChannels ? frame[c] : 0.0f;
                buffer.push_back(audio.gain != 1.0f ? sample * audio.gain : sample);
            }
        }
    }
    if (flush)
        fitSoundToVideo();
    else if (soundAwaitsAlignment())
        return;
    encodeAudio(flush);
}

void Session::Impl::fitSoundToVideo()
{
    const std::int64_t frames = timeline.lastFrame() + 1;
    if (!videoContext || frames <= 0)
        return;
    const int channels = audioChannels();
    const std::int64_t wanted = frames * kRate * video.fpsDen / std::max(1, video.fpsNum);
    const std::int64_t held = audioPts + std::int64_t(buffer.size()) / channels;
    if (held < wanted)
        buffer.insert(buffer.end(), std::size_t(wanted - held) * std::size_t(channels), 0.0f);
    else
        buffer.resize(std::size_t(std::max<std::int64_t>(0, wanted - audioPts)) * std::size_t(channels));
}

void Session::Impl::encodeAudio(bool flush)
{
    const int channels = audioChannels();
    for (;;) {
        const auto n = std::int64_t(buffer.size() / std::size_t(channels));
        if (n <= 0 || (n < frameSize && !flush))
            return;
        const int m = int(std::min<std::int64_t>(n, frameSize));
        for (const AudioTrack& track : tracks) {
            AVFrame* frame = av_frame_alloc();
            if (!frame)
                continue;
            // The last frame of the take is as long as what is left where the
            // encoder allows; elsewhere it is filled up with silence.
            frame->nb_samples = flush && m < frameSize && smallLastFrame ? m : frameSize;
            frame->format = track.context->sample_fmt;
            frame->sample_rate = kRate;
            if (av_channel_layout_copy(&frame->ch_layout, &track.context->ch_layout) < 0
                || av_frame_get_buffer(frame, 0) < 0) {
                av_frame_free(&frame);
                continue;
            }
            const int trackChannels = track.layout.channels;
            for (int i = 0; i < frame->nb_samples; ++i) {
                const float* tapFrame = buffer.data() + std::size_t(std::min(i, m - 1)) * std::size_t(channels);
                for (int j = 0; j < trackChannels; ++j) {
                    const float x =
                        i < m ? trackSample(tapFrame, channels, audio.channelMode, track.layout, j) : 0.0f;
                    storeSample(frame, trackChannels, i, j, x);
                }
            }
            frame->pts = audioPts;
            int sent = avcodec_send_frame(track.context, frame);
            if (sent == AVERROR(EAGAIN)) {
                drainAudio(track);
                avcodec_send_frame(track.context, frame);
            }
            drainAudio(track);
            av_frame_free(&frame);
        }
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(m) * channels);
        audioPts += frameSize;
    }
}

void Session::Impl::drainAudio(const AudioTrack& track)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    while (avcodec_receive_packet(track.context, packet) >= 0) {
        deliver(packet, track.stream, 1, kRate, false);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

void Session::Impl::flushAudioEncoders()
{
    for (const AudioTrack& track : tracks) {
        avcodec_send_frame(track.context, nullptr);
        drainAudio(track);
    }
}

}  // namespace kvn::enc
