#pragma once
// The transition settings of the vendor's four overlay channels and four
// stingers (the preset's OverlaySettings element, one child per setting and
// entry: "Mode1", "Duration5", ...) against the show's overlay slots 1-4
// and stinger slots 1-4. Writing changes or adds only the children whose
// value differs; slots the vendor has no entry for never reach the file.
// Plain values, never fail.
#include "interop/xml_tree.h"

namespace kvn {
struct ProductionState;
}

namespace kvn::vmixio {

void readOverlaySettings(const XNode& element, ProductionState& show);
void writeOverlaySettings(XNode& element, const ProductionState& show);

}  // namespace kvn::vmixio
