#pragma once
// The Position tab's arithmetic, free of widgets: where an input's picture
// or a layer lands in the frame (fractions 0..1 across and down), the snap
// to the frame's edges and centre, a drag of the box as a change of the
// record, the crop edges, the rotate button and the clamps a record read
// from a file goes through.
#include "model/output_size.h"

#include <QSizeF>

#include <vector>

namespace kvn {

struct InputState;
struct Position;

// The size (output pixels) the compositor fits an input's picture to at
// zoom 1, by its kind, its "aspect" and its measured size.
QSizeF fitInputSize(const InputState& input, const OutputSize& out);

// The picture's box in fractions of the frame: (fx, fy) is its size at
// zoom 1 (1, 1 for a layer); the visible part after the crop starts at
// (left, top) and is vw x vh; (cx, cy) is the picture's centre.
struct BoxGeometry {
    double sx = 1, sy = 1;
    double left = 0, top = 0, vw = 1, vh = 1;
    double cx = 0.5, cy = 0.5;
};
BoxGeometry boxGeometry(const Position& position, double fx, double fy);

// How far to move a span [a, a + b] so that its start, middle or end lands
// on a frame line (0, 0.5, 1), the nearest within `tolerance`; 0 for none.
double snapOffset(double a, double b, double tolerance);
// The frame lines (0, 0.5, 1 in that order) that the start, middle or end
// of [a, a + b] lies strictly within `tolerance` of.
std::vector<double> alignedGuides(double a, double b, double tolerance);

// One mouse move of a box drag, measured from the press: (dx, dy) in box
// pixels of a box bw x bh. Resizing changes only the zoom; moving only the
// pan. `startWidth` is the start's horizontal scale, at least 0.01.
struct BoxDrag {
    double dx = 0, dy = 0;
    double bw = 1, bh = 1;
    bool resize = false;  // Shift
    bool free = false;    // Ctrl: no snapping
};
struct DragChange {
    bool zoomOnly = false;
    double zoom = 1;
    double panX = 0, panY = 0;
};
DragChange dragChange(const Position& start, const BoxGeometry& startBox, double startWidth, const BoxDrag& drag);
void applyDrag(Position& position, const DragChange& change);

// The rotate axis the Rotate slider and "90" change; the axis button cycles
// Z, X, Y, Z.
enum class RotateAxis { Z, X, Y };
RotateAxis nextAxis(RotateAxis axis);
char axisLetter(RotateAxis axis);
double& axisField(Position& position, RotateAxis axis);
double axisValue(const Position& position, RotateAxis axis);
// value + 90; a result above 360 loses 360 (270 gives 360, 300 gives 30).
double plus90(double value);

// A crop slider's pixels on a basis of `size` pixels, kept 0.001 short of
// the opposite stored edge.
enum class CropEdge { X1, Y1, X2, Y2 };
void setCropEdge(Position& position, CropEdge edge, double pixels, double size);

// The record with every field inside the controls' ranges: a value that is
// not finite takes the default, the others are clamped (zoom 0..5, pan
// -2..2, rotation -360..360, crop 0..1). For records read from files.
Position clampedPosition(const Position& position);

}  // namespace kvn
