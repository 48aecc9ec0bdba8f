/*
 * Turns a drag setup and the total mouse offset since the press into an edited copy of the layers
 * plus the snap guides. dragStep sends a move to moveStep, which shifts the whole selection, and
 * every other kind to a helper that edits a copy of the single selected layer or returns nothing.
 * Each step computes from setup.start, so offsets never add up from one mouse move to the next;
 * setup.current is read just for snap targets. A result that is empty or not finite leaves the
 * layers as they were at the press.
 */
#include "ui/layerdesigner/layer_drags.h"

#include "ui/layerdesigner/layer_geometry.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kvn {

namespace {

// A fraction of the picture's side, not pixels: at 1920 wide and scale 1 a crop keeps about 19
// pixels.
constexpr double kMinCropSpan = 0.01;
constexpr double kMinResize = 4;  // output pixels, each side

bool inList(int position, const std::vector<LayerState>& layers)
{
    return position >= 0 && position < int(layers.size());
}

// The edges of an axis: left, centre, right (top, centre, bottom).
std::vector<double> edgesOf(const QRectF& box, SnapAxis axis)
{
    if (axis == SnapAxis::X)
        return {box.left(), box.center().x(), box.right()};
    return {box.top(), box.center().y(), box.bottom()};
}

// Gives the correction to add to the dragged point, 0 when no target is near. A layer may reach
// past the frame's left or top edge, so a hit on a negative target still corrects but draws no
// guide.
double snapAlong(const DragSetup& setup, SnapAxis axis, const std::vector<double>& candidates,
                 std::vector<double>& guides)
{
    const Snap found = snapTo(candidates, snapTargets(axis, setup.out, setup.current, setup.selection),
                              setup.threshold);
    if (found.found && found.target >= 0)
        guides.push_back(found.target);
    return found.correction;
}

QPointF cornerOf(const QRectF& box, Corner corner)
{
    switch (corner) {
    case Corner::TopLeft:
        return box.topLeft();
    case Corner::TopRight:
        return box.topRight();
    case Corner::BottomRight:
        return box.bottomRight();
    case Corner::BottomLeft:
        return box.bottomLeft();
    }
    return box.topLeft();
}

// Relies on the enum running round the box: two steps on is the diagonal, so BottomRight gives (2
// + 2) % 4 = 0, TopLeft.
Corner opposite(Corner corner) { return Corner((int(corner) + 2) % 4); }
bool isRight(Corner c) { return c == Corner::TopRight || c == Corner::BottomRight; }
bool isBottom(Corner c) { return c == Corner::BottomRight || c == Corner::BottomLeft; }

// Pan counts in half frames, so 96 pixels to the right on a 1920 wide output add 2 * 96 / 1920 =
// 0.1 to panX. panY grows upwards while delta grows downwards, hence the minus.
void panBy(Position& p, const OutputSize& out, const QPointF& delta)
{
    Position moved = p;
    moved.panX += 2 * delta.x() / out.width;
    moved.panY -= 2 * delta.y() / out.height;
    // An output side of 0 would divide to infinity or NaN; the old position then stays.
    if (isFinite(moved))
        p = moved;
}

// Boxes of zero size count (QRectF::united passes over them).
QRectF unite(const std::optional<QRectF>& a, const QRectF& b)
{
    // The first box starts the union; starting from a default rectangle would pull the point (0,
    // 0) into it.
    if (!a)
        return b;
    const double left = std::min(a->left(), b.left());
    const double top = std::min(a->top(), b.top());
    return {left, top, std::max(a->right(), b.right()) - left, std::max(a->bottom(), b.bottom()) - top};
}

// Snaps the selection as one body: the union of its boxes at the press is moved by delta, and its
// two edges and centre compete on each axis for the nearest target. The single correction goes
// into delta for all layers, so the spacing between them holds.
DragResult moveStep(const DragSetup& setup, QPointF delta)
{
    DragResult result{setup.start, {}, {}};
    if (setup.snap && !setup.selection.empty()) {
        std::optional<QRectF> united;
        for (int i : setup.selection)
            if (inList(i, setup.start))
                united = unite(united, layerBox(setup.start[i], setup.out));
        // Stays empty when no selected position is in the list.
        if (united) {
            const QRectF moved = united->translated(delta);
            const double cx = snapAlong(setup, SnapAxis::X, edgesOf(moved, SnapAxis::X), result.guidesX);
            const double cy = snapAlong(setup, SnapAxis::Y, edgesOf(moved, SnapAxis::Y), result.guidesY);
            delta += QPointF(cx, cy);
        }
    }
    result.layers = nudgeLayers(std::move(result.layers), setup.selection, setup.locked, setup.out, delta);
    return result;
}

std::optional<LayerState> resized(const DragSetup& setup, const LayerState& layer, QPointF delta,
                                  DragResult& result)
{
    const QRectF r = layerBox(layer, setup.out);
    // The grabbed corner follows the mouse while the opposite corner `a` stays put. The drag may
    // cross over `a`, which normalized() below turns back into a rectangle with positive sides.
    QPointF m = cornerOf(r, setup.corner) + delta;
    if (setup.snap) {
        m.rx() += snapAlong(setup, SnapAxis::X, {m.x()}, result.guidesX);
        m.ry() += snapAlong(setup, SnapAxis::Y, {m.y()}, result.guidesY);
    }
    const QPointF a = cornerOf(r, opposite(setup.corner));
    QRectF next = QRectF(a, m).normalized();
    // Keeps the aspect ratio by enlarging the side that falls short: a 400 x 200 box dragged to
    // 500 x 300 has ratio 2, so s = max(300 * 2, 500) = 600 and the result is 600 x 300. The
    // comparisons with `a` keep the box on the mouse's side of the anchor.
    if (!setup.shift) {
        const double ratio = r.width() / std::max(r.height(), 0.000001);
        const double s = std::max(next.height() * ratio, next.width());
        const QPointF p(m.x() < a.x() ? a.x() - s : a.x() + s, m.y() < a.y() ? a.y() - s / ratio : a.y() + s / ratio);
        next = QRectF(a, p).normalized();
    }
    // Written as a negated "greater than" so that NaN sides are refused too.
    if (!(next.width() > kMinResize && next.height() > kMinResize))
        return std::nullopt;
    LayerState edited = layer;
    // setLayerRect resets zoomX and zoomY to 1 in uniform mode, which is harmless only while the
    // two agree; a stretched layer must take the other branch to keep its stretch.
    const bool uniform = !setup.shift && std::abs(layer.position.zoomX - layer.position.zoomY) < 0.000001;
    setLayerRect(edited, setup.out, next, uniform);
    return edited;
}

// One axis of a crop drag: the grabbed edge (the high one: right, bottom)
// goes to `at`, kept the least span from the other; with `mirror` the other
// edge follows symmetrically about the picture's centre.
void dragCropAxis(double& low, double& high, double at, bool grabbedHigh, bool mirror)
{
    // With low 0.2 and `at` 0.9, high becomes 0.9 and a mirrored low becomes min(0.1, 0.89) = 0.1.
    // With `at` 0.3, below the centre, the mirrored low is min(0.7, 0.29) = 0.29: the least span
    // wins over symmetry.
    if (grabbedHigh) {
        high = std::max(low + kMinCropSpan, at);
        if (mirror)
            low = std::min(1 - high, high - kMinCropSpan);
    } else {
        low = std::min(high - kMinCropSpan, at);
        if (mirror)
            high = std::max(1 - low, low + kMinCropSpan);
    }
}

std::optional<LayerState> cropped(const DragSetup& setup, LayerState layer, QPointF delta)
{
    Position& p = layer.position;
    const double sx = p.zoom * p.zoomX;
    const double sy = p.zoom * p.zoomY;
    // The mouse position is divided by both scales below.
    if (sx == 0 || sy == 0)
        return std::nullopt;
    // While cropping is off layerBox shows the full picture, whatever the crop fields hold;
    // starting from 0..1 keeps the box where it was.
    if (!layer.cropping) {
        layer.cropping = true;
        p.cropX1 = p.cropY1 = 0;
        p.cropX2 = p.cropY2 = 1;
    }
    const double w = setup.out.width;
    const double h = setup.out.height;
    const QPointF a = cornerOf(layerBox(layer, setup.out), setup.corner) + delta;
    // Solves layerPoint for u and v, leaving out rotation: take off the pan, divide by the scale,
    // return to a fraction. At 1920 wide, pan 0 and scale 0.5, x = 720 gives ((720 - 960) / 0.5 +
    // 960) / 1920 = 0.25.
    const double u = std::clamp(((a.x() - w / 2 - w * p.panX / 2) / sx + w / 2) / w, 0.0, 1.0);
    const double v = std::clamp((h / 2 - (h / 2 - a.y() - h * p.panY / 2) / sy) / h, 0.0, 1.0);
    dragCropAxis(p.cropX1, p.cropX2, u, isRight(setup.corner), setup.shift);
    dragCropAxis(p.cropY1, p.cropY2, v, isBottom(setup.corner), setup.shift);
    return layer;
}

// Limited to lo..hi, lo winning when the crop edges leave no room.
double withinRange(double value, double lo, double hi) { return std::max(lo, std::min(value, hi)); }

// Moves the crop window against the mouse and pans by the opposite amount, so that on an unrotated
// layer the window stays still and the picture slides beneath it. At 1920 wide and scale 1, 96
// pixels to the right give du = -0.05 and panX + 0.1, provided cropX1 was at least 0.05.
std::optional<LayerState> slid(const DragSetup& setup, LayerState layer, QPointF delta)
{
    Position& p = layer.position;
    const double sx = p.zoom * p.zoomX;
    const double sy = p.zoom * p.zoomY;
    if (sx == 0 || sy == 0)
        return std::nullopt;
    // Both edges shift by the same amount, so the window keeps its size; the limits hold it in
    // 0..1. A crop of 0.1 to 0.6 can slide by -0.1 to 0.4.
    const double du = withinRange(-delta.x() / (sx * setup.out.width), -p.cropX1, 1 - p.cropX2);
    const double dv = withinRange(-delta.y() / (sy * setup.out.height), -p.cropY1, 1 - p.cropY2);
    p.cropX1 += du;
    p.cropX2 += du;
    p.cropY1 += dv;
    p.cropY2 += dv;
    p.panX -= 2 * du * sx;
    p.panY += 2 * dv * sy;
    return layer;
}

}  // namespace

