#include "app/window_placement.h"

namespace kvn {

WindowPlacement placeMainWindow(bool rememberWindow, bool startMaximised, const std::optional<QRect>& stored,
                                bool storedMaximised, const std::function<bool(const QPoint&)>& onScreen)
{
    WindowPlacement placement;
    if (rememberWindow && stored && stored->width() > 200 && stored->height() > 150) {
        const QPoint probe(stored->x() + stored->width() / 2, stored->y() + 20);
        if (onScreen(probe))
            placement.geometry = stored;
    }
    placement.maximised = startMaximised || (placement.geometry && storedMaximised);
    return placement;
}

}  // namespace kvn
