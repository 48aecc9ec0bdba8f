/*
 * Turns one packet at a time into a picture through FFmpeg. Both public decoding calls go through
 * decodePacket, which opens or reuses the codec context and leaves its result in one shared frame;
 * they take what they need from that frame and then unreference it. decode hands out planes that
 * stay in FFmpeg's buffers, while decodeRgb scales into a QImage. The matrix, BT.601 or BT.709,
 * follows from the codec and the decoded pixel format.
 */
#include "replay/replay_decoder.h"

#include "platform/cpu_set.h"
#include "sources/video_frame.h"

#include <QImage>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace kvn {

namespace {
// The ProRes profiles' four-character codes, in profile order.
constexpr char kProResTags[] = "apcoapcsapcnapchap4hap4x";
}  // namespace

struct ReplayDecoder::Impl {
    AVCodecContext* context = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // This and the profile describe the open context and mean nothing while it is null.
    bool proRes = false;
    int profile = -1;

    ~Impl()
    {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    bool open(bool wantProRes, int wantProfile)
    {
        // A changed profile reopens the decoder for Motion JPEG too. After a failure the context
        // is null, so the next packet tries again.
        if (context && proRes == wantProRes && profile == wantProfile)
            return true;
        avcodec_free_context(&context);
        const AVCodec* codec = avcodec_find_decoder(wantProRes ? AV_CODEC_ID_PRORES : AV_CODEC_ID_MJPEG);
        if (!codec || !(context = avcodec_alloc_context3(codec)))
            return false;
        context->thread_count = codecThreads();
        // Frame threads would hold pictures back, but decodePacket expects a packet's picture
        // right after sending it.
        context->thread_type = FF_THREAD_SLICE;
        if (wantProRes) {
            const int p = std::clamp(wantProfile, 0, 5);
            // Four letters per profile: profile 3 starts at 12, "apch". FFmpeg's ProRes decoder
            // takes the profile from this tag, so it is set before opening.
            const char* tag = kProResTags + 4 * p;
            context->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
        }
        if (avcodec_open2(context, codec, nullptr) != 0) {
            avcodec_free_context(&context);
            return false;
        }
        proRes = wantProRes;
        profile = wantProfile;
        return true;
    }

    // Sends the packet and takes one picture into `frame`.
    bool decodePacket(bool wantProRes, int wantProfile, const std::vector<std::uint8_t>& bytes)
    {
        // An empty packet would tell FFmpeg to drain, and the decoder would then take no further
        // packets until flushed.
        if (bytes.empty() || !packet || !frame || !open(wantProRes, wantProfile))
            return false;
        av_packet_unref(packet);
        // av_new_packet adds the padding that FFmpeg's readers may run into and that the vector
        // does not promise, hence the copy.
        if (av_new_packet(packet, int(bytes.size())) < 0)
            return false;
        std::memcpy(packet->data, bytes.data(), bytes.size());
        return avcodec_send_packet(context, packet) >= 0 && avcodec_receive_frame(context, frame) >= 0;
    }
};

namespace {

// A Motion JPEG decoded as limited range carried the recorder's mark: its
// picture is BT.601 (jpeg_colours.h). Unmarked ones are BT.709 pictures of
// earlier builds, as are ProRes ones.
bool bt601(bool proRes, int format) { return !proRes && format == AV_PIX_FMT_YUV420P; }

// YUVJ420P has the same plane layout as YUV420P and differs in its full-range label, so it needs
// no conversion here.
bool passedAsDecoded(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_NV12;
}

// `picture` converted to NV12 at its own size; null when no scaler takes it.
AVFrame* toNv12(const AVFrame* picture)
{
    SwsContext* scaler = sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format),
                                        picture->width, picture->height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr);
    if (!scaler)
        return nullptr;
    AVFrame* converted = av_frame_alloc();
    // av_frame_get_buffer sizes the planes from the format, width and height, so these come first.
    converted->format = AV_PIX_FMT_NV12;
    converted->width = picture->width;
    converted->height = picture->height;
    if (av_frame_get_buffer(converted, 32) < 0) {
        av_frame_free(&converted);
        sws_freeContext(scaler);
        return nullptr;
    }
    sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, converted->data, converted->linesize);
    sws_freeContext(scaler);
    return converted;
}

}  // namespace

ReplayDecoder::ReplayDecoder() : d(std::make_unique<Impl>()) {}
ReplayDecoder::~ReplayDecoder() = default;

bool ReplayDecoder::decode(bool proRes, int profile, const std::vector<std::uint8_t>& packet,
                           std::shared_ptr<VideoFrame>& out)
{
    if (!d->decodePacket(proRes, profile, packet))
        return false;
    // Worked out before the unreference below, which resets the frame's format.
    const int matrix = bt601(proRes, d->frame->format) ? 601 : 709;
    AVFrame* picture = passedAsDecoded(d->frame->format) ? av_frame_clone(d->frame) : toNv12(d->frame);
    // Letting go of this reference first can leave the clone as the only holder;
    // av_frame_make_writable copies the pixels only when the buffer is still shared.
    av_frame_unref(d->frame);
    if (!picture)
        return false;
    if (av_frame_make_writable(picture) < 0) {
        av_frame_free(&picture);
        return false;
    }
    // The planes set below point into this picture, so the owner has to live as long as the frame.
    // `out` is replaced only once everything has succeeded.
    std::shared_ptr<AVFrame> owner(picture, [](AVFrame* f) { av_frame_free(&f); });
    std::shared_ptr<VideoFrame> frame = VideoFrame::create();
    const bool nv12 = picture->format == AV_PIX_FMT_NV12;
    frame->format = nv12 ? Nv12 : I420;
    frame->colourSpace = matrix;
    frame->width = picture->width;
    frame->height = picture->height;
    for (int p = 0; p < (nv12 ? 2 : 3); ++p) {
        frame->planes[p] = picture->data[p];
        frame->strides[p] = picture->linesize[p];
    }
    frame->owner = std::move(owner);
    out = std::move(frame);
    return true;
}

QImage ReplayDecoder::decodeRgb(bool proRes, int profile, const std::vector<std::uint8_t>& packet)
{
    if (!d->decodePacket(proRes, profile, packet))
        return {};
    AVFrame* f = d->frame;
    QImage image(f->width, f->height, QImage::Format_RGB888);
    AVPixelFormat source = AVPixelFormat(f->format);
    // Tested on the format as decoded: after `source` is rewritten below, an unmarked full-range
    // picture would look like a marked one.
    const bool marked = bt601(proRes, f->format);
    // Full-range 4:2:0 is read as limited, as earlier builds wrote it.
    if (source == AV_PIX_FMT_YUVJ420P)
        source = AV_PIX_FMT_YUV420P;
    SwsContext* scaler = sws_getContext(f->width, f->height, source, f->width, f->height, AV_PIX_FMT_RGB24,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) {
        av_frame_unref(f);
        return {};
    }
    const int* coefficients = sws_getCoefficients(marked ? SWS_CS_ITU601 : SWS_CS_ITU709);
    // Limited range in, full range out: luma 16 becomes 0 and 235 becomes 255. The last three
    // values leave brightness, contrast and saturation unchanged.
    sws_setColorspaceDetails(scaler, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    std::uint8_t* planes[1] = {image.bits()};
    // QImage pads its rows to 4 bytes: 1918 pixels take 5756 bytes, not 5754.
    const int strides[1] = {int(image.bytesPerLine())};
    sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
    sws_freeContext(scaler);
    av_frame_unref(f);
    return image;
}

}  // namespace kvn
