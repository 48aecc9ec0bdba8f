#pragma once
// The frame lines a dragged picture lines up with: the Position tab's box
// writes them while the mouse is down, the Preview and Output monitors
// (module "positionguides") and the Input Settings header picture draw them
// in yellow. One process-wide record, GUI thread only, no lock.
#include <QRectF>

#include <string>
#include <vector>

class QPainter;

namespace kvn {

struct ProductionState;

struct PositionGuides {
    std::string inputKey;             // the input whose box is dragged; empty: no drag
    std::vector<double> vertical;     // x of vertical lines, fractions of the width (0, 0.5, 1)
    std::vector<double> horizontal;   // y of horizontal lines, fractions of the height (0 = top)
};

PositionGuides& positionGuides();
void clearPositionGuides();

// Both lists as 1-pixel "#FFD400" lines inside `picture`; a line at 1 lands
// on the last column or row.
void drawPositionGuides(QPainter& painter, const QRectF& picture, const PositionGuides& guides);
// The monitors' painter: the guides, when the monitor's input (the
// programme's for the Output, the Preview's otherwise) is the dragged one.
void paintPositionGuides(QPainter& painter, const QRectF& picture, bool isOutput, const ProductionState& state);

}  // namespace kvn
