#pragma once
// One still picture from a file: Qt's image readers first, then FFmpeg's
// decoders for the files those cannot read (run-length TGA, and any other
// still FFmpeg knows). Any thread.
#include <QImage>
#include <QString>

namespace kvn {

// The first picture of the file, or a null image. RGBA8888, premultiplied.
QImage readStill(const QString& path);
// FFmpeg's part alone.
QImage decodeStillWithFfmpeg(const QString& path);

}  // namespace kvn
