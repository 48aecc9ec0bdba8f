#pragma once
// The one reader of pictures from outside, stills and the frames of
// animations: Qt's image readers first, then libheif (HEIC) and FFmpeg's
// decoders for the files those cannot read; SVG documents through
// sources/svg_still.h, never through Qt's own SVG reader. Each picture's
// size is judged against the picture budget (sources/picture_budget.h)
// before any of it is decoded, a JPEG's scans and the coefficients its
// decoder holds too (sources/jpeg_scans.h); a picture past it is refused
// with the reason. A file is read only when it is a plain file (a pipe or a
// device could hold the reader for good), opened once, so that the file
// judged is the file read. Any thread; one object on one thread at a time.
#include "sources/picture_budget.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <string>

namespace kvn {

struct PictureRead {
    QImage image;         // in its reader's own format; null when none was read
    std::string refusal;  // why not, when its size is past the budget
};

// The first picture of the file at `path`; with `fit`, decoded no larger
// than that (its aspect kept; the readers that can scale as they decode
// do so; an SVG document is drawn to fit it, larger or smaller); with
// `budget`, held to a smaller budget (pastPictureBudget).
PictureRead readPicture(const QString& path, QSize fit = QSize(), std::int64_t budget = kPictureBudgetBytes);
// The same of bytes in memory (a download, a part of a package), through
// Qt's readers and the SVG reader alone.
PictureRead readPictureData(const QByteArray& bytes, QSize fit = QSize());

// What a picture in memory would take, judged as readPictureData judges it
// but not decoded: its bytes at 4 a pixel (the whole budget when no header
// names its size), whether it is an SVG document, and why it would be
// refused.
struct PictureWeight {
    std::int64_t bytes = 0;
    bool svg = false;
    std::string refusal;
};
PictureWeight weighPictureData(const QByteArray& bytes);
// The size of the file's first picture as its header names it (an SVG
// document's as the SVG reader reads it), nothing decoded; invalid when it
// names none or is past a bound.
QSize readPictureSize(const QString& path);
// readPicture's picture as RGBA8888 premultiplied, or a null image.
QImage readStill(const QString& path);

// The pictures of a file in order, each decoded when it is asked for: an
// animation's frames (each the whole canvas) or a still's one picture.
class PictureFrames {
public:
    // Null when the file is no picture we read or its picture is past the
    // budget (then `refusal` says why).
    static std::unique_ptr<PictureFrames> open(const QString& path, std::string* refusal = nullptr);
    ~PictureFrames();

    QSize size() const;
    // The pictures the file holds: 1 for a still, its reader's count for an animation.
    int count() const;
    // The next picture, with how long it shows in `delayMs` as its reader
    // gives it; null past the last or at a picture that cannot be read.
    QImage next(int* delayMs = nullptr);
    // Back to the first picture; false when the file cannot be read again.
    bool rewind();

private:
    struct Impl;
    explicit PictureFrames(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn
