#pragma once
// One still picture from a file: Qt's image readers first, then for the
// files those cannot read libheif (HEIC) and FFmpeg's decoders (run-length
// TGA, and any other still FFmpeg knows). Any thread.
#include <QImage>
#include <QString>

namespace kvn {

// The first picture of the file, or a null image. RGBA8888, premultiplied.
QImage readStill(const QString& path);
// The readers beside Qt's alone.
QImage decodeStillBesideQt(const QString& path);

}  // namespace kvn