Snap snapTo(const std::vector<double>& candidates, const std::vector<double>& targets, double threshold)
{
    // Pairs whose distances differ only by rounding count as equal, so that
    // the first stays (a half-width box's left edge on 0 and its right edge
    // on the centre are one distance).
    constexpr double kSameDistance = 1e-9;
    Snap best;
    for (double candidate : candidates)
        for (double target : targets) {
            const double distance = std::abs(target - candidate);
            // The threshold doubles as the best distance so far and shrinks with each hit. The
            // first hit need only be below the limit; a later one must be nearer by more than
            // kSameDistance.
            if (distance < threshold && (!best.found || distance < threshold - kSameDistance)) {
                threshold = distance;
                best = {target - candidate, true, target};
            }
        }
    return best;
}

// The order matters because snapTo keeps the first of equal distances: for one candidate, a frame
// target wins over a layer's edge. Selected layers are left out, or a drag would snap to the
// dragged layer itself.
std::vector<double> snapTargets(SnapAxis axis, const OutputSize& out, const std::vector<LayerState>& layers,
                                const std::set<int>& selection)
{
    const double l = axis == SnapAxis::X ? out.width : out.height;
    std::vector<double> targets = {0, l / 2, l, 0.05 * l, 0.95 * l, 0.1 * l, 0.9 * l};
    for (int i = 0; i < int(layers.size()); ++i) {
        if (!isVisibleLayer(layers[i]) || selection.contains(i))
            continue;
        const std::vector<double> edges = edgesOf(layerBox(layers[i], out), axis);
        targets.insert(targets.end(), edges.begin(), edges.end());
    }
    return targets;
}

