/*
 * Makes real VP8 input for the receiver tests in two separate steps. encodeVp8 draws a moving
 * pattern and runs it through libvpx, returning one entry per encoded picture, or an empty list
 * when the encoder is missing or does not open. packetizeVp8 cuts those pictures into RTP packets,
 * deriving timestamp and picture ID from the index, so tests can find a picture again by its
 * timestamp. Neither function keeps state between calls.
 */
#include "vp8_stream.h"

#include "rtp_builder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>

namespace kvn::telemost::test {

std::vector<EncodedPicture> encodeVp8(int count, int width, int height, int keyEvery)
{
    std::vector<EncodedPicture> out;
    const AVCodec* codec = avcodec_find_encoder_by_name("libvpx");
    if (!codec)
        return out;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->time_base = {1, 30};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->bit_rate = 300000;
    // Far above the picture counts used, so key frames come from pict_type below and not from the
    // encoder's own interval.
    context->gop_size = 1000;
    av_opt_set(context->priv_data, "deadline", "realtime", 0);
    // With no lag each picture comes out right after it is sent. The loop relies on this, as it
    // does not drain the encoder at the end.
    av_opt_set(context->priv_data, "lag-in-frames", "0", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return out;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = context->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    for (int i = 0; i < count; ++i) {
        // The encoder may still hold a reference to the previous picture's buffer, so it must not
        // be overwritten in place.
        av_frame_make_writable(frame);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = uint8_t((x + y + i * 4) * 3);
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < height / 2; ++y)
                std::fill_n(frame->data[plane] + y * frame->linesize[plane], width / 2, uint8_t(plane == 1 ? 90 : 160));
        frame->pts = i;
        frame->pict_type = (i == 0 || (keyEvery > 0 && i % keyEvery == 0)) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(context, frame);
        while (avcodec_receive_packet(context, packet) == 0) {
            out.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size),
                           (packet->flags & AV_PKT_FLAG_KEY) != 0});
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return out;
}

std::vector<std::vector<uint8_t>> packetizeVp8(const std::vector<EncodedPicture>& pictures, uint16_t firstSequence,
                                               uint32_t ssrc, size_t chunk, uint8_t payloadType)
{
    std::vector<std::vector<uint8_t>> packets;
    uint16_t sequence = firstSequence;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::vector<uint8_t>& data = pictures[i].data;
        // `chunk` must be above 0 or the loop would not advance. 700 bytes in chunks of 300 give
        // 300, 300 and 100, and the marker goes on the last.
        for (size_t at = 0; at < data.size(); at += chunk) {
            const size_t size = std::min(chunk, data.size() - at);
            // The start bit is set on the first chunk alone. The picture ID is the index in 15
            // bits: picture 300 gives 0x81, 0x2C.
            std::vector<uint8_t> payload{uint8_t(at == 0 ? 0x90 : 0x80), 0x80, uint8_t(0x80 | (i >> 8 & 0x7F)),
                                         uint8_t(i)};
            payload.insert(payload.end(), data.begin() + long(at), data.begin() + long(at + size));
            packets.push_back(rtpPacket({.payloadType = payloadType, .marker = at + size >= data.size(),
                                         .sequence = sequence++, .timestamp = uint32_t(1000 + 3000 * i), .ssrc = ssrc},
                                        payload));
        }
    }
    return packets;
}

}  // namespace kvn::telemost::test
