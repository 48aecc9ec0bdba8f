#pragma once
// Pictures of titles: files, SVG documents and web addresses, read through
// the one reader of pictures (sources/picture_reader.h) and kept in one
// process-wide cache. A title's drawing thread reads what it asks for
// beside the cache's lock (a read by another thread of the same picture
// is waited for); the GUI thread never reads: what it asks for (the
// designer's canvas, the editor's preview, the gallery's thumbnails) is
// read on a reader and shows once it has arrived. The cache holds at most
// kTitlePicturesBytes decoded: a picture past that is refused, and the
// log says why, until pictures are let go, which happens once no title
// input names them (keepPicturesNamed) and the GUI thread has not asked
// for them lately.
#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kvn::titles {

// What the pictures of every title hold at most, decoded (and the SVG
// documents with their drawings).
inline constexpr std::int64_t kTitlePicturesBytes = std::int64_t(512) << 20;

// The picture of `source` at about `target`, or null when there is none (yet).
QImage loadImage(const QString& source, const QString& dir, QSize target);
// Web addresses unchanged; "file://" to a path; relative paths joined to dir;
// empty for what the address reader refuses (model/input_address.h).
QString resolveImagePath(const QString& source, const QString& dir);
bool isSvg(const QString& path, const QByteArray& bytes);
// Grows whenever a picture arrives or a file changes.
int imageGeneration();
// How many times the GUI thread was given no picture because it was still
// being read: a drawing made meanwhile is not one to keep.
int picturesAwaited();
// Drops the pictures and SVG drawings of these resolved paths and counts one
// generation.
void forgetImages(const QStringList& paths);
// The pictures the title inputs name (resolved paths): the others are let
// go, those the GUI thread asked for lately a little later. GUI thread.
void keepPicturesNamed(const QSet<QString>& paths);
// What the cache holds now, decoded. Any thread.
std::int64_t heldPictureBytes();

// A failed web picture is asked for again only after this long.
inline constexpr double kWebRetryMs = 10000;

}  // namespace kvn::titles
