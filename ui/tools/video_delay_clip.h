#pragma once
// The Video Delay clip file: pictures in, one video stream out (H.264 or
// MPEG-4 in MP4; MJPEG, raw UYVY or DV in AVI, by the codec's name). Used
// on the clip's encoding thread only.
#include <QString>

#include <memory>

class QImage;

namespace kvn {

class ClipWriter {
public:
    ClipWriter();
    ~ClipWriter();  // closes a file still open, without a trailer
    ClipWriter(const ClipWriter&) = delete;
    ClipWriter& operator=(const ClipWriter&) = delete;

    // Opens `path` for pictures of width x height at `fps`; the error text
    // on failure, empty on success. DV clips take the DV frame size and rate.
    QString open(const QString& path, int width, int height, double fps, const QString& codec);
    bool isOpen() const;
    // Encodes one picture (scaled to the output size when it differs); the
    // error text when a packet could not be written.
    QString write(const QImage& picture);
    // Flushes the encoder and writes the trailer; the error text on failure.
    QString close();
    int framesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ".avi" for the MJPEG, YUV and DV families, else ".mp4".
QString clipExtension(const QString& codec);

}  // namespace kvn
