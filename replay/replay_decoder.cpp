#include "replay/replay_decoder.h"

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
        if (context && proRes == wantProRes && profile == wantProfile)
            return true;
        avcodec_free_context(&context);
        const AVCodec* codec = avcodec_find_decoder(wantProRes ? AV_CODEC_ID_PRORES : AV_CODEC_ID_MJPEG);
        if (!codec || !(context = avcodec_alloc_context3(codec)))
            return false;
        context->thread_count = 0;
        context->thread_type = FF_THREAD_SLICE;
        if (wantProRes) {
            const int p = std::clamp(wantProfile, 0, 5);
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
};

ReplayDecoder::ReplayDecoder() : d(std::make_unique<Impl>()) {}
ReplayDecoder::~ReplayDecoder() = default;

QImage ReplayDecoder::decodeRgb(bool proRes, int profile, const std::vector<std::uint8_t>& packet)
{
    if (packet.empty() || !d->packet || !d->frame || !d->open(proRes, profile))
        return {};
    av_packet_unref(d->packet);
    if (av_new_packet(d->packet, int(packet.size())) < 0)
        return {};
    std::memcpy(d->packet->data, packet.data(), packet.size());
    if (avcodec_send_packet(d->context, d->packet) < 0 || avcodec_receive_frame(d->context, d->frame) < 0)
        return {};
    AVFrame* f = d->frame;
    QImage image(f->width, f->height, QImage::Format_RGB888);
    AVPixelFormat source = AVPixelFormat(f->format);
    // Full-range 4:2:0 is read as limited, as the recorder wrote it.
    if (source == AV_PIX_FMT_YUVJ420P)
        source = AV_PIX_FMT_YUV420P;
    SwsContext* scaler = sws_getContext(f->width, f->height, source, f->width, f->height, AV_PIX_FMT_RGB24,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) {
        av_frame_unref(f);
        return {};
    }
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    std::uint8_t* planes[1] = {image.bits()};
    const int strides[1] = {int(image.bytesPerLine())};
    sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
    sws_freeContext(scaler);
    av_frame_unref(f);
    return image;
}

}  // namespace kvn
