#pragma once
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace kvn {

// How the main window appears at start.
struct WindowPlacement {
    std::optional<QRect> geometry;  // restored from the settings, when it was
    bool maximised = false;
    bool operator==(const WindowPlacement&) const = default;
};

// Restores the stored window when remembering is on, it is larger than
// 200 x 150 and the point 20 px below the middle of its top edge lies on a
// screen; maximised when the settings ask for it or a restored window was.
WindowPlacement placeMainWindow(bool rememberWindow, bool startMaximised, const std::optional<QRect>& stored,
                                bool storedMaximised, const std::function<bool(const QPoint&)>& onScreen);

// Whether a screen of the running application contains the point.
bool isOnAnyScreen(const QPoint& point);

// Applies the placement and shows the window. GUI thread.
void showPlaced(QWidget* window, const WindowPlacement& placement);

}  // namespace kvn
