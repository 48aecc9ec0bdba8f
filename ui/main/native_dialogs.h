#pragma once
// Where a dialog of the system's own kind goes over its owner window: the
// centre of the part of the owner that lies in its monitor's work area,
// kept inside that area, and above a full-screen topmost window on the same
// monitor. The dialogs Kavren shows on Linux are Qt's own, which keep Qt's
// placement: the module "nativedialogs" installs no hook here, and the
// placement is the pure rule below. Rectangles are in screen coordinates,
// frames included.
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace kvn {

struct DisplayArea {
    QRect full;  // the whole monitor
    QRect work;  // without task bars and docks
};

struct TopWindow {
    QRect frame;
    bool visible = true;
    bool topmost = false;
};

struct DialogScene {
    QRect owner;
    QRect dialog;
    std::vector<DisplayArea> monitors;
    std::vector<TopWindow> windows;  // the GUI thread's windows, in z-order
};

struct DialogPlace {
    QPoint topLeft;
    bool topmost = false;  // inserted above the topmost windows
};

// The place of the dialog; none when a rectangle is empty or there is no
// monitor, and the dialog then stays where the system put it.
std::optional<DialogPlace> placeNativeDialog(const DialogScene& scene);

// Whether dialogs are placed, from KVN_DIALOG_PLACE (null: not set): only a
// value that reads as a non-zero integer keeps placement on once it is set.
bool dialogPlacementWanted(const char* value);

// What the module decided at start-up.
bool dialogPlacementActive();

}  // namespace kvn
