// The placement of a picture on the production canvas by a position: crop,
// zoom, rotation and pan, composed about the canvas centre. Render thread.
#include "render/canvas.h"

#include "model/layer_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn {

namespace {

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// A crop edge beyond the picture would repeat its edge pixels: held to 0..1.
double cropEdge(double v) { return std::clamp(finiteOrZero(v), 0.0, 1.0); }

}  // namespace

Placement Canvas::placement(const Position& p, double pw, double ph, bool crop) const
{
    const double w = width_;
    const double h = height_;
    const double x1 = crop ? cropEdge(p.cropX1) : 0.0;
    const double y1 = crop ? cropEdge(p.cropY1) : 0.0;
    const double x2 = crop ? cropEdge(p.cropX2) : 1.0;
    const double y2 = crop ? cropEdge(p.cropY2) : 1.0;
    const double zoomX = finiteOrZero(p.zoom) * finiteOrZero(p.zoomX);
    const double zoomY = finiteOrZero(p.zoom) * finiteOrZero(p.zoomY);
    const double turn = -finiteOrZero(p.rotate) * std::numbers::pi / 180.0;  // clockwise on screen

    // In pixels about the canvas centre, y up: the kept part stays where it
    // lies in the uncropped picture.
    const Transform cropped = Transform::translation(x1 * pw - pw / 2, ph / 2 - y2 * ph)
                              * Transform::scaling((x2 - x1) * pw, (y2 - y1) * ph);
    const Transform placed = Transform::translation(w * finiteOrZero(p.panX) / 2, h * finiteOrZero(p.panY) / 2)
                             * Transform::rotation(turn) * Transform::scaling(zoomX, zoomY) * cropped;
    Placement result;
    result.transform = Transform::translation(-1, -1) * Transform::scaling(2 / w, 2 / h)
                       * Transform::translation(w / 2, h / 2) * placed;
    result.u0 = float(x1);
    result.v0 = float(1 - y2);
    result.u1 = float(x2);
    result.v1 = float(1 - y1);
    result.width = float(std::abs((x2 - x1) * pw * zoomX));
    result.height = float(std::abs((y2 - y1) * ph * zoomY));
    return result;
}

BlitParams blitAt(const Placement& at)
{
    BlitParams params;
    params.u0 = at.u0;
    params.v0 = at.v0;
    params.u1 = at.u1;
    params.v1 = at.v1;
    params.width = at.width;
    params.height = at.height;
    params.blend = true;
    return params;
}

}  // namespace kvn
