/*
 * Runs a camera through Qt Multimedia and turns its frames into pictures. openQtCamera scores the
 * device's formats with qtFormatScore, sets the best one, and wires camera, session and sink
 * together before starting. From then on each frame the sink receives passes through
 * frameFromVideoFrame, and what comes out non-empty is delivered. Errors and the chosen size and
 * rate go out through report.
 */
#include "sources/capture/qt_camera.h"

#include "sources/capture/camera_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QImage>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

namespace kvn {

namespace {

struct QtFormatRow {
    QVideoFrameFormat::PixelFormat qt;
    PixFmt format;
};

// Formats whose mapped planes can be used as they are. Those with an unused fourth byte share the
// entry of their alpha twin; a format not listed here, such as Jpeg or YV12, takes the QImage
// route.
constexpr QtFormatRow wrapped[] = {
    {QVideoFrameFormat::Format_BGRA8888, PixFmt::Bgra},
    {QVideoFrameFormat::Format_BGRX8888, PixFmt::Bgra},
    {QVideoFrameFormat::Format_BGRA8888_Premultiplied, PixFmt::BgraPremul},
    {QVideoFrameFormat::Format_RGBA8888, PixFmt::Rgba},
    {QVideoFrameFormat::Format_RGBX8888, PixFmt::Rgba},
    {QVideoFrameFormat::Format_YUV420P, PixFmt::I420},
    {QVideoFrameFormat::Format_UYVY, PixFmt::Uyvy},
    {QVideoFrameFormat::Format_YUYV, PixFmt::Yuy2},
    {QVideoFrameFormat::Format_NV12, PixFmt::Nv12},
};

}  // namespace

bool qtFormatMatches(const std::string& name, QVideoFrameFormat::PixelFormat f)
{
    using F = QVideoFrameFormat;
    if (name == "UYVY" || name == "HDYC")
        return f == F::Format_UYVY;
    if (name == "YUY2")
        return f == F::Format_YUYV;
    if (name == "NV12")
        return f == F::Format_NV12;
    if (name == "YV12")
        return f == F::Format_YV12;
    if (name == "I420")
        return f == F::Format_YUV420P;
    if (name == "MJPG")
        return f == F::Format_Jpeg;
    if (name == "ARGB32" || name == "RGB32")
        return f == F::Format_ARGB8888 || f == F::Format_XRGB8888 || f == F::Format_BGRA8888 ||
               f == F::Format_BGRX8888;
    return false;
}

FramePtr frameFromVideoFrame(const QVideoFrame& source)
{
    auto kept = std::make_shared<QVideoFrame>(source);
    if (!kept->isValid() || !kept->map(QVideoFrame::ReadOnly))
        return {};
    const QVideoFrameFormat::PixelFormat qtFormat = kept->pixelFormat();
    const QtFormatRow* row = nullptr;
    for (const auto& r : wrapped) {
        if (r.qt == qtFormat)
            row = &r;
    }
    if (!row) {
        // This route returns a separate image and sets no owner that could unmap later, so the
        // mapping ends here.
        kept->unmap();
        const QImage image = kept->toImage();
        if (image.isNull())
            return {};
        return imageToFrame(image);
    }
    auto frame = VideoFrame::create();
    frame->format = row->format;
    frame->width = kept->width();
    frame->height = kept->height();
    for (int i = 0; i < std::min(kept->planeCount(), 3); ++i) {
        frame->planes[i] = kept->bits(i);
        frame->strides[i] = kept->bytesPerLine(i);
    }
    const auto format = kept->surfaceFormat();
    const auto space = format.colorSpace();
    // A stated BT.601 or BT.709 wins. Otherwise height decides: an undefined space gives 601 at
    // 480 lines and 709 at 1080.
    const bool bt601 = space == QVideoFrameFormat::ColorSpace_BT601 ||
                       (space != QVideoFrameFormat::ColorSpace_BT709 && frame->height < 720);
    frame->colourSpace = bt601 ? 601 : 709;
    frame->fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    frame->topDown = format.scanLineDirection() != QVideoFrameFormat::BottomToTop;
    frame->ptsUs = kept->startTime() >= 0 ? kept->startTime() : 0;
    // The planes point into the mapped frame, so it must stay mapped as long as the picture lives.
    // A shared_ptr built with a deleter runs it even for a null pointer, which unmaps the frame
    // when the last owner goes.
    frame->owner = std::shared_ptr<void>(nullptr, [kept](void*) { kept->unmap(); });
    return frame;
}

int qtFormatScore(const QCameraFormat& f, int rw, int rh, double r, const std::string& pixelFormat)
{
    const int w = f.resolution().width(), h = f.resolution().height();
    const double min = f.minFrameRate(), max = f.maxFrameRate();
    const bool fits = r > 0 && r >= min - 0.01 && r <= max + 0.01;
    // The distance is taken from the top rate even when the wish lies below the minimum. Asking 60
    // of a format that ends at 30 costs 5 + 300 = 305.
    const int penalty = r > 0 && !fits ? 5 + int(10 * std::abs(max - r)) : 0;
    // Without a wanted size the larger picture wins, up to 1080 lines; taller ones start from 0.
    // With one, height counts double: for 1920x1080, an exact match scores 100000 and 1280x720
    // scores 99280 - 640 = 98640.
    int score = rw < 1 ? (h <= 1080 ? w * h / 1000 : 0) - penalty
                       : (50000 - std::abs(h - rh)) * 2 - penalty - std::abs(w - rw);
    // Small enough to settle only near ties. Jpeg loses to an equal raw format, but asking for
    // MJPG turns its -5 into +3.
    if (f.pixelFormat() == QVideoFrameFormat::Format_Jpeg)
        score -= 5;
    if (pixelFormat != "Default" && qtFormatMatches(pixelFormat, f.pixelFormat()))
        score += 8;
    return score;
}

void CameraSource::openQtCamera(const QCameraDevice& device, const Request& r)
{
    camera_ = new QCamera(device, this);
    int best = -1;
    QCameraFormat chosen;
    for (const auto& format : device.videoFormats()) {
        const int score = qtFormatScore(format, r.width, r.height, r.fps, r.pixelFormat);
        // The strict comparison keeps the first of equal formats. If none scores above -1, chosen
        // stays null, the camera keeps its own format and the report below carries zeros.
        if (score > best) {
            best = score;
            chosen = format;
        }
    }
    if (!chosen.isNull())
        camera_->setCameraFormat(chosen);
    session_ = new QMediaCaptureSession(this);
    sink_ = new QVideoSink(this);
    session_->setCamera(camera_);
    session_->setVideoSink(sink_);
    // The direct connection runs the conversion on the thread that hands the sink its frame,
    // without a detour through an event queue.
    connect(sink_, &QVideoSink::videoFrameChanged, sink_,
            [this](const QVideoFrame& frame) {
                if (auto picture = frameFromVideoFrame(frame))
                    deliver(std::move(picture));
            },
            Qt::DirectConnection);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& message) {
        SourceInfo info;
        info.error = message.toStdString();
        report(info);
    });
    camera_->start();
    SourceInfo info;
    info.width = chosen.isNull() ? 0 : chosen.resolution().width();
    info.height = chosen.isNull() ? 0 : chosen.resolution().height();
    info.fps = chosen.isNull() ? 0 : chosen.maxFrameRate();
    info.hasAudio = wantsAudio();
    info.clearError = true;
    report(info);
    startCompanionAudio();
}

}  // namespace kvn
