#pragma once
// SVG documents as pictures, for the one reader of pictures
// (sources/picture_reader.h): Qt's own SVG reader would inflate a
// compressed document without bound (1 MB of it made 3 GB), build a node
// for each of millions of elements and draw a few kilobytes of full-size
// shapes for minutes. Here a compressed document is inflated by the one
// bounded inflate, the document read by the one XML reader first (its
// entities, nesting and start tags refused as everywhere) and its elements
// counted, the pictures it holds judged as the reader judges any (one
// naming a file outside it is refused: Qt's reader would open it), the
// picture's size judged against the picture budget before it is drawn,
// and its drawing stopped once it has painted its area many times over.
// Any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <string>

namespace kvn {

// What an SVG document may be, inflated, and how many elements it may hold.
inline constexpr qsizetype kMostSvgBytes = qsizetype(16) << 20;
inline constexpr int kMostSvgElements = 250'000;
// How many times over its drawing may paint its picture's area.
inline constexpr int kMostSvgCoats = 64;

// The document drawn: at its own size, or with `fit` to fit that size (its
// aspect kept, larger or smaller: it is drawn, not scaled), as premultiplied
// ARGB32. Null when it is no SVG document, with `refusal` when it is past a
// bound ("the SVG inflates past 16 MB", "the SVG has more than 250000
// elements", "the SVG names a picture outside it", the picture budget's,
// "the SVG draws more than 64 times its area").
QImage readSvgStill(const QByteArray& document, QSize fit, std::int64_t budget, std::string* refusal);
// The document's own size, read as readSvgStill reads it but not drawn;
// invalid when it is no document or past a bound.
QSize readSvgSize(const QByteArray& document);

}  // namespace kvn
