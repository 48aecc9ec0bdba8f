// Each captured picture becomes one encoder frame: numbered from its capture
// time, cropped and converted on the CPU (or copied on the GPU), sent to the
// video encoder, whose packets go to every sink. Encode thread.
#include "outputs/clock.h"
#include "outputs/encoder/ffmpeg_text.h"
#include "outputs/encoder/gpu_picture.h"
#include "outputs/encoder/session_impl.h"
#include "outputs/encoder/shared_take.h"
#include "outputs/encoder/sink.h"
#include "sources/release_thread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace kvn::enc {

namespace {

constexpr int kFrameAlign = 64;
// How long after a stop frames are still encoded, at most and at least:
// then the flush, which encodes what the encoder holds, and the sinks'
// ends, so that the file is finished within a second of the stop.
constexpr std::int64_t kStopWorkUs = 300'000;
constexpr std::int64_t kLeastStopWorkUs = 100'000;
// The stop's work and the flush together: then the sinks end the file (an
// MP4 rewritten into its regular form takes 0.2 s for 30 s of 1080p).
constexpr std::int64_t kStopEncodesUs = 600'000;
constexpr std::int64_t kSettlingFrames = 5;  // a take's first pictures may come unevenly

bool isRgbFormat(AVPixelFormat format)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

}  // namespace

void Session::Impl::encodeVideoFrame(const std::shared_ptr<const CapturedFrame>& picture, std::int64_t queuedUs)
{
    if (!videoContext || !picture)
        return;
    readyUs = queuedUs;
    if (firstArrivalUs == 0)
        firstArrivalUs = queuedUs;
    // What encoding costs is timed on the steady clock: the session's clock
    // tells pictures' times, and a test may hold it or move it on.
    const std::int64_t startUs = steadyUs();
    pace.pictureArrived(picture->pts, nowUs());
    // The take began when it was asked for: a first picture that the
    // renderer delivers later stands for the frames before it, one drawn
    // before the start (a read-back still on its way) for the first frame.
    // Pictures on another clock begin the take themselves.
    if (!pictureSeen && (!clockStarted || !pace.onClock()))
        startAudioClock(picture->pts);
    else if (!pictureSeen)
        alignTake(picture->pts);
    const double ideal = frameRate() * double(picture->pts - originUs) / 1e6;
    const FrameTimeline::Placement placement = timeline.place(ideal);
    // A picture past the end of the take its file shares is in no file of it.
    if (!placement.encode || recordable(placement.frame) < placement.frame)
        return;
    if (timeline.lastFrame() < 0 && placement.frame > 0) {
        AVFrame* frame = pictureFrame(*picture);
        if (!frame)
            return;
        av_frame_free(&lastPicture);
        lastPicture = frame;
        // What a frame costs is not known yet: a few frames are each
        // encoded, a longer wait for the first picture (its capture being
        // set up on a busy machine) at the usual gap, which any encoder that
        // keeps up with a third of the frames can afford, and wider as it
        // falls behind or the take stops.
        headHold = placement.frame <= kSettlingFrames ? 0 : pace.holdFrames(0);
        for (std::int64_t n = 0; n < placement.frame && !abort; ++n)
            if (n == 0 || encodes(n, false))
                sendRepeat(n);
        headHold = 0;
        timeline.commit(placement.frame - 1);
        std::lock_guard lock(statsMutex);
        edgeCount += placement.frame;
    }
    // The frames of a hole the renderer left show the picture nearer in
    // time, this one from the middle on: a picture then lies at most half
    // the hole from its own time, never the whole of it (a flash stays with
    // its beep). Frames the clock filled already stay as they are.
    if (lastPictureFrame < 0)
        settledFrame = placement.frame + kSettlingFrames;
    const std::int64_t first = lastPictureFrame < 0 ? placement.frame
                                                    : std::clamp((lastPictureFrame + placement.frame + 1) / 2,
                                                                 timeline.lastFrame() + 1, placement.frame);
    const std::int64_t fillStartUs = steadyUs();
    fillUpTo(first - 1, false);
    const std::int64_t filledUs = steadyUs();
    // An encoder that cannot keep up takes new pictures at the rate it
    // keeps, evenly; one it passes over stands for the frames after it and
    // is converted only when one of them is encoded.
    if (lastPicture && !encodes(first, true)) {
        pace.encoderRepeated(1);
        heldPicture = picture;
        timeline.commit(first);
        lastPictureFrame = placement.frame;
        countMissing();
        fillUpTo(placement.frame, false);
        return;
    }
    AVFrame* frame = pictureFrame(*picture);
    if (!frame)
        return;
    heldPicture.reset();
    frame->pts = first;
    timeline.commit(first);
    ++freshPictures;
    countMissing();
    if (keyframeRequest.exchange(false)) {
        frame->pict_type = AV_PICTURE_TYPE_I;
        frame->key_frame = 1;
    }
    sendVideo(frame, true);
    lastEncoded = first;
    av_frame_free(&lastPicture);
    lastPicture = frame;
    lastPictureFrame = placement.frame;
    pace.encoded((fillStartUs - startUs) + (steadyUs() - filledUs));
    fillUpTo(placement.frame, false);
}

