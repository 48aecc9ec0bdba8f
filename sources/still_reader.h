#pragma once
// One still picture from a file: Qt's image readers first, then for the
// files those cannot read libheif (HEIC) and FFmpeg's decoders (run-length
// TGA, and any other still FFmpeg knows). Any thread.
#include <QImage>
#include <QString>

namespace kvn {

// Whether the path names a plain file (after links): a pipe or a device
// could hold its reader for good, so stills are read from plain files only.
bool isPlainFile(const QString& path);

// The first picture of the file, or a null image (also for no plain file).
// RGBA8888, premultiplied.
QImage readStill(const QString& path);
// The readers beside Qt's alone (also null for no plain file).
QImage decodeStillBesideQt(const QString& path);

}  // namespace kvn
