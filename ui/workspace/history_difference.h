#pragma once
// How a stored version differs from the show, in words, for the Preset
// History window: the input counts, the inputs gone, added and renamed
// since (by key), then the version's inputs, at most 60 of them. Members of
// the wrong type read as missing, so a damaged version never throws.
#include "model/json.h"

#include <QString>

#include <map>
#include <string>

namespace kvn {
struct ProductionState;
}

namespace kvn::workspace {

// The show's inputs as the difference needs them: key → title, ordered by
// key. Taken on the GUI thread, so that a worker can compare without the show.
using InputTitles = std::map<std::string, std::string>;
InputTitles inputTitles(const ProductionState& show);

// `document`: a version's preset document, or a bare show; any thread.
QString describeDifference(const Json& document, const InputTitles& now);

}  // namespace kvn::workspace
