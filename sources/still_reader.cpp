/*
 * Decodes the first picture of a file by trying readers in turn, where a null image means the next
 * one is tried. The FFmpeg path reads the best video stream until its decoder gives one frame,
 * then converts that to premultiplied RGBA. Smart pointers release the demuxer, decoder, packet
 * and frame on every return.
 */
#include "sources/still_reader.h"

#include "model/bounded_file.h"
#include "sources/heif_still.h"

#include <QImageReader>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace kvn {

namespace {
constexpr int kMaxSide = 16384;  // wider or taller files are refused, not decoded

// FFmpeg's free functions take the address of a pointer and null it, so each of these deleters
// passes its own copy.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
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

QImage toImage(const AVFrame& frame)
{
    // Checked before the image and the scaler are allocated, so an oversized frame costs no
    // further memory here.
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide || frame.height > kMaxSide)
        return {};
    QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
    // Source and target sizes are the same, so only the pixel format changes.
    SwsContext* scaler = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                        frame.height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    // sws_freeContext accepts null, so one exit serves both failures.
    if (!scaler || image.isNull()) {
        sws_freeContext(scaler);
        return {};
    }
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    // swscale writes straight alpha, so Qt premultiplies afterwards. Fewer rows than the height
    // means a partly filled picture, which is dropped.
    return rows == frame.height ? image.convertToFormat(QImage::Format_RGBA8888_Premultiplied) : QImage();
}

QImage decodeWithFfmpeg(const QString& path)
{
    AVFormatContext* opened = nullptr;
    const QByteArray file = path.toUtf8();
    if (avformat_open_input(&opened, file.constData(), nullptr, nullptr) < 0)
        return {};
    // Owned only from here: avformat_open_input frees the context itself when it fails.
    const std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {};
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return {};
    const std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return {};
    bool flushed = false;
    // Take a one-packet file whose decoder holds its frame back: the first pass gets nothing, the
    // second finds no more packets, drains the decoder and gets the frame.
    while (!flushed) {
        if (av_read_frame(format.get(), packet.get()) < 0) {
            avcodec_send_packet(decoder.get(), nullptr);  // drain what the decoder holds
            flushed = true;
        } else {
            // Saved before the unref, which resets the packet's fields.
            const bool ours = packet->stream_index == stream;
            if (ours)
                avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            if (!ours)
                continue;
        }
        if (avcodec_receive_frame(decoder.get(), frame.get()) >= 0)
            return toImage(*frame);
    }
    return {};
}

}  // namespace

QImage decodeStillBesideQt(const QString& path)
{
    if (!isPlainFile(path))
        return {};
    if (QImage still = readHeifStill(path, kMaxSide); !still.isNull())
        return still;
    return decodeWithFfmpeg(path);
}

QImage readStill(const QString& path)
{
    if (!isPlainFile(path))
        return {};
    QImageReader reader(path);
    // Applies the orientation stored in the file, such as a camera's EXIF rotation.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull())
        return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return decodeStillBesideQt(path);
}

}  // namespace kvn
