/*
 * Keeps the copied record in a function-local static, empty until the first Copy fills it.
 */
#include "ui/inputsettings/position_clipboard.h"

#include <nlohmann/json.hpp>

namespace kvn {

std::optional<Position>& positionClipboard()
{
    static std::optional<Position> copied;
    return copied;
}

std::string positionText(const Position& position) { return dumpJson(Json(position)); }

}  // namespace kvn
