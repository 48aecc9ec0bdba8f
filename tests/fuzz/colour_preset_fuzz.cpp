// Colour Correction presets as "ColourCorrectionLoad" reads them from a
// file any caller names: parsed over the defaults, written back and
// parsed again, which must give the same correction.
#include "engine/colour_preset.h"
#include "model/colour_settings.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool isObject = false;
    kvn::ColourCorrection read;
    try {
        read = kvn::parseColourPreset(std::string_view(reinterpret_cast<const char*>(data), size), isObject);
    } catch (const std::exception&) {
        return 0;  // refused with an error: fine
    }
    if (!isObject)
        return 0;
    bool again = false;
    if (!(kvn::parseColourPreset(kvn::colourPresetText(read), again) == read) || !again)
        std::abort();
    return 0;
}
