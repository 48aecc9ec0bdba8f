/*
 * Turns a series of pictures into a video file with FFmpeg. The codec's name picks a family, which
 * decides the container and the encoders to try. open() has to succeed before write(), which
 * converts a picture to the encoder's pixel format, sends it and passes on whatever packets are
 * ready. close() flushes the rest and writes the trailer. All FFmpeg objects live in one Impl,
 * whose release() serves failed opens, close() and the destructor alike.
 */
#include "ui/tools/video_delay_clip.h"

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kvn {

namespace {

enum class Family { H264, Mjpeg, Yuv, Dv };

// Matches the beginning of the name, case included; a name that fits no other family is treated as
// H.264.
Family familyOf(const QString& codec)
{
    if (codec.startsWith(QLatin1String("MJPEG")))
        return Family::Mjpeg;
    if (codec.startsWith(QLatin1String("YUV")))
        return Family::Yuv;
    if (codec.startsWith(QLatin1String("DV")))
        return Family::Dv;
    return Family::H264;
}

struct Candidate {
    const char* encoder;
    AVPixelFormat format;
};

// Encoders in order of preference, each with the pixel format it is fed. open() takes the first
// one that really opens.
std::vector<Candidate> candidatesFor(Family family)
{
    switch (family) {
    case Family::Mjpeg:
        return {{"mjpeg", AV_PIX_FMT_YUVJ420P}};
    case Family::Yuv:
        return {{"rawvideo", AV_PIX_FMT_UYVY422}};
    case Family::Dv:
        return {{"dvvideo", AV_PIX_FMT_YUV422P}};
    case Family::H264:
        break;
    }
    // Hardware encoders first where a machine has them; MPEG-4 last.
    std::vector<Candidate> list;
    for (const char* name : {"h264_videotoolbox", "h264_nvenc", "h264_amf", "libx264", "h264_mf", "h264_qsv", "mpeg4"})
        list.push_back({name, AV_PIX_FMT_YUV420P});
    return list;
}

// The length of one frame in seconds, so timestamps can simply count frames. 29.97 gives
// 1001/30000, 25 gives 1/25, and a rate that rounds to 0 is raised to 1 to keep the denominator
// valid.
AVRational timeBaseFor(double fps)
{
    if (std::abs(fps - 29.97) < 0.01)
        return {1001, 30000};
    if (std::abs(fps - 59.94) < 0.01)
        return {1001, 60000};
    return {1, std::max(1, int(std::lround(fps)))};
}

}  // namespace

// Owns the FFmpeg objects, except `stream`, which belongs to `container`.
struct ClipWriter::Impl {
    AVFormatContext* container = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
    int width = 0;
    int height = 0;
    int frames = 0;
    bool headerWritten = false;
    QString path;

    // Every packet the encoder has ready; false when one could not be written.
    bool drain()
    {
        // Ends when the encoder wants more input or is fully flushed. Emptying it after each
        // picture keeps the next avcodec_send_frame from being refused for a full output.
        while (avcodec_receive_packet(encoder, packet) == 0) {
            // One frame long: without it the container's edit list cuts the last frame.
            if (packet->duration <= 0)
                packet->duration = 1;
            // The muxer may have changed the stream's time base when the header was written. With
            // 1/25 for the encoder and 1/12800 for the stream, a duration of 1 becomes 512. The
            // duration therefore has to be set before this step.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(container, packet);
            av_packet_unref(packet);
            if (written < 0)
                return false;
        }
        return true;
    }

    void release()
    {
        // Can be called repeatedly: the FFmpeg free functions used here accept null, and every
        // pointer ends up null. The frame count and the path are kept.
        sws_freeContext(converter);
        converter = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        if (container) {
            // The file has to be closed while the container still holds its handle.
            if (container->pb)
                avio_closep(&container->pb);
            avformat_free_context(container);
            container = nullptr;
        }
        stream = nullptr;
    }
};

ClipWriter::ClipWriter() : impl_(std::make_unique<Impl>()) {}
ClipWriter::~ClipWriter() { impl_->release(); }

// Follows the container alone, which release() clears, so a failed open() reads as not open.
bool ClipWriter::isOpen() const { return impl_->container != nullptr; }
int ClipWriter::framesWritten() const { return impl_->frames; }

QString clipExtension(const QString& codec)
{
    return familyOf(codec) == Family::H264 ? QStringLiteral(".mp4") : QStringLiteral(".avi");
}

QString ClipWriter::open(const QString& path, int width, int height, double fps, const QString& codec)
{
    Impl& d = *impl_;
    const Family family = familyOf(codec);
    if (family == Family::Dv) {
        // 25 and 50 fps, give or take 1, become 720x576 at 25; other rates become 720x480 at
        // 30000/1001.
        const bool pal = std::abs(fps - 25) <= 1 || std::abs(fps - 50) <= 1;
        width = 720;
        height = pal ? 576 : 480;
        fps = pal ? 25.0 : 30000.0 / 1001.0;
    }
    // Rounds odd sizes down, 1281 to 1280, because the subsampled formats share colour samples
    // between neighbouring pixels.
    width &= ~1;
    height &= ~1;
    d.path = path;
    const std::string file = path.toStdString();
    if (avformat_alloc_output_context2(&d.container, nullptr, family == Family::H264 ? "mp4" : "avi", file.c_str()) < 0 ||
        !d.container) {
        d.container = nullptr;
        return QStringLiteral("Unable to create ") + path;
    }
    const AVRational timeBase = timeBaseFor(fps);
    for (const Candidate& candidate : candidatesFor(family)) {
        // Null when the FFmpeg build does not include this encoder.
        const AVCodec* codecFound = avcodec_find_encoder_by_name(candidate.encoder);
        if (!codecFound)
            continue;
        AVCodecContext* encoder = avcodec_alloc_context3(codecFound);
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = candidate.format;
        encoder->time_base = timeBase;
        encoder->framerate = av_inv_q(timeBase);
        // Ten bits per pixel: 1920x1080 asks for 20,736,000 bit/s. The 64-bit cast keeps the
        // product from overflowing with large pictures.
        encoder->bit_rate = std::int64_t(width) * height * 10;
        encoder->gop_size = int(std::lround(fps));
        // Such containers keep the codec's setup data in their header, so the encoder has to be
        // told before it is opened.
        if (d.container->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (family == Family::Mjpeg) {
            encoder->flags |= AV_CODEC_FLAG_QSCALE;
            encoder->global_quality = FF_QP2LAMBDA * 3;
        }
        if (std::string(candidate.encoder) == "libx264")
            av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
        // A hardware encoder can be built in and still fail to open on this machine; the loop then
        // frees the context and tries the next one.
        if (avcodec_open2(encoder, codecFound, nullptr) == 0) {
            d.encoder = encoder;
            break;
        }
        avcodec_free_context(&encoder);
    }
    if (!d.encoder) {
        d.release();
        return QStringLiteral("No H.264 / MPEG-4 encoder available");
    }
    d.stream = avformat_new_stream(d.container, nullptr);
    // Done after the encoder is opened, when its setup data exists to be copied.
    avcodec_parameters_from_context(d.stream->codecpar, d.encoder);
    d.stream->time_base = d.encoder->time_base;
    if (avio_open(&d.container->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) {
        d.release();
        return QStringLiteral("Unable to write ") + path;
    }
    if (avformat_write_header(d.container, nullptr) < 0) {
        d.release();
        return QStringLiteral("Unable to write the MP4 header");
    }
    d.headerWritten = true;
    d.width = width;
    d.height = height;
    d.frame = av_frame_alloc();
    d.frame->format = d.encoder->pix_fmt;
    d.frame->width = width;
    d.frame->height = height;
    // Format and size have to be set first, as they determine the buffer's layout.
    av_frame_get_buffer(d.frame, 0);
    // Source and target have the same size, so this converts colour only; write() brings pictures
    // to that size beforehand.
    d.converter = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, d.encoder->pix_fmt, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
    d.packet = av_packet_alloc();
    return {};
}

QString ClipWriter::write(const QImage& picture)
{
    Impl& d = *impl_;
    QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    // Stretches the picture to fit, without keeping its proportions.
    if (rgba.width() != d.width || rgba.height() != d.height)
        rgba = rgba.scaled(d.width, d.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The encoder may still hold the previous picture's buffer; this gives the frame a new one in
    // that case instead of overwriting it.
    av_frame_make_writable(d.frame);
    const uint8_t* source[] = {rgba.constBits()};
    const int stride[] = {int(rgba.bytesPerLine())};
    sws_scale(d.converter, source, stride, 0, d.height, d.frame->data, d.frame->linesize);
    // Counts in time base units: the third picture gets 2, which is 0.08 s at 25 fps.
    d.frame->pts = d.frames++;
    if (avcodec_send_frame(d.encoder, d.frame) < 0 || !d.drain())
        return QStringLiteral("Unable to write ") + d.path;
    return {};
}

QString ClipWriter::close()
{
    Impl& d = *impl_;
    // Closing twice, or without a successful open, is no error.
    if (!d.container)
        return {};
    QString error;
    // A null frame tells the encoder that the input has ended, so drain() then receives the
    // pictures it was still holding back.
    avcodec_send_frame(d.encoder, nullptr);
    // The trailer is skipped when a packet could not be written; everything is released either
    // way.
    if (!d.drain() || av_write_trailer(d.container) < 0)
        error = QStringLiteral("Unable to write ") + d.path;
    d.release();
    return error;
}

}  // namespace kvn
