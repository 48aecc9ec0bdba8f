/*
 * Writes one picture as PNG or a block of sound as WAV, each in a single call that keeps no state.
 * savePng converts the frame with swscale, encodes it with libavcodec and writes the packet;
 * saveWav builds the whole file in memory and writes it in one go.
 */
#include "harness/meetings/probe_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    // Source and target sizes are equal, so only the pixel format changes.
    SwsContext* scale = sws_getContext(picture.width, picture.height, AVPixelFormat(picture.format), picture.width,
                                       picture.height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool saved = false;
    // Failures from here on fall through to the releases at the end, which accept null, instead of
    // returning early.
    if (!scale || av_frame_get_buffer(rgb, 0) < 0) {
        error = "cannot convert the picture";
    } else {
        sws_scale(scale, picture.data, picture.linesize, 0, picture.height, rgb->data, rgb->linesize);
        context->width = picture.width;
        context->height = picture.height;
        context->pix_fmt = AV_PIX_FMT_RGB24;
        // A still picture has no timing, but a video encoder expects a time base before it is
        // opened.
        context->time_base = {1, 25};
        if (avcodec_open2(context, codec, nullptr) < 0 || avcodec_send_frame(context, rgb) < 0 ||
            avcodec_receive_packet(context, packet) < 0) {
            error = "PNG encoding failed";
        } else if (FILE* file = std::fopen(path.c_str(), "wb")) {
            saved = std::fwrite(packet->data, 1, size_t(packet->size), file) == size_t(packet->size);
            // fclose comes first in the condition so the file is closed even after a short write.
            // It also flushes, so a full disk may show only here.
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

bool saveWav(const std::vector<float>& samples, const std::string& path, std::string& error)
{
    std::vector<uint8_t> out;
    // Bytes are pushed lowest first, as WAV wants, whatever the host's byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    // size() counts floats of both channels: one second is 96000 floats, 192000 bytes.
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36.
    u32(36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(48000);
    u32(48000 * 4);
    u16(4);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    // Without the clamp a sample past full scale would wrap to the other sign. 1.0 becomes 32767,
    // -1.0 becomes -32767 and 0.25 becomes 8192.
    for (float sample : samples)
        u16(uint16_t(int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f))));
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool saved = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file && std::fclose(file) != 0)
        return (error = "cannot write " + path), false;
    if (!saved)
        error = "cannot write " + path;
    return saved;
}

}  // namespace kvn::telemost
