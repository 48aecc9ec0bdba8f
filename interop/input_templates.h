#pragma once
// The vendor's input type codes (the Input element's Type) for our input
// types, and the default Input element the vendor writes for a new input of
// each code, with the title it gives it. Used where an input has no element
// of its own to write into. Plain values.
#include "interop/xml_tree.h"

#include <map>
#include <vector>

namespace kvn {
struct InputState;
}

namespace kvn::vmixio {

// The Type attribute; 0 when absent or no integer.
int typeCode(const XNode& element);
// -1 when the type has no vendor counterpart. `seen` is false for the codes
// the vendor's own program does not show as such (and for -1).
// `afterAnotherReplay`: another Replay input comes first.
int typeCodeOf(const InputState& input, bool afterAnotherReplay, bool& seen);
// Codes whose elements can stand for each other (0, 13 and 16; 9, 11 and
// 9000; 20, 7000 and 10000; 3000 and 3001), or equal codes.
bool sameTypeFamily(int a, int b);

// The default element text of each of the 32 codes that have one.
const std::map<int, QString>& inputTemplates();
// A new default element for a code of inputTemplates, its position, trigger
// and PTZ documents filled in; written with both tags.
XNode templateElement(int code);
// Sets the attribute only where it exists and is empty.
void fillEmptyAttribute(XNode& element, const QString& name, const QString& value);
// The OriginalTitle the vendor gives a new input of that code; `inputs` is
// the show's list (for numbering and delay sources), `element` the input's
// element as written so far.
QString defaultOriginalTitle(const InputState& input, int code, const std::vector<InputState>& inputs, const XNode& element);

}  // namespace kvn::vmixio
