#pragma once
// Qt Multimedia's side of the cameras: its video frames as pictures and its
// camera formats against the program's pixel-format names.
#include "sources/video_frame.h"

#include <QVideoFrameFormat>
#include <string>

class QVideoFrame;
class QCameraFormat;

namespace kvn {

// Wraps the frame's mapped planes without a copy where the format allows
// (the picture keeps the frame mapped); other formats become a copy. Empty
// for an invalid frame or one that does not map.
FramePtr frameFromVideoFrame(const QVideoFrame& frame);
bool qtFormatMatches(const std::string& name, QVideoFrameFormat::PixelFormat format);
// The score of one camera format for the Qt fallback; -1 or less is never chosen.
int qtFormatScore(const QCameraFormat& format, int width, int height, double fps, const std::string& pixelFormat);

}  // namespace kvn
