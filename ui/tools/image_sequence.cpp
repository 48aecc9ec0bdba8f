// Writing every picture of a file's video as a numbered PNG.
#include "ui/tools/media_ffmpeg.h"
#include "ui/tools/media_jobs.h"

#include <QImage>

extern "C" {
#include <libswscale/swscale.h>
}

namespace kvn {

namespace {

// Decodes the best video stream packet by packet and saves each picture as a PNG at its own size.
// exportImageSequence fills one job on its stack and feeds the decoder; drain takes out the
// finished pictures and writePicture converts, numbers and saves them. The destructor releases the
// FFmpeg objects on every return path. A failed write clears writeOk, which ends the reading loop.
struct SequenceJob {
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    // Borrowed from the input, so it is valid only while the input stays open.
    const AVStream* stream = nullptr;
    QString pattern;
    double durationMs = 0;
    int count = 0;
    bool writeOk = true;
    QString* error = nullptr;
    const JobProgress* progress = nullptr;

    // These calls accept null, so a job that stopped halfway through its setup is released the
    // same way.
    ~SequenceJob()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }

    void writePicture()
    {
        QImage image(frame->width, frame->height, QImage::Format_RGBA8888);
        // The context is reused while size and pixel format stay the same and replaced when they
        // change in mid-stream.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr);
        if (!scaler || image.isNull()) {
            writeOk = false;
            return;
        }
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        ++count;
        QString name = pattern;
        // Only the literal text %05d is replaced. The count was raised just before, so the first
        // picture gets 00001; picture 123456 keeps all six digits.
        name.replace(QStringLiteral("%05d"), QStringLiteral("%1").arg(count, 5, 10, QLatin1Char('0')));
        if (!image.save(name, "PNG")) {
            writeOk = false;
            if (error)
                *error = QStringLiteral("Unable to write ") + name;
        }
        reportProgress(*progress, streamTimeMs(stream, frame->best_effort_timestamp), durationMs);
    }

    void drain()
    {
        // One packet may yield no picture or several; a negative result means that more input is
        // needed, the stream has ended or decoding failed.
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            writePicture();
            av_frame_unref(frame);
        }
    }
};

}  // namespace

bool exportImageSequence(const QString& source, const QString& pattern, const std::atomic<bool>& cancel,
                         const JobProgress& progress, QString* error)
{
    SequenceJob job;
    job.pattern = pattern;
    job.error = error;
    job.progress = &progress;
    if (!openMediaInput(source, &job.input, error, false))
        return false;
    int stream = -1;
    if (!openBestDecoder(job.input, AVMEDIA_TYPE_VIDEO, &stream, &job.decoder)) {
        if (error)
            *error = QStringLiteral("No video stream");
        return false;
    }
    job.stream = job.input->streams[stream];
    job.durationMs = containerDurationMs(job.input);
    job.packet = av_packet_alloc();
    job.frame = av_frame_alloc();
    while (!cancel.load() && job.writeOk) {
        if (av_read_frame(job.input, job.packet) < 0)
            break;
        if (job.packet->stream_index == stream && avcodec_send_packet(job.decoder, job.packet) >= 0)
            job.drain();
        av_packet_unref(job.packet);
    }
    // A null packet starts the flush: the decoder then hands out the pictures it was holding back
    // for reordering, which would otherwise be missing at the end.
    avcodec_send_packet(job.decoder, nullptr);
    job.drain();
    // Cancelling counts as failure even when pictures were written, and those files stay on disk.
    if (cancel.load()) {
        if (error)
            *error = QStringLiteral("Cancelled");
        return false;
    }
    if (progress)
        progress(1.0);
    // A stream that gave no picture at all is a failure too.
    return job.writeOk && job.count > 0;
}

}  // namespace kvn
