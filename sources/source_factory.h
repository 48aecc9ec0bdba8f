#pragma once
// The one place an input becomes its running source.
#include <memory>

namespace kvn {

struct InputState;
class Source;

// Turns an input into its running source (GUI thread): a factory a module
// registered for its type first (sources/source_registry.h); when there is
// none or it gives null, the maker of the input's kind (model/input_kinds.h),
// and the "starting" card for a kind without one. Null for the kinds the
// compositor draws from other inputs. May throw when a maker throws.
std::unique_ptr<Source> makeSource(const InputState& input);

// The card of a kind whose source is not there: "This input type is starting…".
std::unique_ptr<Source> startingCard(const InputState& input);
// The same card with a warning in the log: the kind's source class is missing.
std::unique_ptr<Source> unavailableSourceCard(const InputState& input);

}  // namespace kvn
