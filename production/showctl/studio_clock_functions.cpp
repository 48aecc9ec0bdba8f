// "StudioClockFullscreen": the one named function of the studio clock.
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/text.h"
#include "production/showctl/showctl.h"
#include "production/showctl/studio_clock.h"

#include <charconv>

namespace kvn::showctl {

namespace {

// Turns the typed Value into the one integer showStudioClockFullscreen takes, so that toggling,
// closing and picking a display share a single argument. Text that is none of these is thrown as
// an ApiError with this help.
constexpr const char* kDisplayHelp = "Value = display number (1, 2 …), Off, or empty to toggle";

// -1 toggles, 0 closes, n ≥ 1 names a display.
int displayValue(const std::string& value)
{
    const std::string text(trimmed(value));
    if (text.empty())
        return -1;
    if (lower(text) == "off")
        return 0;
    int number = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end check refuses trailing text: "2x" parses as 2 but stops before the x, so it throws.
    // "-1" throws too, which keeps the toggle value out of reach of typed numbers; "0" passes and
    // closes like "off".
    if (error != std::errc() || end != text.data() + text.size() || number < 0)
        throw ApiError(kDisplayHelp);
    return number;
}

}  // namespace

std::vector<FunctionRegistration> studioClockFunctions()
{
    return {{.name = "StudioClockFullscreen",
             .help = "Show the Studio Clock fullscreen. Value = display number, Off to close, empty to toggle.",
             .params = {FunctionParam::Value},
             .run = [](FunctionContext& c) { showStudioClockFullscreen(displayValue(c.value)); }}};
}

}  // namespace kvn::showctl
