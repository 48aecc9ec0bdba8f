#pragma once
// Colour Correction preset files: a JSON object with the keys of an input's
// colour correction record, indented by 2 with its keys ascending, without a
// format or version key. The one reader of the Colour Correction tab and of
// "ColourCorrectionLoad".
#include <string>
#include <string_view>

namespace kvn {

struct ColourCorrection;

// Reads preset text over the record's defaults (keys that are present only);
// a JSON value that is not an object gives the defaults, and `isObject`
// says which. Throws ApiError with the parser's message for text that is not
// JSON, and with the key for a value of the wrong type (`lift`, `gamma` and
// `gain` must be three numbers).
ColourCorrection parseColourPreset(std::string_view text, bool& isObject);

// Reads the preset at `path`. Throws ApiError: "Unable to open the Colour
// Correction preset <path>" (also for what is not a plain file), "Colour
// Correction preset larger than 1 MB: <path>", "Not a Colour Correction
// preset: <path>" (not JSON, or not an object) and "Not a Colour Correction
// preset: <path> (<why>)" for a key of the wrong type.
ColourCorrection readColourPreset(const std::string& path);

// The text of the preset file of `correction`.
std::string colourPresetText(const ColourCorrection& correction);

}  // namespace kvn
