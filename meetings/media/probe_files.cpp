#include "meetings/media/probe_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <memory>

namespace kvn::telemost {

bool savePng(const AVFrame& picture, const std::string& path, std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) {
        error = "no PNG encoder";
        return false;
    }
    AVFrame* rgb = av_frame_alloc();
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = picture.width;
    rgb->height = picture.height;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    SwsContext* scale = sws_getContext(picture.width, picture.height, AVPixelFormat(picture.format), picture.width,
                                       picture.height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool saved = false;
    if (!scale || av_frame_get_buffer(rgb, 0) < 0) {
        error = "cannot convert the picture";
    } else {
        sws_scale(scale, picture.data, picture.linesize, 0, picture.height, rgb->data, rgb->linesize);
        context->width = picture.width;
        context->height = picture.height;
        context->pix_fmt = AV_PIX_FMT_RGB24;
        context->time_base = {1, 25};
        if (avcodec_open2(context, codec, nullptr) < 0 || avcodec_send_frame(context, rgb) < 0 ||
            avcodec_receive_packet(context, packet) < 0) {
            error = "PNG encoding failed";
        } else if (FILE* file = std::fopen(path.c_str(), "wb")) {
            saved = std::fwrite(packet->data, 1, size_t(packet->size), file) == size_t(packet->size);
            saved = std::fclose(file) == 0 && saved;
            if (!saved)
                error = "cannot write " + path;
        } else {
            error = "cannot write " + path;
        }
    }
    sws_freeContext(scale);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    av_frame_free(&rgb);
    return saved;
}

}  // namespace kvn::telemost
