#pragma once
// Pictures of titles: files, SVG documents and web addresses, decoded once
// and kept in process-wide caches under one mutex.
#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <mutex>

namespace kvn::titles {

struct ImageEntry {
    QImage picture;  // premultiplied ARGB 32-bit
    QByteArray svg;  // non-empty for an SVG document
    bool pending = false;
    std::int64_t fileTime = 0;  // ms since the epoch; -2 when missing
    double lastCheck = 0;       // title clock
    double failedAt = -1;       // title clock of the last failed download; -1 none
};

// The picture of `source` at about `target`, or null when there is none (yet).
QImage loadImage(const QString& source, const QString& dir, QSize target);
// Web addresses unchanged; "file://" to a path; relative paths joined to dir;
// empty for what the address reader refuses (model/input_address.h).
QString resolveImagePath(const QString& source, const QString& dir);
bool isSvg(const QString& path, const QByteArray& bytes);
// Grows whenever a picture arrives or a file changes.
int imageGeneration();
// Drops the pictures and SVG rasters of these resolved paths and counts one
// generation.
void forgetImages(const QStringList& paths);

// The caches and their lock, for the reload of a title input and for tests.
std::mutex& imageCacheMutex();
QMap<QString, ImageEntry>& sourceImageCache();
QMap<QString, QImage>& scaledImageCache();

// A failed web picture is asked for again only after this long.
inline constexpr double kWebRetryMs = 10000;

}  // namespace kvn::titles
