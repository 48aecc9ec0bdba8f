#pragma once
// HEIF stills (.heic and its kin) through libheif: the file's primary
// picture with its rotation and mirroring applied. Any thread.
#include <QImage>
#include <QString>

namespace kvn {

// The primary picture, RGBA8888 premultiplied; a null image when the file
// is no HEIF file libheif can decode, is wider or taller than `maxSide`, or
// would take more memory than Qt's image readers may.
QImage readHeifStill(const QString& path, int maxSide);

}  // namespace kvn
