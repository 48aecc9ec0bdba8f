#pragma once
// Shape geometry beside SlideContext::geometryPath: the text rectangles of
// the preset shapes and their adjust values. Any thread.
#include <QRectF>
#include <QString>

namespace kvn::pptx {

struct Node;

// The rectangle the text of a "prstGeom" shape is laid out in.
QRectF presetTextRect(const Node& prstGeom, const QRectF& rect);
// The "val <n>" guide of that name in the element's "avLst", or `otherwise`.
double adjustValue(const Node& geometry, const QString& name, double otherwise);

}  // namespace kvn::pptx
