/*
 * Decides how the main window appears at start, then applies it. placeMainWindow only computes,
 * asking about screens through the function it is given; showPlaced acts on the widget.
 */
#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kvn {

WindowPlacement placeMainWindow(bool rememberWindow, bool startMaximised, const std::optional<QRect>& stored,
                                bool storedMaximised, const std::function<bool(const QPoint&)>& onScreen)
{
    WindowPlacement placement;
    if (rememberWindow && stored && stored->width() > 200 && stored->height() > 150) {
        // A window at (100, 50) that is 800 wide is probed at (500, 70), near where its title bar
        // can be grabbed.
        const QPoint probe(stored->x() + stored->width() / 2, stored->y() + 20);
        if (onScreen(probe))
            placement.geometry = stored;
    }
    placement.maximised = startMaximised || (placement.geometry && storedMaximised);
    return placement;
}

bool isOnAnyScreen(const QPoint& point)
{
    return QGuiApplication::screenAt(point) != nullptr;
}

void showPlaced(QWidget* window, const WindowPlacement& placement)
{
    // Set before maximising, so the window has this size to return to.
    if (placement.geometry)
        window->setGeometry(*placement.geometry);
    if (placement.maximised)
        window->showMaximized();
    else
        window->show();
}

}  // namespace kvn
