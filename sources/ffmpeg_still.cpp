#include "sources/ffmpeg_still.h"

#include "sources/descriptor_io.h"
#include "sources/frame_size_limit.h"
#include "sources/picture_budget.h"
#include "sources/url_redaction.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string_view>

namespace kvn {

namespace {

// A still names its format and size in its first bytes.
constexpr int kProbeBytes = 1 << 20;
// A still is one packet or a few; a file that gives no picture by then is none.
constexpr int kMostPackets = 64;

struct Input {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;  // ours: neither the open nor the close frees it
    bool opened = false;
    ~Input()
    {
        if (opened)
            avformat_close_input(&format);
        else
            avformat_free_context(format);  // null after a failed open
        closeDescriptorIo(&io);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// FFmpeg's demuxers of single pictures: each image pipe names its format by
// content, image2 by the name's suffix, and GIF. No container's demuxer is
// asked to read its header, whatever the probe made of the bytes.
const std::string& pictureDemuxers()
{
    static const std::string names = [] {
        std::string list = "image2,gif";
        void* at = nullptr;
        while (const AVInputFormat* demuxer = av_demuxer_iterate(&at))
            if (std::string_view(demuxer->name).ends_with("_pipe"))
                list += std::string(",") + demuxer->name;
        return list;
    }();
    return names;
}

bool open(Input& input, int fd, const QString& name)
{
    input.format = avformat_alloc_context();
    if (!input.format || !attachDescriptor(input.format, fd, false))
        return false;
    input.io = input.format->pb;
    input.format->probesize = kProbeBytes;
    input.format->format_probesize = kProbeBytes;
    input.format->format_whitelist = av_strdup(pictureDemuxers().c_str());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "pattern_type", "none", 0);  // image2: this file, never a sequence
    const QByteArray url = name.toUtf8();
    input.opened = avformat_open_input(&input.format, url.constData(), nullptr, &options) >= 0;
    av_dict_free(&options);
    return input.opened;
}

// JPEGs are read by Qt's reader alone, their markers walked first
// (sources/jpeg_scans.h): FFmpeg's JPEG decoders take a picture's size
// from more than its frame header (its reader cuts a file into pictures
// at every start and end marker, a later frame header resizes it) and keep
// every block's coefficients beside it: 8 KB of a JPEG made them hold
// 576 MB, where the walk saw 2048x2048.
bool isJpegDecoder(AVCodecID codec)
{
    return codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_MJPEGB || codec == AV_CODEC_ID_LJPEG ||
           codec == AV_CODEC_ID_JPEGLS;
}

std::string refusalOf(const std::optional<FrameSize>& size)
{
    return size ? pastPictureBudget(size->width, size->height) : std::string();
}

// The decoder's picture, refused past the budget before it is allocated
// (the reason in the decoder's opaque string): max_pixels counts pixels,
// and a deep format takes up to 16 bytes of each.
int budgetedBuffer(AVCodecContext* decoder, AVFrame* frame, int flags)
{
    const int bytes = av_image_get_buffer_size(AVPixelFormat(frame->format), frame->width, frame->height, 1);
    std::string past = bytes < 0 ? pastPictureBudget(frame->width, frame->height)
                                 : pastDecodingBudget(frame->width, frame->height, bytes);
    if (bytes >= 0 && past.empty())
        return avcodec_default_get_buffer2(decoder, frame, flags);
    *static_cast<std::string*>(decoder->opaque) = std::move(past);
    return AVERROR(ENOMEM);
}

QImage toImage(const AVFrame& frame)
{
    QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
    SwsContext* scaler = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                        frame.height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler || image.isNull()) {
        sws_freeContext(scaler);
        return {};
    }
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    if (rows != frame.height)
        return {};
    image.convertTo(QImage::Format_RGBA8888_Premultiplied);  // in place
    return image;
}

}  // namespace

QImage readFfmpegStill(int fd, const QString& name, std::string* refusal)
{
    installFfmpegLogFilter();  // which notes the size a decoder refused
    forgetRefusedFrameSize();
    Input input;
    if (!open(input, fd, name))
        return {};
    AVStream* stream = nullptr;
    for (unsigned i = 0; i < input.format->nb_streams && !stream; ++i)
        if (input.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            stream = input.format->streams[i];
    if (!stream)
        return {};
    const AVCodecParameters& named = *stream->codecpar;
    if (isJpegDecoder(named.codec_id))
        return {};
    if (std::string past = pastPictureBudget(named.width, named.height); !past.empty()) {
        if (refusal)
            *refusal = std::move(past);
        return {};
    }
    std::string pastBuffer;  // outlives the decoder, whose opaque it is
    const AVCodec* codec = avcodec_find_decoder(named.codec_id);
    const std::unique_ptr<AVCodecContext, CodecCloser> decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), &named) < 0)
        return {};
    // Refused as the decoder reads the size, before it allocates the picture.
    decoder->max_pixels = budgetPixels();
    decoder->get_buffer2 = &budgetedBuffer;
    decoder->opaque = &pastBuffer;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return {};
    bool drained = false;
    for (int packets = 0; !drained && packets < kMostPackets;) {
        if (av_read_frame(input.format, packet.get()) < 0) {
            avcodec_send_packet(decoder.get(), nullptr);  // what the decoder holds
            drained = true;
        } else {
            const bool ours = packet->stream_index == stream->index;
            if (ours) {
                ++packets;
                avcodec_send_packet(decoder.get(), packet.get());
            }
            av_packet_unref(packet.get());
            if (!ours)
                continue;
        }
        if (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            if (std::string past = pastPictureBudget(frame->width, frame->height); !past.empty() || frame->width <= 0 ||
                                                                                  frame->height <= 0) {
                if (refusal)
                    *refusal = std::move(past);
                return {};
            }
            return toImage(*frame);
        }
    }
    if (refusal)
        *refusal = pastBuffer.empty() ? refusalOf(refusedFrameSize()) : pastBuffer;
    return {};
}

}  // namespace kvn
