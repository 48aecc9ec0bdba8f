#pragma once
// The vendor's MatrixPosition element (zoom, pan, rotation, crop, border and
// visibility of a picture) and its ArrayOfMatrixPosition list: new elements
// with the vendor's defaults, reading one into our Position, and writing our
// values back so that unchanged children keep their texts. Plain values.
#include "interop/xml_tree.h"

namespace kvn {
struct Position;
struct LayerBorder;
}  // namespace kvn

namespace kvn::vmixio {

// Every element written with both tags; MultiplyPosition only when asked for.
XNode matrixPosition(bool withMultiply);
// The two namespace attributes and `count` entries, all but the first with
// MultiplyPosition.
XNode matrixPositionArray(int count);
XNode vectorElement();  // no name; X, Y and Z "0"
XNode textElement(const QString& name, const QString& text);

// Fields whose children are absent keep the values passed in; border and
// hidden only when given.
void readPosition(const XNode& element, Position& position, LayerBorder* border, bool* hidden);
void putPosition(XNode& element, const Position& position, const LayerBorder* border, const bool* hidden);

inline XNode defaultMatrixPosition(bool withMultiply) { return matrixPosition(withMultiply); }
inline void readMatrixPosition(const XNode& e, Position& p, LayerBorder* b, bool* h) { readPosition(e, p, b, h); }
inline void writeMatrixPosition(XNode& e, const Position& p, const LayerBorder* b, const bool* h) { putPosition(e, p, b, h); }

}  // namespace kvn::vmixio
