#include "app/monitor_overlays.h"

#include <QPainter>

namespace kvn {

MonitorOverlayRegistry& monitorOverlayRegistry()
{
    static MonitorOverlayRegistry registry;
    return registry;
}

bool registerMonitorOverlay(const std::string& name, MonitorOverlayPainter paint)
{
    monitorOverlayRegistry().add({name, std::move(paint)});
    return true;
}

void paintMonitorOverlays(const MonitorOverlayRegistry& registry, QPainter& painter, const QRectF& picture,
                          bool isOutput)
{
    for (const MonitorOverlayEntry& entry : registry) {
        painter.save();
        entry.paint(painter, picture, isOutput);
        painter.restore();
    }
}

std::function<bool(const std::string& source)>& recordingProbe()
{
    static std::function<bool(const std::string&)> probe;
    return probe;
}

std::function<bool(const std::string& inputId)>& inputRecordingHook()
{
    static std::function<bool(const std::string&)> hook;
    return hook;
}

}  // namespace kvn