AVFrame* Session::Impl::pictureFrame(const CapturedFrame& picture)
{
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    bool ready = false;
    if (picture.gpu && cudaFrames && hwFrames) {
        ready = av_hwframe_get_buffer(hwFrames, frame, 0) >= 0 && copyGpuPicture(picture, frame);
    } else {
        frame->format = softwareFormat;
        frame->width = video.width;
        frame->height = video.height;
        const auto format = AVPixelFormat(softwareFormat);
        const int size = av_image_get_buffer_size(format, video.width, video.height, kFrameAlign);
        if (!framePool && size > 0)
            framePool = av_buffer_pool_init(std::size_t(size), nullptr);
        frame->buf[0] = framePool ? av_buffer_pool_get(framePool) : nullptr;
        ready = frame->buf[0]
                && av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, format, video.width,
                                        video.height, kFrameAlign) >= 0
                && convertFrame(picture, frame);
        if (ready && hwFrames) {
            AVFrame* hardware = av_frame_alloc();
            ready = hardware && av_hwframe_get_buffer(hwFrames, hardware, 0) >= 0
                    && av_hwframe_transfer_data(hardware, frame, 0) >= 0;
            av_frame_free(&frame);
            frame = hardware;
        }
    }
    if (!ready) {
        av_frame_free(&frame);
        return nullptr;
    }
    pictureSeen = true;
    frame->color_range = videoContext->color_range;
    frame->color_primaries = videoContext->color_primaries;
    frame->color_trc = videoContext->color_trc;
    frame->colorspace = videoContext->colorspace;
    return frame;
}

bool Session::Impl::encodes(std::int64_t n, bool fresh)
{
    // Past the stop's time for encoding, only the take's last frame is; up
    // to it, the frames left are spread over that time.
    if (stop && nowUs() - stopAskedUs.load() > stopWorkUs()) {
        if (n - lastEncoded >= BehindSpells::kMostGap)
            spells.widened(n, behindUs(n), 0, true);
        return false;
    }
    if (stop && !stopPlanned) {
        stopPlanned = true;
        planStop(takeEnd(stopUs.load()), n);
    }
    const std::int64_t behind = behindUs(n);
    const int usual = pace.holdFrames(0);
    const int hold = std::max(pace.holdFrames(behind), tailHold);
    const std::int64_t gap = n - lastEncoded;
    const double share = hold > usual || headHold > 0 ? std::min(pace.share(behind), 1.0 / hold) : pace.share(behind);
    const bool encode = budget.encodes(n, gap, fresh, share, hold);
    // Gaps wider than three frames are a spell's, also the one closed here.
    if (hold > BehindSpells::kMostGap || (encode && gap > BehindSpells::kMostGap))
        spells.widened(n, behind, encode ? int(gap) : 0, stop);
    return encode;
}

std::int64_t Session::Impl::behindUs(std::int64_t n) const
{
    std::int64_t ready = readyUs;
    if (pace.onClock()) {
        const auto dueUs = originUs + pace.lagUs() + std::int64_t(double(n) * 1e6 / frameRate());
        ready = std::min(ready, std::max(dueUs, firstArrivalUs));
    }
    return ready == kNoReadiness ? 0 : std::max<std::int64_t>(0, nowUs() - ready);
}

std::int64_t Session::Impl::stopWorkUs() const
{
    const auto flushUs = std::int64_t(double(inEncoder.size()) * pace.averageEncodeUs());
    return std::clamp(kStopEncodesUs - flushUs, kLeastStopWorkUs, kStopWorkUs);
}

void Session::Impl::tellSpells(bool final)
{
    // An intra codec's file repeats the last packet into every gap.
    if (const auto spell = spells.ended(timeline.lastFrame(), final); spell && status && !intraOnly)
        status(spells.text(codecLabel(video.codec.c_str()), *spell), false, -1);
}

std::int64_t Session::Impl::recordable(std::int64_t last)
{
    return sharedTake ? sharedTake->record(last) : last;
}

double Session::Impl::frameRate() const { return double(video.fpsNum) / std::max(1, video.fpsDen); }

