#pragma once
// The Layer Designer's geometry, free of widgets: where a layer's picture
// lands in output pixels (y down), its outline and box, the rectangle a
// typed or dragged box gives back as a position, and the 16:9 frame the
// canvas maps output pixels onto.
#include "model/output_size.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <string_view>

namespace kvn {

struct LayerState;
struct Position;

// The display settings' "outputSize" as the designer maps it: 1920 x 1080
// for a text that does not read or a side outside the output limits.
OutputSize designerOutputSize(std::string_view outputSize);

// The source point (u, v) of a layer's picture (0..1 across and down) in
// output pixels, by zoom, zoomX, zoomY, pan and rotation (clockwise).
QPointF layerPoint(const Position& position, const OutputSize& out, double u, double v);
// The corners top left, top right, bottom right, bottom left of the part of
// the picture shown (the crop edges while `cropping` is set), in output pixels.
QPolygonF layerPolygon(const LayerState& layer, const OutputSize& out);
// The outline's bounding rectangle in output pixels.
QRectF layerBox(const LayerState& layer, const OutputSize& out);

// |rotate| modulo 360 at most 0.01: the box is the outline.
bool isLevel(const Position& position);
// Shown on the canvas: names an input and is enabled.
bool isVisibleLayer(const LayerState& layer);
// Every number of the position is finite (an edit that is not is dropped,
// as the show would save it as null).
bool isFinite(const Position& position);

// Places an unrotated layer so that its shown part fills `rect` (output
// pixels): `uniform` scales by zoom alone, otherwise by zoomX and zoomY.
void setLayerRect(LayerState& layer, const OutputSize& out, const QRectF& rect, bool uniform);

// The largest 16:9 rectangle centred in a canvas of `size`.
QRectF designerFrame(const QSizeF& size);
// Output pixels to canvas pixels within `frame`, and back.
QPointF outputToCanvas(const QRectF& frame, const OutputSize& out, const QPointF& point);
QPointF canvasToOutput(const QRectF& frame, const OutputSize& out, const QPointF& point);

}  // namespace kvn
