#pragma once
// Pictures that generated inputs draw from files (the QR Code's logo, the
// Audio Visualizer's centre image): each path read once per modification
// time and shared by every input and preview. Any thread.
#include <QImage>
#include <QString>

namespace kvn::gen {

// The picture at `path`, at most 1024 pixels on its longer side, oriented by
// its metadata; null for an empty path, a missing or unreadable file. A new
// modification time reads the file again.
QImage loadCachedPicture(const QString& path);

}  // namespace kvn::gen
