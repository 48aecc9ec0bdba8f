#pragma once
// The "Zoom" tab of a Zoom input's settings: the meeting's status line, the
// capture permission notice, and the input's own options as combo boxes.
// It polls twice a second and rebuilds only when the meeting service's
// revision or the store has moved. GUI thread.
#include <cstdint>
#include <string>

class QWidget;

namespace kvn::zoom {

// A new page (no parent) for the input with `inputKey`.
QWidget* inputPage(const std::string& inputKey);

// What the Zoom windows compare before they redraw: the service's revision
// XOR the store's change serial shifted left by 20 bits.
std::uint64_t windowSignature();

}  // namespace kvn::zoom
