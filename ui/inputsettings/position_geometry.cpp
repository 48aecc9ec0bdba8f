/*
 * Computes where a picture lands in the frame and how an edit changes its record. The size from
 * fitInputSize, as fractions of the output, goes into boxGeometry, and the resulting box feeds the
 * guides and dragChange. dragChange only describes the new zoom or pan; applyDrag writes it. The
 * functions keep no state, so they can be called in any order with any record.
 */
#include "ui/inputsettings/position_geometry.h"

#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/layer_settings.h"
#include "ui/layerdesigner/layer_geometry.h"

#include <algorithm>
#include <cmath>

namespace kvn {

QSizeF fitInputSize(const InputState& input, const OutputSize& out)
{
    const double wo = std::max(out.width, 1);
    const double ho = std::max(out.height, 1);
    // A Mix or a Video Delay takes the output's shape, whatever its source's.
    if (picturedBy(input.type, PictureOrigin::Mix) || picturedBy(input.type, PictureOrigin::VideoDelay) ||
        input.aspect == "Anamorphic")
        return {wo, ho};
    // The measured ratio stands unless the aspect names a fixed one; sizes below 1 count as 1,
    // which avoids a division by zero.
    double a = double(std::max(input.width, 1)) / std::max(input.height, 1);
    if (input.aspect == "Normal")
        a = 4.0 / 3.0;
    else if (input.aspect == "Widescreen")
        a = 16.0 / 9.0;
    // A picture wider than the output fills its width, any other its height: 4:3 in 1920 x 1080
    // becomes 1440 x 1080.
    if (a > wo / ho)
        return {wo, wo / a};
    return {ho * a, ho};
}

BoxGeometry boxGeometry(const Position& position, double fx, double fy)
{
    // The unrotated placement the Layer Designer maps layers with, on a
    // unit frame, with the fitted size folded into the extra scales.
    Position unrotated = position;
    // The box is described before rotation, because the drawing code turns it around (cx, cy)
    // afterwards.
    unrotated.rotate = 0;
    unrotated.zoomX = position.zoomX * fx;
    unrotated.zoomY = position.zoomY * fy;
    const OutputSize unit{1, 1};
    const QPointF topLeft = layerPoint(unrotated, unit, position.cropX1, position.cropY1);
    const QPointF centre = layerPoint(unrotated, unit, 0.5, 0.5);
    BoxGeometry g;
    g.sx = position.zoom * fx * position.zoomX;
    g.sy = position.zoom * fy * position.zoomY;
    g.vw = (position.cropX2 - position.cropX1) * g.sx;
    g.vh = (position.cropY2 - position.cropY1) * g.sy;
    g.left = topLeft.x();
    g.top = topLeft.y();
    g.cx = centre.x();
    g.cy = centre.y();
    return g;
}

namespace {
constexpr double kFrameLines[] = {0.0, 0.5, 1.0};
}

double snapOffset(double a, double b, double tolerance)
{
    const double features[] = {a, a + b / 2, a + b};
    double best = tolerance;
    double offset = 0;
    for (double line : kFrameLines) {
        for (double feature : features) {
            const double d = std::abs(line - feature);
            if (d < best) {
                best = d;
                offset = line - feature;
            }
        }
    }
    return offset;
}

std::vector<double> alignedGuides(double a, double b, double tolerance)
{
    std::vector<double> lines;
    for (double line : kFrameLines)
        for (double feature : {a, a + b / 2, a + b})
            if (std::abs(line - feature) < tolerance) {
                lines.push_back(line);
                // One hit is enough: a line is listed once even when several parts of the span
                // touch it.
                break;
            }
    return lines;
}

namespace {
double positionThousandths(double v) { return std::round(v * 1000) / 1000; }
}  // namespace

DragChange dragChange(const Position& start, const BoxGeometry& startBox, double startWidth, const BoxDrag& drag)
{
    const double bw = std::max(drag.bw, 1.0);
    const double bh = std::max(drag.bh, 1.0);
    DragChange change;
    if (drag.resize) {
        const double width = std::max(startWidth, 0.01);
        // The picture grows around its centre, so its width gains twice the mouse travel. In a
        // 224-pixel box, 28 pixels to the right from width 0.5 at zoom 1 give 0.25 + 0.5 = 0.75,
        // and so zoom 1.5.
        const double s = 2 * drag.dx / bw + width;
        change.zoomOnly = true;
        change.zoom = positionThousandths(std::max(std::max(s, 0.01) * start.zoom / width, 0.01));
        return change;
    }
    // The centre lies at 0.5 + pan / 2, so a pan of 2 is a whole frame and fractions are doubled
    // here. Vertically the sign flips, because pan counts upwards and the mouse downwards.
    double px = start.panX + 2 * drag.dx / bw;
    double py = start.panY - 2 * drag.dy / bh;
    if (!drag.free) {
        // Panning doesn't change the distance from the picture's centre to its visible edge, so
        // the start box supplies it for the new pan. The snap reaches 5 box pixels, and its offset
        // is doubled back into pan units.
        const double left = (0.5 + px / 2) + (startBox.left - startBox.cx);
        px += 2 * snapOffset(left, startBox.vw, 5 / bw);
        const double top = (0.5 - py / 2) + (startBox.top - startBox.cy);
        py -= 2 * snapOffset(top, startBox.vh, 5 / bh);
    }
    // Limiting comes after the snap, so a snap can't push the pan out of range.
    change.panX = positionThousandths(std::clamp(px, -2.0, 2.0));
    change.panY = positionThousandths(std::clamp(py, -2.0, 2.0));
    return change;
}

void applyDrag(Position& position, const DragChange& change)
{
    if (change.zoomOnly) {
        position.zoom = change.zoom;
        return;
    }
    position.panX = change.panX;
    position.panY = change.panY;
}

RotateAxis nextAxis(RotateAxis axis)
{
    switch (axis) {
    case RotateAxis::Z: return RotateAxis::X;
    case RotateAxis::X: return RotateAxis::Y;
    case RotateAxis::Y: return RotateAxis::Z;
    }
    return RotateAxis::Z;
}

char axisLetter(RotateAxis axis)
{
    switch (axis) {
    case RotateAxis::X: return 'X';
    case RotateAxis::Y: return 'Y';
    case RotateAxis::Z: return 'Z';
    }
    return 'Z';
}

double& axisField(Position& position, RotateAxis axis)
{
    switch (axis) {
    case RotateAxis::X: return position.rotateX;
    case RotateAxis::Y: return position.rotateY;
    case RotateAxis::Z: break;
    }
    return position.rotate;
}

double axisValue(const Position& position, RotateAxis axis)
{
    // The cast only lets this share the switch in axisField; the field is read and never written.
    return axisField(const_cast<Position&>(position), axis);
}

double plus90(double value)
{
    const double turned = value + 90;
    return turned > 360 ? turned - 360 : turned;
}

void setCropEdge(Position& p, CropEdge edge, double pixels, double size)
{
    // 960 pixels of 1920 give 0.5; with X2 stored at 0.4, X1 stops at 0.399.
    const double fraction = pixels / std::max(size, 1.0);
    switch (edge) {
    case CropEdge::X1: p.cropX1 = std::min(fraction, p.cropX2 - 0.001); break;
    case CropEdge::Y1: p.cropY1 = std::min(fraction, p.cropY2 - 0.001); break;
    case CropEdge::X2: p.cropX2 = std::max(fraction, p.cropX1 + 0.001); break;
    case CropEdge::Y2: p.cropY2 = std::max(fraction, p.cropY1 + 0.001); break;
    }
}

Position clampedPosition(const Position& position)
{
    const Position defaults;
    Position p = position;
    const auto clamp = [](double& value, double fallback, double low, double high) {
        // std::clamp would let a NaN through, so finiteness is tested first; an infinite value
        // also takes the default, not the nearer limit.
        value = std::isfinite(value) ? std::clamp(value, low, high) : fallback;
    };
    clamp(p.zoom, defaults.zoom, 0, 5);
    clamp(p.zoomX, defaults.zoomX, 0, 5);
    clamp(p.zoomY, defaults.zoomY, 0, 5);
    clamp(p.panX, defaults.panX, -2, 2);
    clamp(p.panY, defaults.panY, -2, 2);
    clamp(p.rotate, defaults.rotate, -360, 360);
    clamp(p.rotateX, defaults.rotateX, -360, 360);
    clamp(p.rotateY, defaults.rotateY, -360, 360);
    clamp(p.cropX1, defaults.cropX1, 0, 1);
    clamp(p.cropY1, defaults.cropY1, 0, 1);
    clamp(p.cropX2, defaults.cropX2, 0, 1);
    clamp(p.cropY2, defaults.cropY2, 0, 1);
    return p;
}

}  // namespace kvn