DragResult dragStep(const DragSetup& setup, const QPointF& delta)
{
    if (setup.kind == DragKind::Move)
        return moveStep(setup, delta);
    DragResult result{setup.start, {}, {}};
    if (setup.kind == DragKind::None || setup.selection.size() != 1)
        return result;
    const int i = *setup.selection.begin();
    if (!inList(i, setup.start))
        return result;
    std::optional<LayerState> edited;
    switch (setup.kind) {
    case DragKind::Resize:
        edited = resized(setup, setup.start[i], delta, result);
        break;
    case DragKind::Crop:
        edited = cropped(setup, setup.start[i], delta);
        break;
    case DragKind::Slide:
        edited = slid(setup, setup.start[i], delta);
        break;
    // Both are dealt with above; naming them lets the switch cover the enum without a default.
    case DragKind::None:
    case DragKind::Move:
        break;
    }
    // Guides found on the way are returned even when the edit is dropped.
    if (edited && isFinite(edited->position))
        result.layers[i] = *edited;
    return result;
}

// Takes the list by value, so a caller can move its list in, as moveStep does, and get the same
// one back edited.
std::vector<LayerState> nudgeLayers(std::vector<LayerState> layers, const std::set<int>& selection,
                                    const std::set<int>& locked, const OutputSize& out, const QPointF& delta)
{
    for (int i : selection)
        if (inList(i, layers) && !locked.contains(i))
            panBy(layers[i].position, out, delta);
    return layers;
}

}  // namespace kvn
