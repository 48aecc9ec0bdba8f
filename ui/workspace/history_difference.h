#pragma once
// How a stored version differs from the show, in words, for the Preset
// History window: the input counts, the inputs gone, added and renamed
// since (by key), then the version's inputs, at most 60 of them. Members of
// the wrong type read as missing, so a damaged version never throws.
#include "model/json.h"

#include <QString>

namespace kvn {
struct ProductionState;
}

namespace kvn::workspace {

// `document`: a version's preset document, or a bare show.
QString describeDifference(const Json& document, const ProductionState& now);

}  // namespace kvn::workspace
