#pragma once
#include "model/json.h"

namespace kvn {

class Source;

// The per-input figures the test interface reports: "fps", "jitterMs",
// "serial" and, while the feed holds a picture, its "width", "height",
// "fmt" and "pixelBuffer". No source gives an empty object.
Json sourceStatistics(const Source* source);

}  // namespace kvn
