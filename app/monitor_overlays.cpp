/*
 * Holds the shared overlay painters and runs them over a monitor's picture.
 */
#include "app/monitor_overlays.h"

#include <QPainter>

namespace kvn {

MonitorOverlayRegistry& monitorOverlayRegistry()
{
    static MonitorOverlayRegistry registry;
    return registry;
}

void paintMonitorOverlays(const MonitorOverlayRegistry& registry, QPainter& painter, const QRectF& picture,
                          bool isOutput)
{
    for (const MonitorOverlayEntry& entry : registry) {
        // Keeps one overlay's pen, clip or transform from leaking into the next, or into the
        // caller's painting.
        painter.save();
        entry.paint(painter, picture, isOutput);
        painter.restore();
    }
}

}  // namespace kvn