// Dropped pictures are the frame numbers up to the last one sent that no
// picture of their own filled (repeated or left a hole): the count the file
// shows, whatever the renderer's cadence.
void Session::Impl::countMissing()
{
    std::lock_guard lock(statsMutex);
    takeFrameCount = timeline.lastFrame() + 1;
    droppedCount = takeFrameCount - freshPictures;
}

void Session::Impl::finishVideoAt(std::int64_t endUs)
{
    // The frames the take spans: the last picture stands for the ones the
    // renderer did not deliver before the stop. A take its file shares with
    // others that stopped together has one count for all of them.
    const std::int64_t end = takeEnd(endUs);
    if (end < 0)
        return;
    readyUs = stopAskedUs.load();
    planStop(end, timeline.lastFrame() + 1);
    fillUpTo(end - 1, true);
    tailHold = 0;
}

std::int64_t Session::Impl::takeEnd(std::int64_t endUs) const
{
    if (const std::int64_t frames = sharedTake ? sharedTake->frames() : -1; frames >= 0)
        return frames;
    if (!pace.onClock())
        return -1;
    return std::int64_t(std::llround(frameRate() * double(endUs - originUs) / 1e6));
}

// The frames up to the take's end were the encoder's at the stop: they are
// spread over what the stop may still encode rather than cut short.
void Session::Impl::planStop(std::int64_t end, std::int64_t from)
{
    tailHold = 0;
    if (end < 0)
        return;
    const std::int64_t frames = recordable(end - 1) - from + 1;
    if (frames <= 1)
        return;
    const double costUs = std::max(pace.averageEncodeUs(), 1.0);
    const std::int64_t leftUs = stopWorkUs() - (nowUs() - stopAskedUs.load());
    const auto affordable = std::max<std::int64_t>(0, std::int64_t(double(leftUs) / costUs));
    tailHold = int(affordable == 0 ? frames : (frames + affordable - 1) / affordable);
}

void Session::Impl::followClock(std::int64_t now)
{
    if (!videoContext || !lastPicture || timeline.lastFrame() < 0 || !pace.onClock())
        return;
    readyUs = kNoReadiness;
    const auto due = std::int64_t(std::floor(frameRate() * double(now - originUs - pace.lagUs()) / 1e6));
    fillUpTo(due, false);
}

// Numbers that no picture filled (the renderer stalled, or draws fewer
// frames than the session's rate) show the last picture again, so a file
// and a stream keep every second of picture; they count as dropped. An
// encoder that cannot keep up encodes it again only every few frames: the
// picture before stands for the frames between.
void Session::Impl::fillUpTo(std::int64_t end, bool final)
{
    const std::int64_t last = timeline.lastFrame();
    end = recordable(end);
    if (!videoContext || !lastPicture || last < 0 || end <= last)
        return;
    for (std::int64_t n = last + 1; n <= end && !abort; ++n) {
        const bool encode = encodes(n, false);
        if (encode || (final && n == end)) {
            if (!encode && n - lastEncoded > BehindSpells::kMostGap)
                spells.widened(n, behindUs(n), int(n - lastEncoded), stop);
            const std::int64_t startUs = steadyUs();
            sendRepeat(n);
            pace.encoded(steadyUs() - startUs);
        } else {
            pace.encoderRepeated(1);
        }
    }
    timeline.commit(end);
    // The take's ends lost nothing: the frames after its last picture that
    // the stop fills, and those missing while its first pictures come (the
    // capture feeding it is being set up).
    if (const std::int64_t edge = final ? end - last : std::min(end, settledFrame - 1) - last; edge > 0) {
        std::lock_guard lock(statsMutex);
        edgeCount += edge;
    }
    countMissing();
}

void Session::Impl::sendRepeat(std::int64_t n)
{
    // A picture passed over shows now, in place of the one before it.
    bool fresh = false;
    if (heldPicture) {
        if (AVFrame* frame = pictureFrame(*heldPicture)) {
            av_frame_free(&lastPicture);
            lastPicture = frame;
            ++freshPictures;
            fresh = true;
        }
        heldPicture.reset();
    }
    AVFrame* repeat = av_frame_clone(lastPicture);
    if (!repeat)
        return;
    repeat->pts = n;
    repeat->pict_type = AV_PICTURE_TYPE_NONE;
    repeat->key_frame = 0;
    if (keyframeRequest.exchange(false)) {
        repeat->pict_type = AV_PICTURE_TYPE_I;
        repeat->key_frame = 1;
    }
    sendVideo(repeat, fresh);
    av_frame_free(&repeat);
    lastEncoded = n;
    if (!fresh)
        countRepeat();
}

