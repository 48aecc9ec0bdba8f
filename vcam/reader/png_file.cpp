/*
 * Reorders the pixels into a temporary RGB buffer, has libavcodec compress it into one packet, and
 * writes that packet to disk. The file is opened only once encoding has succeeded, so an encoding
 * failure leaves an existing file at the path untouched. Smart pointers release the codec objects
 * on every return.
 */
#include "vcam/reader/png_file.h"

#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace softcam {

namespace {
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
}  // namespace

bool writePng(const std::string& path, const std::uint8_t* bgr, int width, int height, std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    std::unique_ptr<AVCodecContext, CodecFree> context(codec ? avcodec_alloc_context3(codec) : nullptr);
    std::unique_ptr<AVFrame, CodecFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, CodecFree> packet(av_packet_alloc());
    if (!context || !frame || !packet) {
        *error = "no PNG encoder in libavcodec";
        return false;
    }
    // PNG stores RGB: the camera's BGR rows go in with each pixel's bytes swapped.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
    std::vector<std::uint8_t> rgb(bytes);
    // A pixel stored as 10, 20, 30 (blue, green, red) becomes 30, 20, 10.
    for (std::size_t i = 0; i < bytes; i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
    }
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_RGB24;
    context->time_base = AVRational{1, 25};
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        *error = "the PNG encoder does not open";
        return false;
    }
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = width;
    frame->height = height;
    // The frame only borrows this memory: it holds no buffer reference, so freeing the frame
    // leaves the vector's storage alone.
    frame->data[0] = rgb.data();
    frame->linesize[0] = width * 3;
    // The null frame marks the end of input, so the encoder hands out its packet instead of asking
    // for more pictures.
    if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0) {
        *error = "the picture could not be encoded";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(packet->data, 1, std::size_t(packet->size), file) == std::size_t(packet->size);
    // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands first
    // so that the file is closed even after a short write.
    if (std::fclose(file) != 0 || !written) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace softcam
