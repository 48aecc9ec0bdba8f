// Each captured picture becomes one encoder frame: numbered from its capture
// time, cropped and converted on the CPU (or copied on the GPU), sent to the
// video encoder, whose packets go to every sink. Encode thread.
#include "outputs/encoder/ffmpeg_text.h"
#include "outputs/encoder/gpu_picture.h"
#include "outputs/encoder/session_impl.h"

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
constexpr std::int64_t kMaxRepeatSeconds = 2;

bool isRgbFormat(AVPixelFormat format)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

}  // namespace

void Session::Impl::encodeVideoFrame(const std::shared_ptr<const CapturedFrame>& picture)
{
    if (!videoContext || !picture)
        return;
    if (!clockStarted)
        startAudioClock(picture->pts);
    const double ideal = double(video.fpsNum) / video.fpsDen * double(picture->pts - originUs) / 1e6;
    const FrameTimeline::Placement placement = timeline.place(ideal);
    if (!placement.encode)
        return;
    if (const int delayMs = testEncodeDelayMs(); delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return;
    bool ready = false;
    if (picture->gpu && cudaFrames && hwFrames) {
        ready = av_hwframe_get_buffer(hwFrames, frame, 0) >= 0 && copyGpuPicture(*picture, frame);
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
                && convertFrame(*picture, frame);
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
        return;
    }
    frame->color_range = videoContext->color_range;
    frame->color_primaries = videoContext->color_primaries;
    frame->color_trc = videoContext->color_trc;
    frame->colorspace = videoContext->colorspace;
    repeatLastPicture(placement.frame);
    frame->pts = placement.frame;
    timeline.commit(placement.frame);
    ++freshPictures;
    countMissing();
    if (keyframeRequest.exchange(false)) {
        frame->pict_type = AV_PICTURE_TYPE_I;
        frame->key_frame = 1;
    }
    sendVideo(frame);
    av_frame_free(&lastPicture);
    lastPicture = frame;
}

// Dropped pictures are the frame numbers up to the last one sent that no
// picture of their own filled (repeated or left a hole): the count the file
// shows, whatever the renderer's cadence.
void Session::Impl::countMissing()
{
    std::lock_guard lock(statsMutex);
    droppedCount = timeline.lastFrame() + 1 - freshPictures;
}

void Session::Impl::finishVideoAt(std::int64_t endUs)
{
    const std::int64_t last = timeline.lastFrame();
    if (!videoContext || !lastPicture || last < 0)
        return;
    // The frames the take spans: the last picture stands for the ones the
    // renderer did not deliver before the stop.
    const auto end = std::int64_t(std::llround(double(video.fpsNum) / video.fpsDen * double(endUs - originUs) / 1e6));
    if (end <= last + 1 || end - last - 1 > kMaxRepeatSeconds * video.fpsNum / std::max(1, video.fpsDen))
        return;
    repeatLastPicture(end);
    timeline.commit(end - 1);
    countMissing();
}

// Numbers that no picture filled (the renderer stalled, or draws fewer
// frames than the session's rate) show the last picture again, so the file
// keeps its steady rate and its keyframe spacing; the missing pictures are
// still counted as dropped. A hole longer than two seconds stays a hole.
void Session::Impl::repeatLastPicture(std::int64_t next)
{
    const std::int64_t last = timeline.lastFrame();
    if (!lastPicture || last < 0 || next - last - 1 > kMaxRepeatSeconds * video.fpsNum / std::max(1, video.fpsDen))
        return;
    for (std::int64_t n = last + 1; n < next && !abort; ++n) {
        AVFrame* repeat = av_frame_clone(lastPicture);
        if (!repeat)
            return;
        repeat->pts = n;
        repeat->pict_type = AV_PICTURE_TYPE_NONE;
        repeat->key_frame = 0;
        sendVideo(repeat);
        av_frame_free(&repeat);
    }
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

void Session::Impl::sendVideo(AVFrame* frame)
{
    if (frame && video.interlaced) {
        frame->interlaced_frame = 1;
        frame->top_field_first = 1;
    }
    int result = avcodec_send_frame(videoContext, frame);
    if (result == AVERROR(EAGAIN)) {
        drainVideo();
        result = avcodec_send_frame(videoContext, frame);
    }
    drainVideo();
    if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN) && frame)
        fail("Video encoder error: " + ffmpegErrorText(result));
}

void Session::Impl::drainVideo()
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    while (avcodec_receive_packet(videoContext, packet) >= 0) {
        deliver(packet, 0, videoContext->time_base.num, videoContext->time_base.den, true);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

}  // namespace kvn::enc
