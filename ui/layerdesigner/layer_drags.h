#pragma once
// What one mouse move of a Layer Designer drag does to the layers, free of
// widgets: every step starts again from the layers as they were at the press
// and gives the edited copy with the snap guides to draw. Moves and corner
// resizes snap to the frame (edges, centre, 5 % and 10 % in from each edge)
// and to the other visible layers; crops and slides do not snap.
#include "model/layer_settings.h"
#include "model/output_size.h"

#include <QPointF>

#include <set>
#include <vector>

namespace kvn {

enum class DragKind { None, Move, Resize, Crop, Slide };
enum class SnapAxis { X, Y };

// Corners of a layer's box, in the order presses and the cursor test them.
enum class Corner : int { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

// The nearest candidate-target pair closer than `threshold` (the first of
// equal pairs): the correction (target minus candidate) and the target, or
// a correction of 0 and no target.
struct Snap {
    double correction = 0;
    bool found = false;
    double target = 0;
};
Snap snapTo(const std::vector<double>& candidates, const std::vector<double>& targets, double threshold);
// The frame's targets along `axis` (0, L / 2, L, 5 % and 95 %, 10 % and
// 90 %), then the left edge, centre and right edge (top, centre, bottom) of
// every visible layer of `layers` that is not selected, in list order.
std::vector<double> snapTargets(SnapAxis axis, const OutputSize& out, const std::vector<LayerState>& layers,
                                const std::set<int>& selection);

struct DragSetup {
    DragKind kind = DragKind::None;
    Corner corner = Corner::TopLeft;  // resize and crop
    OutputSize out;
    std::vector<LayerState> start;    // the layers at the press
    std::vector<LayerState> current;  // the layers now, for the snap targets
    std::set<int> selection;          // positions past the list's end are skipped
    std::set<int> locked;
    bool snap = true;
    double threshold = 8;  // output pixels
    bool shift = false;    // resize: free shape; crop: the opposite edge follows
};

struct DragResult {
    std::vector<LayerState> layers;
    std::vector<double> guidesX, guidesY;  // output pixels, targets at 0 or more
};

// The layers after a move of `delta` output pixels from the press.
DragResult dragStep(const DragSetup& setup, const QPointF& delta);

// Every selected, unlocked layer moved by `delta` output pixels (y down).
std::vector<LayerState> nudgeLayers(std::vector<LayerState> layers, const std::set<int>& selection,
                                    const std::set<int>& locked, const OutputSize& out, const QPointF& delta);

}  // namespace kvn