void Session::Impl::thinBacklog(std::vector<QueuedPicture>& taken)
{
    const double average = pace.averageEncodeUs();
    const auto affordableUs = double(stopWorkUs());
    if (taken.size() < 2 || average <= 0 || double(taken.size()) * average <= affordableUs)
        return;
    // Evenly spaced, the newest kept: the take still ends on its last picture.
    const auto keep = std::max<std::size_t>(1, std::size_t(affordableUs / average));
    std::vector<QueuedPicture> kept;
    for (std::size_t j = keep; j >= 1; --j)
        kept.push_back(taken[taken.size() - 1 - (j - 1) * (taken.size() - 1) / std::max<std::size_t>(keep - 1, 1)]);
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const QueuedPicture& a, const QueuedPicture& b) { return a.picture == b.picture; }),
               kept.end());
    pace.encoderRepeated(std::int64_t(taken.size() - kept.size()));
    taken = std::move(kept);
}

void Session::Impl::watchPace(std::int64_t now)
{
    const std::int64_t refusedNow = refused.load();
    pace.encoderRepeated(refusedNow - refusedSeen);
    refusedSeen = refusedNow;
    tellSpells(false);
    if (!videoContext || !pace.fallsBehind(now))
        return;
    const std::string message = std::string(codecLabel(video.codec.c_str())) + " encoding falls behind: "
                                + std::to_string(pace.encoderRepeats()) + " of "
                                + std::to_string(timeline.lastFrame() + 1) + " frames repeated";
    if (status)
        status(message, false, -1);
}

void Session::Impl::countRepeat()
{
    std::lock_guard lock(statsMutex);
    ++repeatCount;
}

bool Session::Impl::convertFrame(const CapturedFrame& picture, AVFrame* frame)
{
    const int cropX = std::max(0, video.cropX) & ~1;
    const int cropY = std::max(0, video.cropY) & ~1;
    const int regionWidth = std::min(video.width, picture.width - cropX);
    const int regionHeight = std::min(video.height, picture.height - cropY);
    if (regionWidth <= 0 || regionHeight <= 0)
        return false;

    const std::vector<std::uint8_t>* pixels = &picture.pixels;
    std::vector<std::uint8_t> downloaded;
    if (pixels->empty()) {
        if (!picture.gpu || picture.format != CaptureFormat::Nv12 || !downloadGpuPicture(picture, downloaded))
            return false;
        pixels = &downloaded;
    }
    const std::size_t width = std::size_t(picture.width);
    const std::size_t height = std::size_t(picture.height);
    const std::uint8_t* source[4] = {};
    int stride[4] = {};
    AVPixelFormat sourceFormat = AV_PIX_FMT_NONE;
    if (picture.format == CaptureFormat::Nv12) {
        if (pixels->size() < width * height * 3 / 2)
            return false;
        source[0] = pixels->data() + std::size_t(cropY) * width + std::size_t(cropX);
        source[1] = pixels->data() + width * height + std::size_t(cropY / 2) * width + std::size_t(cropX);
        stride[0] = stride[1] = picture.width;
        sourceFormat = AV_PIX_FMT_NV12;
    } else if (picture.format == CaptureFormat::Uyvy) {
        if (pixels->size() < width * height * 2)
            return false;
        source[0] = pixels->data() + std::size_t(cropY) * 2 * width + 2 * std::size_t(cropX);
        stride[0] = 2 * picture.width;
        sourceFormat = AV_PIX_FMT_UYVY422;
    } else {
        return false;
    }
    const auto target = AVPixelFormat(softwareFormat);
    if (sourceFormat == target && regionWidth == video.width && regionHeight == video.height) {
        av_image_copy(frame->data, frame->linesize, source, stride, target, video.width, video.height);
        return true;
    }
    const bool fullRange = videoContext->color_range == AVCOL_RANGE_JPEG && !isRgbFormat(target);
    const int key[5] = {regionWidth, regionHeight, sourceFormat, target, fullRange ? 1 : 0};
    if (!scaler || !std::equal(std::begin(key), std::end(key), std::begin(scalerKey))) {
        sws_freeContext(scaler);
        scaler = sws_getContext(regionWidth, regionHeight, sourceFormat, video.width, video.height, target,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        // The compositor's pictures are BT.709; the file's matrix is the encoder's.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        const int* matrix =
            videoContext->colorspace == AVCOL_SPC_BT470BG ? sws_getCoefficients(SWS_CS_ITU601) : bt709;
        sws_setColorspaceDetails(scaler, bt709, 0, matrix, fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
        std::copy(std::begin(key), std::end(key), std::begin(scalerKey));
    }
    return sws_scale(scaler, source, stride, 0, regionHeight, frame->data, frame->linesize) > 0;
}

void Session::Impl::sendVideo(AVFrame* frame, bool freshPicture)
{
    if (const int delayMs = testEncodeDelayMs(); delayMs > 0 && frame)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (frame && video.interlaced) {
        frame->interlaced_frame = 1;
        frame->top_field_first = 1;
    }
    int result = avcodec_send_frame(videoContext, frame);
    if (result == AVERROR(EAGAIN)) {
        drainVideo();
        result = avcodec_send_frame(videoContext, frame);
    }
    if (result >= 0 && frame)
        inEncoder.push_back(freshPicture);
    drainVideo();
    if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN) && frame)
        fail("Video encoder error: " + ffmpegErrorText(result));
}

