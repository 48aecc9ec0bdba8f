#pragma once
// An input's own placement and its ten layers as the vendor keeps them on
// its Input element: the position documents in "Positions" and
// "PositionsExtended" (an ArrayOfMatrixPosition whose first entry is the
// input and entry k layer k) and the layer inputs in "Overlay0" to
// "Overlay9". Writing starts from the documents as read; one the show left
// unchanged keeps its exact text. Plain values, never fail.
#include "interop/xml_tree.h"

namespace kvn {
struct InputState;
}

namespace kvn::vmixio {

// Always leaves ten layers; the crop of positionMain is not read here (it
// is the picture settings').
void readPositions(const XNode& element, InputState& input);
void writePositions(XNode& element, const InputState& input);

}  // namespace kvn::vmixio
