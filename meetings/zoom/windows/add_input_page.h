#pragma once
// The Zoom kind of the Add Input dialog: whether the plug-in is there and
// usable, its installer, what a Zoom input is; the new input takes over the
// meeting the Zoom inputs already share. GUI thread.
#include "app/input_pages.h"

#include <vector>

class QWidget;

namespace kvn::zoom {

// The page (no parent); sets `maker` to newZoomInputs.
QWidget* addInputPage(InputPageMaker& maker);

// One Zoom input titled "Zoom" with the first Zoom input's "meeting" in its
// params; without one, Zoom Setup opens 400 ms later for the last Zoom input.
std::vector<NewInput> newZoomInputs();

}  // namespace kvn::zoom
