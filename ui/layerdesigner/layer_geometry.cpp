/*
 * Converts between a layer's stored position, its outline in output pixels and the canvas.
 * layerPoint is the forward transform; layerPolygon applies it to the shown corners and layerBox
 * bounds them, while setLayerRect solves the same formula backwards for scale and pan, without
 * rotation. A change to one direction therefore needs the same change in the other. Pan is stored
 * in half frames with panY upwards, whereas output pixels run down.
 */
#include "ui/layerdesigner/layer_geometry.h"

#include "model/layer_settings.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn {

OutputSize designerOutputSize(std::string_view outputSize) { return outputSizeOrDefault(outputSize); }

// Scales about the frame's centre with y upwards, rotates, pans, then flips y back. The angle is
// negated because a positive one turns anticlockwise with y upwards. At 1920 x 1080, zoom 0.5 and
// no pan, (0, 0) gives dx -480 and dy 270, so the point (480, 270).
QPointF layerPoint(const Position& p, const OutputSize& out, double u, double v)
{
    const double w = out.width;
    const double h = out.height;
    const double dx = (w * u - w / 2) * p.zoom * p.zoomX;
    const double dy = (h / 2 - h * v) * p.zoom * p.zoomY;  // upwards
    const double theta = -p.rotate * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return {dx * c - dy * s + w * p.panX / 2 + w / 2, h / 2 - (dy * c + dx * s + h * p.panY / 2)};
}

QPolygonF layerPolygon(const LayerState& layer, const OutputSize& out)
{
    const Position& p = layer.position;
    const double left = layer.cropping ? p.cropX1 : 0.0;
    const double right = layer.cropping ? p.cropX2 : 1.0;
    const double top = layer.cropping ? p.cropY1 : 0.0;
    const double bottom = layer.cropping ? p.cropY2 : 1.0;
    return QPolygonF({layerPoint(p, out, left, top), layerPoint(p, out, right, top), layerPoint(p, out, right, bottom),
                      layerPoint(p, out, left, bottom)});
}

QRectF layerBox(const LayerState& layer, const OutputSize& out) { return layerPolygon(layer, out).boundingRect(); }

// fmod keeps the sign of its input, hence the outer abs; 720 and -360 are both level.
bool isLevel(const Position& position) { return std::abs(std::fmod(position.rotate, 360.0)) <= 0.01; }

bool isVisibleLayer(const LayerState& layer) { return layer.input.has_value() && layer.enabled; }

bool isFinite(const Position& p)
{
    for (double v : {p.zoom, p.zoomX, p.zoomY, p.panX, p.panY, p.rotate, p.rotateX, p.rotateY, p.cropX1, p.cropY1,
                     p.cropX2, p.cropY2})
        if (!std::isfinite(v))
            return false;
    return true;
}

void setLayerRect(LayerState& layer, const OutputSize& out, const QRectF& rect, bool uniform)
{
    Position& p = layer.position;
    const double w = out.width;
    const double h = out.height;
    const double c1 = layer.cropping ? p.cropX1 : 0.0;
    const double c2 = layer.cropping ? p.cropX2 : 1.0;
    const double d1 = layer.cropping ? p.cropY1 : 0.0;
    const double d2 = layer.cropping ? p.cropY2 : 1.0;
    // The lower limits keep an empty crop span or rectangle from giving an infinite or zero scale.
    // A 480 pixel wide rectangle showing the crop 0.25 to 0.75 of 1920 gives 480 / 960 = 0.5.
    const double sx = std::max(rect.width() / std::max((c2 - c1) * w, 0.0001), 0.005);
    double sy = sx;
    if (uniform) {
        p.zoom = sx;
        p.zoomX = 1;
        p.zoomY = 1;
    } else {
        // zoom stays as it is and zoomX and zoomY take up the rest, so that each product is the
        // wanted scale.
        p.zoomX = sx / std::max(p.zoom, 0.0001);
        sy = std::max(rect.height() / std::max((d2 - d1) * h, 0.0001), 0.005);
        p.zoomY = sy / std::max(p.zoom, 0.0001);
    }
    // The pan that puts the shown part's top left corner on the rectangle's, using the scale after
    // its lower limit.
    p.panX = (rect.left() - w / 2 - (w * c1 - w / 2) * sx) * 2 / w;
    p.panY = (h / 2 - rect.top() - (h / 2 - h * d1) * sy) * 2 / h;
}

QRectF designerFrame(const QSizeF& size)
{
    double a = size.width();
    double b = a * 9 / 16;
    // Too tall for the canvas, so the height decides: 1000 x 500 would need 562.5, and becomes
    // about 888.9 x 500 with 55.6 free on either side.
    if (b > size.height()) {
        b = size.height();
        a = b * 16 / 9;
    }
    return {(size.width() - a) / 2, (size.height() - b) / 2, a, b};
}

QPointF outputToCanvas(const QRectF& frame, const OutputSize& out, const QPointF& point)
{
    return {frame.left() + frame.width() * point.x() / out.width, frame.top() + frame.height() * point.y() / out.height};
}

QPointF canvasToOutput(const QRectF& frame, const OutputSize& out, const QPointF& point)
{
    return {(point.x() - frame.left()) / frame.width() * out.width,
            (point.y() - frame.top()) / frame.height() * out.height};
}

}  // namespace kvn