bool Session::Impl::drainVideo(std::int64_t deadlineUs)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return true;
    for (;;) {
        // A take keeps at least its first picture, however long it takes:
        // a file of none would hold nothing of the take at all.
        if (deadlineUs != 0 && lastPacketFrame >= 0 && nowUs() >= deadlineUs) {
            av_packet_free(&packet);
            return false;
        }
        // The flush encodes what the encoder holds, each frame held up too.
        if (const int delayMs = testEncodeDelayMs(); delayMs > 0 && deadlineUs != 0 && !inEncoder.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (avcodec_receive_packet(videoContext, packet) < 0)
            break;
        // One frame each (the encoder leaves it 0): a muxer ends a fragment
        // at its last picture's time plus its duration.
        if (packet->duration <= 0)
            packet->duration = 1;
        if (!inEncoder.empty())
            inEncoder.pop_front();
        lastPacketFrame = packet->pts;
        repeatIntraPacketUpTo(packet->pts);
        deliver(packet, 0, videoContext->time_base.num, videoContext->time_base.den, true);
        if (intraOnly) {
            av_packet_free(&lastPacket);
            lastPacket = av_packet_clone(packet);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return true;
}

bool Session::Impl::flushVideo()
{
    const std::int64_t end = timeline.lastFrame() + 1;
    {
        std::lock_guard lock(sinksMutex);
        for (const std::shared_ptr<Sink>& sink : active)
            sink->endPicturesAt(end, videoContext->time_base.num, videoContext->time_base.den);
    }
    avcodec_send_frame(videoContext, nullptr);
    const std::int64_t askedUs = stopAskedUs.load();
    if (drainVideo(askedUs != 0 ? askedUs + kStopEncodesUs : 0))
        return true;
    // A machine so busy that the encoder cannot finish what it holds within
    // a second of the stop: those frames are left out, as the counts say,
    // and the last picture stands to the take's end (an intra codec's last
    // packet again, as for any frame it left out).
    std::int64_t lostRepeats = 0;
    for (const bool fresh : inEncoder) {
        if (fresh)
            --freshPictures;
        else
            ++lostRepeats;
    }
    inEncoder.clear();
    {
        std::lock_guard lock(statsMutex);
        repeatCount -= lostRepeats;
    }
    countMissing();
    if (intraOnly)
        repeatIntraPacketUpTo(end);
    else if (end - lastPacketFrame > BehindSpells::kMostGap) {
        spells.widened(lastPacketFrame + 1, behindUs(lastPacketFrame + 1), 0, true);
        spells.widened(end - 1, behindUs(end - 1), int(end - lastPacketFrame), true);
    }
    // Closing waits for the encoder's threads to end the frames they hold.
    AVCodecContext* context = std::exchange(videoContext, nullptr);
    endAside([context]() mutable { avcodec_free_context(&context); });
    return false;
}

// Every packet of an intra-only codec stands alone: the frames the encoder
// left out are the last packet again, which costs no encoding. A file then
// holds a packet for every frame of the take, as containers without
// timestamps of their own (MXF) need to keep its length.
void Session::Impl::repeatIntraPacketUpTo(std::int64_t pts)
{
    if (!intraOnly || !lastPacket || pts == AV_NOPTS_VALUE || lastPacket->pts == AV_NOPTS_VALUE)
        return;
    for (std::int64_t n = lastPacket->pts + 1; n < pts; ++n) {
        AVPacket* repeat = av_packet_clone(lastPacket);
        if (!repeat)
            return;
        repeat->pts = repeat->dts = n;
        repeat->duration = 1;
        deliver(repeat, 0, videoContext->time_base.num, videoContext->time_base.den, true);
        av_packet_free(&repeat);
        countRepeat();
    }
}

}  // namespace kvn::enc
