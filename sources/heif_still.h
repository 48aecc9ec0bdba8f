#pragma once
// HEIF stills (.heic and its kin) through libheif: the file's primary
// picture with its rotation and mirroring applied. Any thread.
#include <QImage>
#include <QString>
#include <string>

namespace kvn {

// The primary picture of the file read through `fd` (the caller's, read at
// positions of libheif's own), RGBA8888 premultiplied; a null image when
// the file is no HEIF file libheif can decode, is wider or taller than
// `maxSide`, or is past the picture budget (then `refusal` says why).
QImage readHeifStill(int fd, int maxSide, std::string* refusal = nullptr);
// The same of the plain file at `path`.
QImage readHeifStill(const QString& path, int maxSide);

}  // namespace kvn
