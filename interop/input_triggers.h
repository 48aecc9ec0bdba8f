#pragma once
// An input's triggers into its Input element's "Triggers" document (an
// ArrayOfInputTrigger). The attribute is left as read while the triggers
// are the same, in the same order; otherwise it is rewritten in the show's
// order, each unchanged trigger in its own element as read (its vendor-only
// children kept), each new or changed one from the default element.
// Reading is the input element's. GUI thread, never fails.
#include "interop/xml_tree.h"

namespace kvn {
struct InputState;
}

namespace kvn::vmixio {

struct WriteCtx;

void writeTriggers(XNode& element, const InputState& input, const WriteCtx& ctx);

}  // namespace kvn::vmixio
