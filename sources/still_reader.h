#pragma once
// One still picture from a file: Qt's image readers first, then for the
// files those cannot read libheif (HEIC) and FFmpeg's decoders (run-length
// TGA, and any other still FFmpeg knows). Any thread.
// Stills are read from plain files only (isPlainFile).
#include "model/bounded_file.h"

#include <QImage>
#include <QString>

namespace kvn {

// The first picture of the file, or a null image (also for no plain file).
// RGBA8888, premultiplied.
QImage readStill(const QString& path);
// The readers beside Qt's alone (also null for no plain file).
QImage decodeStillBesideQt(const QString& path);

}  // namespace kvn
