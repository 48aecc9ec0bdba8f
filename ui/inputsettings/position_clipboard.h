#pragma once
// The Position tab's Copy and Paste: one record shared by every Input
// Settings window of the process (never saved), and the compact JSON text
// Copy also puts on the system clipboard.
#include "model/layer_settings.h"

#include <optional>
#include <string>

namespace kvn {

std::optional<Position>& positionClipboard();
std::string positionText(const Position& position);

}  // namespace kvn
