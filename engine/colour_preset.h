#pragma once
// Colour Correction preset files: a JSON object with the keys of an input's
// colour correction record.
#include <string>

namespace kvn {

struct ColourCorrection;

// Reads the preset at `path` over the record's defaults (keys that are
// present only). Throws ApiError: "Unable to open the Colour Correction
// preset <path>" (also for what is not a plain file), "Colour Correction
// preset larger than 1 MB: <path>", "Not a Colour Correction preset: <path>"
// (not JSON, or not an object).
ColourCorrection readColourPreset(const std::string& path);

}  // namespace kvn
